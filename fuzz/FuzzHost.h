// What a host process does before it can make a CFLVFile3: COM started, the server module
// and one media library module loaded and registered. For fuzz targets, which run without
// GoogleTest; any failure here ends the process, since no input could be judged without it.
#pragma once

#include "TeloFLVFile3.h"
#include "platform/Resources.h"

namespace telo::fuzz {

class RegisteredModule {
 public:
  explicit RegisteredModule(const char* path);
  RegisteredModule(const RegisteredModule&) = delete;
  RegisteredModule& operator=(const RegisteredModule&) = delete;

  HRESULT CanUnloadNow() const { return m_canUnloadNow(); }

 private:
  HMODULE m_module;
  HRESULT(WINAPI* m_canUnloadNow)() = nullptr;
};

class FuzzHost {
 public:
  FuzzHost(const char* serverModule, const char* mediaModule);

  ComPtr<IFLVFile3> CreateFile3() const;
  // Ends the process when an object of either module is still alive.
  void CheckNothingLives() const;

 private:
  struct Apartment {
    Apartment();
  };

  Apartment m_apartment;
  RegisteredModule m_server;
  RegisteredModule m_media;
};

[[noreturn]] void Fail(const char* what, long code = 0);

}  // namespace telo::fuzz
