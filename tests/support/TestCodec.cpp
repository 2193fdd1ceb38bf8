/*
 * Answers Video for Windows driver messages from a switchable behaviour and keeps a record of
 * each. Install finds an empty entry in g_slots, registers the driver function made for that entry
 * and then stores the codec there, so that a message to that function reaches Receive. Receive
 * hands a CodecCall to Answer, which copies the structures behind the parameters and picks the
 * result, and then appends the call to m_calls. PatchFrame and ApplyPatches are two ends of one
 * frame layout, as are ExpectedFrame and a test's comparison with what Compress wrote.
 */
#include "support/TestCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace telo::test {
namespace {

// The codec manager passes a driver function no context of its own, and asks with driver
// id 0 before any open, so each installed codec gets a driver function of its own slot.
constexpr size_t kSlots = 8;
std::array<TestCodec*, kSlots> g_slots = {};

// N is part of the function itself, so its address alone tells which codec is meant. While the
// entry is null, before Install has finished or after Remove, the answer is 0 and nothing is
// recorded; to DRV_OPEN that means a failed open.
template <size_t N>
LRESULT CALLBACK SlotProc(DWORD_PTR id, HDRVR, UINT msg, LPARAM param1, LPARAM param2) {
  TestCodec* codec = g_slots[N];
  return codec ? codec->Receive(id, msg, param1, param2) : 0;
}

// Expands the indices 0 to 7 into the addresses of SlotProc<0> to SlotProc<7>, so kSlotProcs[i]
// serves g_slots[i]. Install relies on this match when it uses one index for both arrays.
template <size_t... N>
constexpr std::array<DRIVERPROC, kSlots> SlotProcs(std::index_sequence<N...>) {
  return {&SlotProc<N>...};
}
constexpr std::array<DRIVERPROC, kSlots> kSlotProcs = SlotProcs(std::make_index_sequence<kSlots>());

BYTE Lower(BYTE c) { return (c >= 'A' && c <= 'Z') ? static_cast<BYTE>(c + 0x20) : c; }

// Compares one byte at a time and folds only ASCII capitals: "DIVX" (0x58564944) matches "divx"
// (0x78766964), while digits and other bytes must be equal.
bool SameFourccAnyCase(DWORD a, DWORD b) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (Lower(static_cast<BYTE>(a >> shift)) != Lower(static_cast<BYTE>(b >> shift))) return false;
  }
  return true;
}

// Cuts the text to leave room for the terminator, so a 16-character field takes at most 15
// characters. The capacity must be at least 1, since capacity - 1 would wrap at 0.
void CopyText(const OleString& text, WCHAR* target, size_t capacity) {
  const size_t chars = std::min(text.size(), capacity - 1);
  for (size_t i = 0; i < chars; ++i) target[i] = static_cast<WCHAR>(text[i]);
  target[chars] = 0;
}

// Copies the structure while the message is being handled, because the pointer belongs to the
// caller and may be dead when a test looks at the record. A null parameter becomes an empty
// optional.
template <typename T>
std::optional<T> CopyOf(LPARAM p) {
  if (p == 0) return std::nullopt;
  return *reinterpret_cast<const T*>(p);
}

template <typename T>
std::optional<T> CopyOfPointer(const T* p) {
  return p ? std::optional<T>(*p) : std::nullopt;
}

void PutLittleEndian(std::vector<BYTE>& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<BYTE>(value >> shift));
}

bool CarriesFormats(UINT msg) {
  switch (msg) {
    case ICM_COMPRESS_QUERY:
    case ICM_COMPRESS_BEGIN:
    case ICM_COMPRESS_GET_FORMAT:
    case ICM_COMPRESS_GET_SIZE:
    case ICM_DECOMPRESS_QUERY:
    case ICM_DECOMPRESS_BEGIN:
      return true;
    default:
      return false;
  }
}

