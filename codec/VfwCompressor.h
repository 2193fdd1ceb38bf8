// The encoding half of the external codec: starts a Video for Windows compressor for the
// object's format, compresses converted frames with it, and stops it. The key-frame
// counter runs for the object's whole life, across starts.
#pragma once

#include <cstdint>

#include "TeloMedia.h"
#include "codec/CodecSession.h"
#include "media/MediaClass.h"
#include "platform/Resources.h"

namespace telo::codec {

class VfwCompressor {
 public:
  // Raises HResultError: a codec error number, or the media library's failure. A codec
  // that refuses the format or names no output format leaves the session idle with its
  // handle open, and no failure.
  void Start(CodecSession& session, ICodecVideoFormat* format);
  // Null while the session is not encoding.
  ComPtr<ICompressedVideoFrame> Compress(CodecSession& session, ICodecVideoFormat* format,
                                         IVideoFrameTransform* transform, IUnknown* video);
  void Stop(CodecSession& session) noexcept;

  int64_t FrameCounter() const noexcept { return m_frameCounter; }

 private:
  bool TakeOutputFormat(CodecSession& session);
  void CopyFormats(const CodecSession& session);
  void AnnounceFrames(const CodecSession& session, ICodecVideoFormat* format, DWORD codecFlags) const;
  DWORD CompressInto(const CodecSession& session, ICodecVideoFormat* format, IMediaData* frame, BYTE* data,
                     bool keyFrame, DWORD* outFlags);
  BITMAPINFOHEADER* InputHeader() const noexcept { return reinterpret_cast<BITMAPINFOHEADER*>(m_inputFormat.get()); }
  BITMAPINFOHEADER* OutputHeader() const noexcept {
    return reinterpret_cast<BITMAPINFOHEADER*>(m_outputFormat.get());
  }

  int64_t m_frameCounter = 0;    // frames compressed since the object was made
  HeapBlock m_inputFormat;       // copy of the session's input header
  HeapBlock m_outputFormat;      // copy of the codec's output format, given to every frame
  LONG m_maxFrameSize = 0;       // what the codec announced; 0 after a drop marker
  ComPtr<IMediaData> m_previousFrame;  // the last converted frame compressed
  bool m_usePreviousFrame = false;
  MediaClass m_frames{CLSID_CompressedVideoFrame};  // what Compress hands out
};

}  // namespace telo::codec
