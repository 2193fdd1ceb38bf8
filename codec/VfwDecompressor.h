// The decoding half of the external codec: starts a Video for Windows decompressor for the
// object's format, decodes compressed frames into new uncompressed frames, and stops it.
#pragma once

#include "TeloMedia.h"
#include "codec/CodecSession.h"
#include "media/MediaClass.h"
#include "platform/Resources.h"

namespace telo::codec {

class VfwDecompressor {
 public:
  // Raises HResultError: a codec error number, or the media library's failure. A codec
  // that refuses the input or both output depths leaves the session idle with its handle
  // open, and no failure.
  void Start(CodecSession& session, ICodecVideoFormat* format);
  ComPtr<IUncompressedVideoFrame> Decompress(CodecSession& session, ICodecVideoFormat* format, IUnknown* compressed);
  void Stop(CodecSession& session) noexcept;

 private:
  BYTE* PrepareOutput(const CodecSession& session, ICodecVideoFormat* format, IUncompressedVideoFrame* picture);
  void KeepPicture(const BYTE* bytes, size_t size) noexcept;

  // The last picture of this decoding run. Decoders may update only what changed, in
  // place, so every new output frame starts as a copy of it.
  HeapBlock m_picture;
  MediaClass m_pictures{CLSID_UncompressedVideoFrame};  // what Decompress hands out
};

}  // namespace telo::codec