// A format's header and colour table, as far as a sane header says.
std::vector<BYTE> FormatBytesOf(const BITMAPINFOHEADER* header) {
  if (!header) return {};
  // A 40-byte header with biClrUsed 256 gives 40 + 1024 = 1064 bytes. A biClrUsed of 0 adds no
  // colours, whatever the bit depth, and the cap limits what a garbage header can ask for.
  const size_t bytes = std::min<size_t>(size_t{header->biSize} + 4 * size_t{header->biClrUsed}, 0x10000);
  const auto* first = reinterpret_cast<const BYTE*>(header);
  return std::vector<BYTE>(first, first + bytes);
}

// Reads little-endian 32-bit values from a frame of known length.
class FrameReader {
 public:
  FrameReader(const BYTE* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
  bool Read32(uint32_t* value) {
    // m_pos never passes m_size, so the subtraction cannot wrap. A failed read leaves the position
    // and the value as they were.
    if (!m_bytes || m_size - m_pos < 4) return false;
    *value = 0;
    // Starts at the highest byte, so the bytes 78 56 34 12 give 0x12345678.
    for (int i = 3; i >= 0; --i) *value = *value << 8 | m_bytes[m_pos + static_cast<size_t>(i)];
    m_pos += 4;
    return true;
  }
  const BYTE* Take(size_t bytes) {
    // After a successful Read32 a length of 0 yields a non-null pointer even at the end of the
    // frame, so null then means only that the bytes ran out.
    if (m_size - m_pos < bytes) return nullptr;
    const BYTE* taken = m_bytes + m_pos;
    m_pos += bytes;
    return taken;
  }

 private:
  const BYTE* m_bytes;
  size_t m_size;
  size_t m_pos = 0;
};

// Writes each patch that fits into the output; the rest of the output stays as it was.
void ApplyPatches(const BYTE* input, size_t inputBytes, BYTE* output, size_t outputBytes) {
  FrameReader frame(input, inputBytes);
  uint32_t count = 0;
  if (!frame.Read32(&count)) return;
  // A count larger than the frame holds ends at the first failed read; patches already applied
  // stay in the output.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t offset = 0, length = 0;
    if (!frame.Read32(&offset) || !frame.Read32(&length)) return;
    const BYTE* bytes = frame.Take(length);
    if (!bytes) return;
    // Testing the offset first keeps outputBytes - offset from wrapping. With 100 output bytes,
    // offset 96 and length 4 fit, but length 5 is skipped whole; the reader is already past its
    // bytes, so the next patch is still read correctly.
    if (offset <= outputBytes && length <= outputBytes - offset) std::copy(bytes, bytes + length, output + offset);
  }
}

}  // namespace

TestCodec::TestCodec(CodecBehaviour behaviour) : m_behaviour(std::move(behaviour)) {}

TestCodec::~TestCodec() { Remove(); }

// The entry is filled only after ICInstall succeeds, so a refusal leaves it free for another
// codec. A second call while installed returns false. The behaviour's fourcc must stay the same
// until Remove, which names the codec to ICRemove by it.
bool TestCodec::Install() {
  if (m_slot >= 0) return false;
  const auto free = std::find(g_slots.begin(), g_slots.end(), nullptr);
  if (free == g_slots.end()) return false;
  const size_t slot = static_cast<size_t>(free - g_slots.begin());
  if (!ICInstall(ICTYPE_VIDEO, m_behaviour.fourcc, reinterpret_cast<LPARAM>(kSlotProcs[slot]), nullptr,
                 ICINSTALL_FUNCTION))
    return false;
  g_slots[slot] = this;
  m_slot = static_cast<int>(slot);
  return true;
}

// The entry is cleared after ICRemove, so a message sent during removal still reaches this codec.
// Setting m_slot back to -1 makes a repeated call, such as the destructor's after an explicit
// Remove, do nothing.
void TestCodec::Remove() {
  if (m_slot < 0) return;
  ICRemove(ICTYPE_VIDEO, m_behaviour.fourcc, 0);
  g_slots[static_cast<size_t>(m_slot)] = nullptr;
  m_slot = -1;
}

std::vector<UINT> TestCodec::Messages() const {
  std::vector<UINT> messages;
  for (const CodecCall& call : m_calls) messages.push_back(call.msg);
  return messages;
}

