/*
 * Finds an enum by name among a library's type infos and lists its constants as pairs of name and
 * 32-bit value. FindEnum picks the type info, and ReadTypeLibraryEnum walks its variables; entries
 * that cannot be read are left out and do not end the walk.
 */
#include "support/win32/TypeLibraryEnum.h"

#include "platform/Resources.h"
#include "platform/Text.h"

namespace telo::test {
namespace {

std::string Narrow(const UniqueBstr& text) { return WideToAnsi(text.get(), text.length()); }

// The type information of that name and kind, or null.
ComPtr<ITypeInfo> FindEnum(ITypeLib* library, const char* name) {
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
    UniqueBstr found;
    TYPEKIND kind = TKIND_MAX;
    if (FAILED(library->GetDocumentation(static_cast<INT>(i), found.put(), nullptr, nullptr, nullptr)) ||
        FAILED(library->GetTypeInfoType(i, &kind)) || kind != TKIND_ENUM || Narrow(found) != name)
      continue;
    ComPtr<ITypeInfo> info;
    if (SUCCEEDED(library->GetTypeInfo(i, info.put()))) return info;
  }
  return nullptr;
}

}  // namespace

EnumConstants ReadTypeLibraryEnum(ITypeLib* library, const char* name) {
  EnumConstants constants;
  const ComPtr<ITypeInfo> info = FindEnum(library, name);
  TYPEATTR* attributes = nullptr;
  if (!info || FAILED(info->GetTypeAttr(&attributes))) return constants;
  // The count is copied out because the attributes are invalid once released.
  const WORD count = attributes->cVars;
  info->ReleaseTypeAttr(attributes);
  for (UINT i = 0; i < count; ++i) {
    VARDESC* variable = nullptr;
    if (FAILED(info->GetVarDesc(i, &variable))) continue;
    UniqueBstr constant;
    info->GetDocumentation(variable->memid, constant.put(), nullptr, nullptr, nullptr);
    UniqueVariant value;
    // Only constants carry lpvarValue. Converting to VT_I4 makes lVal valid whatever integer type
    // the library stored; a value that does not convert is skipped, but its VARDESC is still
    // released below.
    if (variable->varkind == VAR_CONST && variable->lpvarValue &&
        SUCCEEDED(VariantChangeType(value.put(), variable->lpvarValue, 0, VT_I4)))
      constants.emplace_back(Narrow(constant), value.get().lVal);
    info->ReleaseVarDesc(variable);
  }
  return constants;
}

}  // namespace telo::test
