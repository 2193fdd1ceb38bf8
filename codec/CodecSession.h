// What compressing and decompressing share in one external codec object: the one open
// codec handle, the state it was started in (Status, TeloFLVFile3.h's TeloExternalCodecStatus),
// the uncompressed header and the codec's format block. Either direction's stop closes the
// handle, whichever direction opened it.
#pragma once

#include "TeloFLVFile3.h"
#include "platform/Resources.h"
#include "platform/win.h"

namespace telo::codec {

struct CodecSession {
  LONG state = ExternalCodecStatus_Idle;
  UniqueHic hic;
  BITMAPINFOHEADER dib{};  // encoding: the uncompressed input; decoding: the uncompressed output
  HeapBlock codecFormat;   // encoding: the output format the codec reported; decoding: the input header

  LRESULT Send(UINT msg, const void* param1, const void* param2) const noexcept {
    return ICSendMessage(hic.get(), msg, reinterpret_cast<DWORD_PTR>(param1), reinterpret_cast<DWORD_PTR>(param2));
  }
  BITMAPINFOHEADER* CodecHeader() const noexcept { return reinterpret_cast<BITMAPINFOHEADER*>(codecFormat.get()); }
};

}  // namespace telo::codec
