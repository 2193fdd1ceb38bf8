/*
 * Serves typed reads from a byte source through a window that starts at source offset
 * m_windowStart and holds m_windowFill valid bytes. ReadUnsigned composes an integer directly from
 * the window when the field lies whole in it; otherwise the read goes through ReadCall and
 * ReadBytes to Fill, which refills. Position alone decides where the next read happens, so a seek
 * leaves the window untouched and each access checks whether it still covers Position.
 */
#include "format/CFlashInputStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "format/FileSource.h"

CFlashInputStream::CFlashInputStream() = default;
// Close is called here because, once the base destructor runs, its virtual OnClose call no longer
// reaches this class.
CFlashInputStream::~CFlashInputStream() { Close(); }

bool CFlashInputStream::OpenRead(const OLECHAR* path) { return Open(FileSource::Open(path)); }

bool CFlashInputStream::Open(std::unique_ptr<ByteSource> source) {
  Close();
  if (!source) return false;
  // The buffer survives Close and is reused by the next open.
  if (!m_window) m_window = std::make_unique<uint8_t[]>(kWindow);
  m_source = std::move(source);
  m_windowStart = 0;
  m_windowFill = 0;
  int64_t size = 0;
  // An unavailable size becomes 0 without failing the open.
  Length = m_source->GetSize(size) ? size : 0;
  Position = 0;
  Mode = 1;
  return true;
}

void CFlashInputStream::OnClose() {
  m_source.reset();
  m_windowStart = 0;
  m_windowFill = 0;
}

DWORD CFlashInputStream::CopyFromWindow(uint8_t* out, DWORD count) {
  const int64_t at = Position - m_windowStart;
  // Returning 0 tells Fill to go to the source. With a window of 100 bytes at 1000 and Position
  // 1090, a request for 20 copies 10; the next call finds offset 100 and returns 0.
  if (at < 0 || at >= static_cast<int64_t>(m_windowFill)) return 0;
  const DWORD n = static_cast<DWORD>(std::min<int64_t>(m_windowFill - at, count));
  std::memcpy(out, m_window.get() + at, n);
  Position += n;
  return n;
}

// Copies from the window, refilling it (or reading straight into out for large
// requests) until count bytes are obtained or the source ends. The end is never
// remembered, so a file that grows while open is read on.
bool CFlashInputStream::Fill(uint8_t* out, DWORD count, DWORD& obtained) {
  obtained = 0;
  while (obtained < count) {
    const DWORD copied = CopyFromWindow(out + obtained, count - obtained);
    obtained += copied;
    if (copied > 0) continue;
    const DWORD wanted = count - obtained;
    DWORD got = 0;
    // A request of a window or more goes straight to the caller's buffer, in one source read that
    // may come back short.
    if (wanted >= kWindow) {
      const bool ok = m_source->ReadAt(Position, out + obtained, wanted, got);
      obtained += got;
      Position += got;
      // A source failure after some bytes were obtained counts as success, so callers must look at
      // obtained.
      return ok || obtained > 0;
    }
    const bool ok = m_source->ReadAt(Position, m_window.get(), kWindow, got);
    // Updated before the status is checked, because the read may already have overwritten the
    // buffer.
    m_windowStart = Position;
    m_windowFill = got;
    if (!ok) return obtained > 0;
    if (got == 0) break;
  }
  return true;
}

bool CFlashInputStream::ReadBytes(void* buffer, DWORD count, DWORD& bytesObtained) {
  if (Mode == 0) return false;
  return Fill(static_cast<uint8_t*>(buffer), count, bytesObtained);
}

const uint8_t* CFlashInputStream::View(DWORD count) {
  if (Mode == 0 || count > kWindow) return nullptr;
  const int64_t at = Position - m_windowStart;
  // count is compared with the fill first, since the unsigned subtraction after it would otherwise
  // wrap.
  if (at >= 0 && count <= m_windowFill && at <= static_cast<int64_t>(m_windowFill - count))
    return m_window.get() + at;
  DWORD got = 0;
  const bool ok = m_source->ReadAt(Position, m_window.get(), kWindow, got);
  m_windowStart = Position;
  m_windowFill = got;
  return ok && got >= count ? m_window.get() : nullptr;
}

