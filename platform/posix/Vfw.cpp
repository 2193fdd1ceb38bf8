#include "Vfw.h"

#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

// Function drivers installed for this process, in install order, and the handles opened on
// them. Every message reaches the driver function as driverproc(id, hdrv, msg, lp1, lp2),
// with the id its DRV_OPEN returned; driver functions run outside the lock, since they
// may call back into the codec manager.
namespace {

constexpr DWORD kStreamTypeVideo = mmioFOURCC('v', 'i', 'd', 's');

struct Driver {
  DWORD type;
  DWORD handler;
  DRIVERPROC proc;
};

struct OpenCodec {
  DRIVERPROC proc;
  DWORD_PTR id;
};

struct Manager {
  std::mutex lock;
  std::vector<Driver> drivers;
  std::map<uintptr_t, OpenCodec> open;
  uintptr_t lastHandle = 0;
};

Manager& TheManager() {
  static Manager manager;
  return manager;
}

BYTE LowerAscii(BYTE c) { return (c >= 'A' && c <= 'Z') ? static_cast<BYTE>(c + 0x20) : c; }

// FourCCs of installed drivers match without regard to ASCII case, up to a zero byte.
bool SameFourcc(DWORD a, DWORD b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const BYTE x = LowerAscii(static_cast<BYTE>(a >> shift)), y = LowerAscii(static_cast<BYTE>(b >> shift));
    if (x != y) return false;
    if (x == 0) return true;
  }
  return true;
}

std::vector<Driver> InstalledDrivers() {
  Manager& m = TheManager();
  std::lock_guard<std::mutex> guard(m.lock);
  return m.drivers;
}

bool FindDriver(DWORD type, DWORD handler, Driver* found) {
  for (const Driver& d : InstalledDrivers()) {
    if (SameFourcc(type, d.type) && SameFourcc(handler, d.handler)) {
      *found = d;
      return true;
    }
  }
  return false;
}

bool FindOpen(HIC hic, OpenCodec* found) {
  Manager& m = TheManager();
  std::lock_guard<std::mutex> guard(m.lock);
  const auto it = m.open.find(reinterpret_cast<uintptr_t>(hic));
  if (it == m.open.end()) return false;
  *found = it->second;
  return true;
}

HIC OpenFunction(const Driver& driver, UINT mode) {
  ICOPEN icopen = {};
  icopen.dwSize = sizeof(icopen);
  icopen.fccType = driver.type;
  icopen.fccHandler = driver.handler;
  icopen.dwVersion = ICVERSION;
  icopen.dwFlags = mode;
  // A driver that fails DRV_LOAD or DRV_OPEN gets no close messages, as with msvfw32.
  if (driver.proc(0, nullptr, DRV_LOAD, 0, 0) != DRV_OK) return nullptr;
  driver.proc(0, nullptr, DRV_ENABLE, 0, 0);
  const DWORD_PTR id = static_cast<DWORD_PTR>(driver.proc(0, nullptr, DRV_OPEN, 0, reinterpret_cast<LPARAM>(&icopen)));
  if (id == 0) return nullptr;
  Manager& m = TheManager();
  std::lock_guard<std::mutex> guard(m.lock);
  do {
    ++m.lastHandle;
  } while (m.lastHandle == 0 || m.open.count(m.lastHandle));
  m.open.emplace(m.lastHandle, OpenCodec{driver.proc, id});
  return reinterpret_cast<HIC>(m.lastHandle);
}

// With no handler named, the first codec of the type that opens in this mode.
HIC OpenAnyHandler(DWORD type, UINT mode) {
  ICINFO info;
  for (DWORD i = 0; ICInfo(type, i, &info); ++i) {
    if (info.fccHandler == 0) continue;
    if (HIC hic = ICOpen(info.fccType, info.fccHandler, mode)) return hic;
  }
  return nullptr;
}

