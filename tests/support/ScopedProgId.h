// HKCR\CLSID\{clsid}\ProgID for a scope, so that error objects can name their source where
// the class is not registered; removes only the keys it created.
#pragma once

#include "platform/Text.h"
#include "platform/win.h"

namespace telo::test {

class ScopedProgId {
 public:
  ScopedProgId(REFCLSID clsid, const OLECHAR* progId);
  ~ScopedProgId();
  ScopedProgId(const ScopedProgId&) = delete;
  ScopedProgId& operator=(const ScopedProgId&) = delete;
  bool Written() const { return m_written; }

 private:
  OleString ProgIdKey() const { return m_clsidKey + OLESTR("\\ProgID"); }

  OleString m_clsidKey;
  bool m_createdClsid = false;
  bool m_createdProgId = false;
  bool m_written = false;
};

}  // namespace telo::test
