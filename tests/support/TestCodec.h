// A Video for Windows compressor and decompressor that tests install for their process: a
// driver function that records every message it gets, with copies of the structures it
// was handed, and whose answers the test switches.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Text.h"
#include "platform/win.h"

namespace telo::test {

// Constants for FourCCs written as text, first character in the low byte.
constexpr DWORD Fourcc(const char (&text)[5]) {
  return static_cast<DWORD>(static_cast<BYTE>(text[0])) | static_cast<DWORD>(static_cast<BYTE>(text[1])) << 8 |
         static_cast<DWORD>(static_cast<BYTE>(text[2])) << 16 | static_cast<DWORD>(static_cast<BYTE>(text[3])) << 24;
}

enum class FrameKind {
  Normal,
  Empty,      // a frame of no bytes
  DropMarker  // one byte 0x7F, as some MPEG-4 compressors mark a dropped frame
};

enum class DecodeKind {
  Repeat,  // the whole output: the input bytes repeated, as many as the input header's biSizeImage
  Patch    // patch frames (TestCodec::PatchFrame), written in place over what the output held
};

// Bytes a patch frame writes into the output picture at `offset`.
struct Patch {
  uint32_t offset = 0;
  std::vector<BYTE> bytes;
};

struct CodecBehaviour {
  DWORD fourcc = 0;          // installed under this handler and reported by ICInfo
  DWORD openFourcc = 0;      // reported on an open handle; 0 means fourcc
  DWORD type = ICTYPE_VIDEO; // reported fccType
  DWORD flags = 0;           // VIDCF_*
  OleString description = OLESTR("Telo test codec");
  OleString driver;          // empty: the driver names no file
  bool refuseOpen = false;
  bool refuse24BitInput = false;     // ICM_COMPRESS_QUERY
  bool refuseEmptyFrameSize = false; // ICM_COMPRESS_QUERY with zero width or height
  bool refuse32BitOutput = false;    // ICM_DECOMPRESS_QUERY and _BEGIN
  bool failCompress = false;
  FrameKind frames = FrameKind::Normal;
  DecodeKind decoding = DecodeKind::Repeat;
  // Answered as failures: ICERR_ERROR, or size 0 for ICM_COMPRESS_GET_SIZE. ICM_GETINFO is
  // refused only on open handles, ICM_COMPRESS_GET_FORMAT only when asked to fill a format.
  std::vector<UINT> refused;
  LRESULT formatBytes = sizeof(BITMAPINFOHEADER);  // the output format size ICM_COMPRESS_GET_FORMAT names
  std::vector<BYTE> formatColours;  // written after the output format's header, biClrUsed = size / 4
};

// One message as the driver function saw it.
struct CodecCall {
  UINT msg = 0;
  DWORD_PTR id = 0;
  LPARAM param1 = 0;
  LPARAM param2 = 0;
  LRESULT result = 0;  // the driver's answer
  std::optional<ICOPEN> open;
  std::optional<BITMAPINFOHEADER> input, output, previous;
  std::optional<ICCOMPRESS> compress;
  std::optional<ICDECOMPRESS> decompress;
  std::optional<ICCOMPRESSFRAMES> framesInfo;
  std::vector<BYTE> state;         // ICM_SETSTATE
  std::vector<BYTE> outputFormat;  // compressing: the whole output format, header and colours
};

class TestCodec {
 public:
  // A compressed frame: the handler FourCC, the frame number, the sum of the input bytes,
  // then the first kCopiedBytes input bytes.
  static constexpr size_t kHeaderBytes = 12;
  static constexpr size_t kCopiedBytes = 16;
  static constexpr size_t kMaxFrameBytes = kHeaderBytes + kCopiedBytes;

  explicit TestCodec(CodecBehaviour behaviour);
  TestCodec(const TestCodec&) = delete;
  TestCodec& operator=(const TestCodec&) = delete;
  ~TestCodec();  // removes the codec if installed

  // ICInstall and ICRemove under the installed FourCC; Install fails when the platform refuses.
  bool Install();
  void Remove();

  CodecBehaviour& Behaviour() { return m_behaviour; }
  const std::vector<CodecCall>& Calls() const { return m_calls; }
  std::vector<UINT> Messages() const;
  void ClearCalls() { m_calls.clear(); }
  int Opens() const { return m_opens; }
  int Closes() const { return m_closes; }

  static std::vector<BYTE> ExpectedFrame(DWORD fourcc, LONG frameNumber, const BYTE* input, size_t bytes);
  // A frame for DecodeKind::Patch: a 32-bit count, then per patch its 32-bit offset and
  // length and its bytes (little-endian). The frame says its own length, as real
  // compressed frames do: the input header's biSizeImage may be larger.
  static std::vector<BYTE> PatchFrame(const std::vector<Patch>& patches);

  // Called by the slot's driver function.
  LRESULT Receive(DWORD_PTR id, UINT msg, LPARAM param1, LPARAM param2);

 private:
  LRESULT Answer(CodecCall& call);
  DWORD OpenFourcc(DWORD_PTR id) const;
  LRESULT Open(CodecCall& call, LPARAM param2);
  LRESULT GetInfo(DWORD_PTR id, ICINFO* info, LPARAM bytes) const;
  LRESULT CompressQuery(CodecCall& call, const BITMAPINFOHEADER* in, BITMAPINFOHEADER* out);
  LRESULT CompressFormat(const BITMAPINFOHEADER* in, BITMAPINFOHEADER* out, DWORD_PTR id) const;
  LRESULT Compress(CodecCall& call, const ICCOMPRESS* message);
  LRESULT DecompressQuery(CodecCall& call, const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out);
  LRESULT Decompress(CodecCall& call, const ICDECOMPRESS* message);
  bool Refuses(UINT msg) const;

  CodecBehaviour m_behaviour;
  std::vector<CodecCall> m_calls;
  int m_slot = -1;
  int m_opens = 0;
  int m_closes = 0;
};

}  // namespace telo::test