// The sum wraps at 32 bits. Input bytes 1, 2, 3 give the sum 6 and a frame of 12 + 3 = 15 bytes;
// 16 or more input bytes give the maximum of 28.
std::vector<BYTE> TestCodec::ExpectedFrame(DWORD fourcc, LONG frameNumber, const BYTE* input, size_t bytes) {
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes; ++i) sum += input[i];
  std::vector<BYTE> frame;
  PutLittleEndian(frame, fourcc);
  PutLittleEndian(frame, static_cast<uint32_t>(frameNumber));
  PutLittleEndian(frame, sum);
  frame.insert(frame.end(), input, input + std::min(bytes, kCopiedBytes));
  return frame;
}

// One patch of 3 bytes makes 4 + 8 + 3 = 15 bytes. Any change to the order of the fields must be
// made in ApplyPatches too.
std::vector<BYTE> TestCodec::PatchFrame(const std::vector<Patch>& patches) {
  std::vector<BYTE> frame;
  PutLittleEndian(frame, static_cast<uint32_t>(patches.size()));
  for (const Patch& patch : patches) {
    PutLittleEndian(frame, patch.offset);
    PutLittleEndian(frame, static_cast<uint32_t>(patch.bytes.size()));
    frame.insert(frame.end(), patch.bytes.begin(), patch.bytes.end());
  }
  return frame;
}

bool TestCodec::Refuses(UINT msg) const {
  return std::find(m_behaviour.refused.begin(), m_behaviour.refused.end(), msg) != m_behaviour.refused.end();
}

LRESULT TestCodec::Receive(DWORD_PTR id, UINT msg, LPARAM param1, LPARAM param2) {
  CodecCall call;
  call.msg = msg;
  call.id = id;
  call.param1 = param1;
  call.param2 = param2;
  call.result = Answer(call);
  m_calls.push_back(std::move(call));
  return m_calls.back().result;
}

LRESULT TestCodec::Answer(CodecCall& call) {
  const DWORD_PTR id = call.id;
  const UINT msg = call.msg;
  const LPARAM param1 = call.param1, param2 = call.param2;
  auto* in = reinterpret_cast<BITMAPINFOHEADER*>(param1);
  auto* out = reinterpret_cast<BITMAPINFOHEADER*>(param2);
  if (Refuses(msg)) {
    // A refused format message still records the headers offered, so a test can see what the host
    // tried.
    if (CarriesFormats(msg)) {
      call.input = CopyOfPointer(in);
      call.output = CopyOfPointer(out);
    }
    // The answer to this message is a byte count, so failure is 0 and not an error code.
    if (msg == ICM_COMPRESS_GET_SIZE) return 0;
    // The two exceptions go on to the switch: information asked with id 0, and a format's size
    // asked with no output block.
    if ((msg != ICM_GETINFO || id != 0) && (msg != ICM_COMPRESS_GET_FORMAT || out)) return ICERR_ERROR;
  }
  switch (msg) {
    case DRV_LOAD:
    case DRV_ENABLE:
    case DRV_DISABLE:
    case DRV_FREE:
      return DRV_OK;
    case DRV_OPEN:
      return Open(call, param2);
    case DRV_CLOSE:
      ++m_closes;
      return DRV_OK;
    case ICM_GETINFO:
      return GetInfo(id, reinterpret_cast<ICINFO*>(param1), param2);
    case ICM_COMPRESS_QUERY:
    case ICM_COMPRESS_BEGIN:
      return CompressQuery(call, in, out);
    case ICM_COMPRESS_GET_FORMAT:
      call.input = CopyOfPointer(in);
      return CompressFormat(in, out, id);
    case ICM_COMPRESS_GET_SIZE:
      call.input = CopyOfPointer(in);
      call.output = CopyOfPointer(out);
      call.outputFormat = FormatBytesOf(out);
      return static_cast<LRESULT>(kMaxFrameBytes);
    case ICM_COMPRESS:
      return Compress(call, reinterpret_cast<const ICCOMPRESS*>(param1));
    case ICM_DECOMPRESS_QUERY:
    case ICM_DECOMPRESS_BEGIN:
      return DecompressQuery(call, in, out);
    case ICM_DECOMPRESS:
      return Decompress(call, reinterpret_cast<const ICDECOMPRESS*>(param1));
    case ICM_COMPRESS_FRAMES_INFO:
      call.framesInfo = CopyOf<ICCOMPRESSFRAMES>(param1);
      return ICERR_OK;
    case ICM_SETSTATE:
      // param2 is the byte count and is also the answer. With a null param1 or a count of 0 or
      // less, nothing is copied and the recorded state stays empty.
      if (param1 && param2 > 0) {
        const auto* bytes = reinterpret_cast<const BYTE*>(param1);
        call.state.assign(bytes, bytes + param2);
      }
      return param2;
    case ICM_COMPRESS_END:
    case ICM_DECOMPRESS_END:
      return ICERR_OK;
    default:
      return ICERR_UNSUPPORTED;
  }
}

