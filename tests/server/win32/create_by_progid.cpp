// Creates both classes by their registered ProgIDs, as a host does after regsvr32.
// Exit code 0 when every creation and query succeeded.
#include <cstdio>

#include "TeloFLVFile3.h"
#include "platform/Resources.h"

namespace {

// The ProgID is kept twice, wide for the COM calls and narrow for printf, so both spellings must
// change together.
struct ProgIdCase {
  const OLECHAR* progId;
  const char* name;
  const IID& iid;
};

// The object is released on return, before main shuts COM down. Success needs exactly S_OK and a
// non-null pointer; the HRESULT is printed either way.
bool Create(const ProgIdCase& c) {
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(c.progId, &clsid);
  if (FAILED(hr)) {
    std::printf("%s: CLSIDFromProgID 0x%08lx\n", c.name, static_cast<unsigned long>(hr));
    return false;
  }
  telo::ComPtr<IUnknown> object;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, c.iid, object.put_void());
  std::printf("%s: CoCreateInstance 0x%08lx\n", c.name, static_cast<unsigned long>(hr));
  return hr == S_OK && object;
}

}  // namespace

int main() {
  // Exit code 2 tells a failed COM start from 1, a failed case.
  if (FAILED(CoInitialize(nullptr))) return 2;
  const ProgIdCase cases[] = {
      {OLESTR("TeloFLVFile3.TeloExternalCodec.1"), "TeloFLVFile3.TeloExternalCodec.1", IID_ITeloExternalCodec},
      {OLESTR("TeloFLVFile3.TeloExternalCodec"), "TeloFLVFile3.TeloExternalCodec", IID_ITeloExternalCodec},
      {OLESTR("TeloFLVFile3.TeloFLVFile3.1"), "TeloFLVFile3.TeloFLVFile3.1", IID_IFLVFile3},
      {OLESTR("TeloFLVFile3.TeloFLVFile"), "TeloFLVFile3.TeloFLVFile", IID_IFLVFile3},
  };
  bool ok = true;
  // Create stands on the left of && so that it still runs after an earlier failure and every case
  // gets printed.
  for (const ProgIdCase& c : cases) ok = Create(c) && ok;
  CoUninitialize();
  return ok ? 0 : 1;
}