UINT QueryMessageFor(WORD mode) {
  switch (mode) {
    case ICMODE_COMPRESS:
    case ICMODE_FASTCOMPRESS:
      return ICM_COMPRESS_QUERY;
    case ICMODE_DECOMPRESS:
    case ICMODE_FASTDECOMPRESS:
      return ICM_DECOMPRESS_QUERY;
    case ICMODE_DRAW:
      return ICM_DRAW_QUERY;
    default:
      return 0;
  }
}

// Opens the codec and keeps it when it accepts the formats.
HIC OpenIfAccepts(DWORD type, DWORD handler, WORD mode, UINT query, LPBITMAPINFOHEADER in, LPBITMAPINFOHEADER out) {
  HIC hic = ICOpen(type, handler, mode);
  if (!hic) return nullptr;
  if (ICSendMessage(hic, query, reinterpret_cast<DWORD_PTR>(in), reinterpret_cast<DWORD_PTR>(out)) == ICERR_OK)
    return hic;
  ICClose(hic);
  return nullptr;
}

}  // namespace

extern "C" {

BOOL VFWAPI ICInstall(DWORD fccType, DWORD fccHandler, LPARAM lParam, LPSTR, UINT wFlags) {
  // Only function drivers: the stand-in loads no driver modules.
  if (wFlags != ICINSTALL_FUNCTION || lParam == 0) return FALSE;
  Manager& m = TheManager();
  std::lock_guard<std::mutex> guard(m.lock);
  for (const Driver& d : m.drivers) {
    if (SameFourcc(fccType, d.type) && SameFourcc(fccHandler, d.handler)) return FALSE;
  }
  m.drivers.push_back(Driver{fccType, fccHandler, reinterpret_cast<DRIVERPROC>(lParam)});
  return TRUE;
}

BOOL VFWAPI ICRemove(DWORD fccType, DWORD fccHandler, UINT) {
  Manager& m = TheManager();
  std::lock_guard<std::mutex> guard(m.lock);
  for (auto it = m.drivers.begin(); it != m.drivers.end(); ++it) {
    if (SameFourcc(fccType, it->type) && SameFourcc(fccHandler, it->handler)) {
      m.drivers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

// fccHandler names a codec by FourCC or by its index among the codecs of the type; the
// driver fills in the structure itself, asked with driver id 0.
BOOL VFWAPI ICInfo(DWORD fccType, DWORD fccHandler, ICINFO* lpicinfo) {
  if (!lpicinfo) return FALSE;
  std::memset(lpicinfo, 0, sizeof(*lpicinfo));
  lpicinfo->dwSize = sizeof(*lpicinfo);
  lpicinfo->dwVersionICM = ICVERSION;
  DWORD count = 0;
  for (const Driver& d : InstalledDrivers()) {
    if (fccType && !SameFourcc(fccType, d.type)) continue;
    if (!SameFourcc(fccHandler, d.handler) && fccHandler != count++) continue;
    if (d.proc(0, nullptr, ICM_GETINFO, reinterpret_cast<LPARAM>(lpicinfo), sizeof(*lpicinfo)) ==
        static_cast<LRESULT>(sizeof(*lpicinfo)))
      return TRUE;
  }
  lpicinfo->fccType = fccType;
  lpicinfo->fccHandler = fccHandler;
  return FALSE;
}

HIC VFWAPI ICOpen(DWORD fccType, DWORD fccHandler, UINT wMode) {
  if (fccHandler == 0) {
    if (HIC hic = OpenAnyHandler(fccType, wMode)) return hic;
  }
  Driver driver;
  if (!FindDriver(fccType, fccHandler, &driver)) return nullptr;
  return OpenFunction(driver, wMode);
}

HIC VFWAPI ICLocate(DWORD fccType, DWORD fccHandler, LPBITMAPINFOHEADER lpbiIn, LPBITMAPINFOHEADER lpbiOut,
                    WORD wFlags) {
  const UINT query = QueryMessageFor(wFlags);
  if (query == 0) return nullptr;
  if (HIC hic = OpenIfAccepts(fccType, fccHandler, wFlags, query, lpbiIn, lpbiOut)) return hic;
  ICINFO info;
  for (DWORD i = 0; ICInfo(fccType, i, &info); ++i) {
    if (HIC hic = OpenIfAccepts(info.fccType, info.fccHandler, wFlags, query, lpbiIn, lpbiOut)) return hic;
  }
  if (fccType == kStreamTypeVideo) return ICLocate(ICTYPE_VIDEO, fccHandler, lpbiIn, lpbiOut, wFlags);
  return nullptr;
}

LRESULT VFWAPI ICGetInfo(HIC hic, ICINFO* picinfo, DWORD cb) {
  OpenCodec codec;
  if (!FindOpen(hic, &codec)) return ICERR_BADHANDLE;
  if (!picinfo) return MMSYSERR_INVALPARAM;
  const bool whole = cb >= sizeof(ICINFO);
  if (whole) picinfo->szDriver[0] = 0;
  const LRESULT result = ICSendMessage(hic, ICM_GETINFO, reinterpret_cast<DWORD_PTR>(picinfo), cb);
  // A driver that names no driver file gets the one the codec list holds for it.
  if (whole && picinfo->szDriver[0] == 0) {
    ICINFO listed;
    ICInfo(picinfo->fccType, picinfo->fccHandler, &listed);
    std::memcpy(picinfo->szDriver, listed.szDriver, sizeof(listed.szDriver));
    picinfo->szDriver[std::size(picinfo->szDriver) - 1] = 0;
  }
  return result;
}

LRESULT VFWAPI ICSendMessage(HIC hic, UINT msg, DWORD_PTR dw1, DWORD_PTR dw2) {
  OpenCodec codec;
  if (!FindOpen(hic, &codec)) return ICERR_BADHANDLE;
  return codec.proc(codec.id, nullptr, msg, static_cast<LPARAM>(dw1), static_cast<LPARAM>(dw2));
}

DWORD VFWAPIV ICCompress(HIC hic, DWORD dwFlags, LPBITMAPINFOHEADER lpbiOutput, LPVOID lpData,
                         LPBITMAPINFOHEADER lpbiInput, LPVOID lpBits, LPDWORD lpckid, LPDWORD lpdwFlags,
                         LONG lFrameNum, DWORD dwFrameSize, DWORD dwQuality, LPBITMAPINFOHEADER lpbiPrev,
                         LPVOID lpPrev) {
  ICCOMPRESS message = {dwFlags,   lpbiOutput,  lpData,    lpbiInput, lpBits,   lpckid, lpdwFlags,
                        lFrameNum, dwFrameSize, dwQuality, lpbiPrev,  lpPrev};
  return static_cast<DWORD>(ICSendMessage(hic, ICM_COMPRESS, reinterpret_cast<DWORD_PTR>(&message), sizeof(message)));
}

DWORD VFWAPIV ICDecompress(HIC hic, DWORD dwFlags, LPBITMAPINFOHEADER lpbiFormat, LPVOID lpData,
                           LPBITMAPINFOHEADER lpbi, LPVOID lpBits) {
  ICDECOMPRESS message = {dwFlags, lpbiFormat, lpData, lpbi, lpBits, 0};
  return static_cast<DWORD>(
      ICSendMessage(hic, ICM_DECOMPRESS, reinterpret_cast<DWORD_PTR>(&message), sizeof(message)));
}

LRESULT VFWAPI ICClose(HIC hic) {
  OpenCodec codec;
  if (!FindOpen(hic, &codec)) return ICERR_BADHANDLE;
  codec.proc(codec.id, nullptr, DRV_CLOSE, 0, 0);
  codec.proc(codec.id, nullptr, DRV_DISABLE, 0, 0);
  codec.proc(codec.id, nullptr, DRV_FREE, 0, 0);
  Manager& m = TheManager();
  std::lock_guard<std::mutex> guard(m.lock);
  m.open.erase(reinterpret_cast<uintptr_t>(hic));
  return ICERR_OK;
}

}  // extern "C"
