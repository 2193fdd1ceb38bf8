#include "format/CFlashStream.h"

int FlvFieldWidth(int code) {
  switch (code) {
    case 0:
    case 1: return 1;
    case 2:
    case 3: return 2;
    case 4:
    case 5: return 3;
    case 6:
    case 7: return 4;
    case 8: return 8;
    default: return 0;
  }
}

CFlashStream::~CFlashStream() { Close(); }

void CFlashStream::Close() {
  if (Mode == 0) return;
  Mode = 0;
  m_file.reset();
  Length = 0;
  Position = 0;
  OnClose();
}

bool CFlashStream::Open(const OLECHAR* path, DWORD access, DWORD disposition, int16_t mode) {
  Close();
  if (!path) return false;
  const std::string ansi = telo::WideToAnsi(path, std::char_traits<OLECHAR>::length(path));
  HANDLE h = CreateFileA(ansi.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  m_file.reset(h);
  Length = 0;
  Position = 0;
  DWORD high = 0;
  const DWORD low = GetFileSize(h, &high);
  if (low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR)
    Length = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
  Mode = mode;
  return true;
}

bool CFlashStream::MoveTo(int64_t target) {
  LONG high = static_cast<LONG>(target >> 32);
  const DWORD low = SetFilePointer(m_file.get(), static_cast<LONG>(target & 0xFFFFFFFF), &high, FILE_BEGIN);
  return low != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
}

bool CFlashStream::Seek(int64_t position) {
  if (position == Position) return true;
  int64_t target = position < 0 ? 0 : position;
  if (target > Length) target = Length;
  // A closed stream has no file; the position still follows, as for a failed seek.
  const bool ok = Mode != 0 && MoveTo(target);
  Position = target;
  return ok;
}

bool CFlashStream::SeekTo(uint32_t offset) {
  Seek(static_cast<int64_t>(offset));
  return true;
}

bool CFlashStream::Skip(int code) { return Seek(Position + FlvFieldWidth(code)); }
