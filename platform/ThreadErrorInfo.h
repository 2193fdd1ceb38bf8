// The calling thread's error object, as a failing COM method leaves it for its caller.
#pragma once

#include "platform/Resources.h"
#include "platform/win.h"

namespace telo {

// Replaces the thread's error object with one naming the source (none when null), the
// description and the interface. Without memory for it the slot stays as it was: the
// caller still returns its failure.
inline void SetThreadErrorInfo(const OLECHAR* source, const OLECHAR* description, REFIID iid) noexcept {
  ComPtr<ICreateErrorInfo> create;
  if (FAILED(CreateErrorInfo(create.put())) || !create) return;
  create->SetGUID(iid);
  if (source) create->SetSource(const_cast<LPOLESTR>(source));
  create->SetDescription(const_cast<LPOLESTR>(description));
  ComPtr<IErrorInfo> info;
  if (SUCCEEDED(create.QueryTo(info))) SetErrorInfo(0, info.get());
}

}  // namespace telo