bool CFlashInputStream::ReadCall(uint8_t* bytes, DWORD count) {
  // Bytes missing at the end of the source read as zero: a 3-byte field with only 12 34 left gives
  // 0x123400 and succeeds.
  std::memset(bytes, 0, count);
  DWORD got = 0;
  if (!ReadBytes(bytes, count, got)) return false;
  return got > 0;
}

// A field that lies whole in the window is composed where it lies: the value, position
// and result of the reads below, without a call per byte run. Opening a file reads six
// fields a tag this way.
bool CFlashInputStream::ReadFromWindow(uint32_t& value, int width, int flag) {
  const int64_t at = Position - m_windowStart;
  if (at < 0 || width > static_cast<int64_t>(m_windowFill) - at) return false;
  const uint8_t* b = m_window.get() + at;
  uint32_t composed = 0;
  // A nonzero flag puts the least significant byte first: bytes 01 02 03 give 0x010203 with flag 0
  // and 0x030201 with flag 1.
  for (int i = 0; i < width; ++i) composed |= static_cast<uint32_t>(b[i]) << (8 * (flag ? i : width - 1 - i));
  value = composed;
  Position += width;
  return true;
}

bool CFlashInputStream::ReadUnsigned(uint32_t& value, int code, int flag) {
  uint8_t b[4] = {};
  value = 0;
  const int width = FlvFieldWidth(code);
  // A field that crosses the window's edge, or lies outside it, falls through to the reads below.
  if (width >= 1 && width <= 4 && ReadFromWindow(value, width, flag)) return true;
  switch (width) {
    case 1:
      if (!ReadCall(b, 1)) return false;
      value = b[0];
      return true;
    case 2:
      if (!ReadCall(b, 2)) return false;
      value = flag ? b[0] | (b[1] << 8) : (b[0] << 8) | b[1];
      return true;
    case 3:
      if (!ReadCall(b, 3)) return false;
      value = flag ? b[0] | (b[1] << 8) | (b[2] << 16) : (b[0] << 16) | (b[1] << 8) | b[2];
      return true;
    case 4: {
      // Two 16-bit reads; the composed status is the second's.
      uint32_t first = 0, second = 0;
      ReadUnsigned(first, FLV_UI16, flag);
      const bool ok = ReadUnsigned(second, FLV_UI16, flag);
      value = flag ? first | (second << 16) : (first << 16) | second;
      return ok;
    }
    default: return false;
  }
}

bool CFlashInputStream::ReadField(uint32_t& value, int code, int flag) {
  if (Mode == 0) {
    value = 0;
    return false;
  }
  return ReadUnsigned(value, code, flag);
}

bool CFlashInputStream::ReadField(uint8_t& value, int code, int flag) {
  uint32_t v = 0;
  const bool ok = ReadField(v, code, flag);
  value = static_cast<uint8_t>(v);
  return ok;
}

bool CFlashInputStream::ReadField(bool& value, int code, int flag) {
  uint32_t v = 0;
  const bool ok = ReadField(v, code, flag);
  value = v != 0;
  return ok;
}

bool CFlashInputStream::ReadField(double& value, int code, int flag) {
  value = 0.0;
  if (Mode == 0 || code != FLV_DOUBLE) return false;
  uint64_t bits = 0;
  bool ok;
  // For doubles a nonzero flag means most significant byte first, the reverse of its meaning for
  // integers; zero takes the bytes in memory order.
  if (flag) {
    uint32_t high = 0, low = 0;
    ReadUnsigned(high, FLV_UI32, 0);
    ok = ReadUnsigned(low, FLV_UI32, 0);
    bits = (static_cast<uint64_t>(high) << 32) | low;
  } else {
    uint8_t b[8];
    ok = ReadCall(b, 8);
    std::memcpy(&bits, b, 8);
  }
  std::memcpy(&value, &bits, sizeof value);
  return ok;
}

bool CFlashInputStream::ReadString(telo::OleString& text, uint32_t count) {
  if (Mode == 0) return false;
  std::string bytes(static_cast<size_t>(count) + 1, '\0');
  DWORD got = 0;
  if (!ReadBytes(&bytes[0], count, got)) return false;
  // A partial read is still converted; only a nonzero request that obtains nothing fails.
  if (count >= 1 && got == 0) return false;
  text = telo::AnsiToWide(bytes.data(), got);
  return true;
}
