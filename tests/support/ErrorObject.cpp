/*
 * Empties the thread's COM error slot into a plain struct with narrow strings; when GetErrorInfo
 * gives anything but S_OK, as it does for an empty slot, the result keeps its defaults and present
 * stays false.
 */
#include "support/ErrorObject.h"

#include "platform/Resources.h"
#include "platform/Text.h"

namespace telo::test {

ErrorObject TakeErrorObject() {
  ErrorObject result;
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.put()) != S_OK || !info) return result;
  result.present = true;
  info->GetGUID(&result.guid);
  UniqueBstr text;
  const auto narrow = [&text] { return WideToAnsi(text.get(), text.length()); };
  info->GetSource(text.put());
  result.source = narrow();
  info->GetDescription(text.put());
  result.description = narrow();
  info->GetHelpFile(text.put());
  result.helpFile = narrow();
  info->GetHelpContext(&result.helpContext);
  return result;
}

}  // namespace telo::test