// GetInfo, CompressFormat, Compress and DecompressQuery all ask here, so the code an open handle
// reports, writes and accepts is the same one.
DWORD TestCodec::OpenFourcc(DWORD_PTR id) const {
  return (id != 0 && m_behaviour.openFourcc != 0) ? m_behaviour.openFourcc : m_behaviour.fourcc;
}

LRESULT TestCodec::Open(CodecCall& call, LPARAM param2) {
  call.open = CopyOf<ICOPEN>(param2);
  if (m_behaviour.refuseOpen) return 0;
  // Counted before the handle is made: the first open in slot 2 returns 0x1000 * 3 + 1 = 0x3001. A
  // refused open is recorded but not counted.
  ++m_opens;
  // Distinct per codec and per open, never 0.
  return static_cast<LRESULT>(0x1000 * (m_slot + 1) + m_opens);
}

LRESULT TestCodec::GetInfo(DWORD_PTR id, ICINFO* info, LPARAM bytes) const {
  if (!info || bytes < static_cast<LPARAM>(sizeof(ICINFO))) return 0;
  info->dwSize = sizeof(ICINFO);
  info->fccType = m_behaviour.type;
  info->fccHandler = OpenFourcc(id);
  info->dwFlags = m_behaviour.flags;
  info->dwVersion = 1;
  info->dwVersionICM = ICVERSION;
  CopyText(OLESTR("TeloTest"), info->szName, std::size(info->szName));
  CopyText(m_behaviour.description, info->szDescription, std::size(info->szDescription));
  CopyText(m_behaviour.driver, info->szDriver, std::size(info->szDriver));
  return sizeof(ICINFO);
}

// Only the input format decides the answer; the output format is recorded and not checked.
LRESULT TestCodec::CompressQuery(CodecCall& call, const BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
  call.input = CopyOfPointer(in);
  call.output = CopyOfPointer(out);
  call.outputFormat = FormatBytesOf(out);
  if (!in || in->biCompression != BI_RGB) return ICERR_BADFORMAT;
  if (m_behaviour.refuse24BitInput && in->biBitCount == 24) return ICERR_BADFORMAT;
  if (m_behaviour.refuseEmptyFrameSize && (in->biWidth == 0 || in->biHeight == 0)) return ICERR_BADFORMAT;
  return ICERR_OK;
}

LRESULT TestCodec::CompressFormat(const BITMAPINFOHEADER* in, BITMAPINFOHEADER* out, DWORD_PTR id) const {
  if (!in) return ICERR_BADPARAM;
  if (!out) return m_behaviour.formatBytes;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = in->biWidth;
  header.biHeight = in->biHeight;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = OpenFourcc(id);
  header.biSizeImage = kMaxFrameBytes;
  header.biClrUsed = static_cast<DWORD>(m_behaviour.formatColours.size() / 4);
  // The whole format is built first and then cut to formatBytes. With the default 40 and 8 colour
  // bytes, the caller gets a header whose biClrUsed is 2 but no colours; formatBytes must be 48
  // for both to arrive.
  std::vector<BYTE> format(sizeof(header));
  std::memcpy(format.data(), &header, sizeof(header));
  format.insert(format.end(), m_behaviour.formatColours.begin(), m_behaviour.formatColours.end());
  // The caller's block is as long as the size named before.
  std::memcpy(out, format.data(), std::min(format.size(), static_cast<size_t>(m_behaviour.formatBytes)));
  return ICERR_OK;
}

