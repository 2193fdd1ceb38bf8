// A host's side of the component: COM started on this thread, the FLV server and the
// media library registered from their built modules, CFLVFile3 created by class id.
#pragma once

#include <string>
#include <vector>

#include "TeloFLVFile3.h"
#include "platform/Resources.h"

namespace telo::bench {

class ComponentHost {
 public:
  // Raises HResultError when COM does not start or a module does not register.
  explicit ComponentHost(const std::vector<std::string>& modules);
  ~ComponentHost();
  ComponentHost(const ComponentHost&) = delete;
  ComponentHost& operator=(const ComponentHost&) = delete;

  ComPtr<ITeloVideoFileTemplate> CreateFileObject() const;

 private:
  static void Register(const std::string& module);
};

}  // namespace telo::bench