// Everything is recorded before the checks, so a failed compression also shows what it was given.
LRESULT TestCodec::Compress(CodecCall& call, const ICCOMPRESS* message) {
  if (!message) return ICERR_BADPARAM;
  call.compress = *message;
  call.input = CopyOfPointer(message->lpbiInput);
  call.output = CopyOfPointer(message->lpbiOutput);
  call.outputFormat = FormatBytesOf(message->lpbiOutput);
  call.previous = CopyOfPointer(message->lpbiPrev);
  if (m_behaviour.failCompress) return ICERR_ERROR;
  if (!message->lpbiInput || !message->lpbiOutput || !message->lpOutput || !message->lpInput) return ICERR_BADPARAM;
  std::vector<BYTE> frame;
  if (m_behaviour.frames == FrameKind::Normal) {
    // lpInput must hold biSizeImage bytes. If the header leaves that field 0, the frame is the 12
    // header bytes with a sum of 0.
    frame = ExpectedFrame(OpenFourcc(call.id), message->lFrameNum, static_cast<const BYTE*>(message->lpInput),
                          message->lpbiInput->biSizeImage);
  } else if (m_behaviour.frames == FrameKind::DropMarker) {
    frame.push_back(0x7F);
  }
  // A frame size of 0 sets no limit.
  if (message->dwFrameSize != 0 && frame.size() > message->dwFrameSize) return ICERR_BADSIZE;
  // A frame over the limit has returned by now, leaving buffer and header untouched. biSizeImage
  // tells the host the real length: 0 for Empty, 1 for DropMarker, 12 to 28 for Normal.
  std::copy(frame.begin(), frame.end(), static_cast<BYTE*>(message->lpOutput));
  message->lpbiOutput->biSizeImage = static_cast<DWORD>(frame.size());
  // With no previous picture to build on, the frame counts as a key frame even if the caller did
  // not ask for one.
  const bool key = (message->dwFlags & ICCOMPRESS_KEYFRAME) || !message->lpPrev;
  if (message->lpdwFlags) *message->lpdwFlags = key ? AVIIF_KEYFRAME : 0;
  if (message->lpckid) *message->lpckid = Fourcc("00dc");
  return ICERR_OK;
}

LRESULT TestCodec::DecompressQuery(CodecCall& call, const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out) {
  call.input = CopyOfPointer(in);
  call.output = CopyOfPointer(out);
  if (!in || !SameFourccAnyCase(in->biCompression, OpenFourcc(call.id))) return ICERR_BADFORMAT;
  // A null output asks only whether the input can be read.
  if (!out) return ICERR_OK;
  if (out->biCompression != BI_RGB) return ICERR_BADFORMAT;
  if (m_behaviour.refuse32BitOutput && out->biBitCount == 32) return ICERR_BADFORMAT;
  return ICERR_OK;
}

// Writes what the input says, so that a test can tell what arrived.
LRESULT TestCodec::Decompress(CodecCall& call, const ICDECOMPRESS* message) {
  if (!message) return ICERR_BADPARAM;
  call.decompress = *message;
  call.input = CopyOfPointer(message->lpbiInput);
  call.output = CopyOfPointer(message->lpbiOutput);
  if (!message->lpbiInput || !message->lpbiOutput || !message->lpOutput) return ICERR_BADPARAM;
  const auto* input = static_cast<const BYTE*>(message->lpInput);
  // A null input counts as no bytes, which keeps ApplyPatches from reading it and the modulo below
  // from dividing by 0.
  const size_t inputBytes = input ? message->lpbiInput->biSizeImage : 0;
  auto* output = static_cast<BYTE*>(message->lpOutput);
  if (m_behaviour.decoding == DecodeKind::Patch) {
    ApplyPatches(input, inputBytes, output, message->lpbiOutput->biSizeImage);
    return ICERR_OK;
  }
  // Input 1, 2 fills five output bytes as 1, 2, 1, 2, 1. The output header's biSizeImage sets the
  // length, so a 0 there writes nothing.
  for (size_t i = 0; i < message->lpbiOutput->biSizeImage; ++i) output[i] = inputBytes ? input[i % inputBytes] : 0;
  return ICERR_OK;
}

}  // namespace telo::test
