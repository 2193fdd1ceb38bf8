// The Video for Windows codec manager: function drivers installed for this process,
// opened, queried and driven through their driver function, as msvfw32 does it.
#pragma once

#include "WinTypes.h"

// Declares the binary contract between programs, the codec manager and driver functions: message
// numbers, result codes and the structures passed by address. A program installs a driver function
// under a type and handler FourCC, opens it by ICOpen or ICLocate, and sends messages through the
// returned handle until ICClose. Messages travel as two pointer-sized integers, so a structure
// goes as its address, often with its size beside it. Values and field order must match what
// drivers were built against.
typedef LONG_PTR LRESULT;
typedef LONG_PTR LPARAM;
typedef UINT_PTR WPARAM;

// Left incomplete on purpose of type checking: a HIC is a number from the manager's counter,
// looked up in its table, and must not be dereferenced.
struct HIC__;
typedef HIC__* HIC;
struct HDRVR__;
typedef HDRVR__* HDRVR;
// The id is 0 until DRV_OPEN has returned one, and also when ICInfo asks an unopened driver about
// itself. The manager passes a null driver handle throughout.
typedef LRESULT(CALLBACK* DRIVERPROC)(DWORD_PTR id, HDRVR driver, UINT msg, LPARAM lParam1, LPARAM lParam2);

#define VFWAPI WINAPI
#define VFWAPIV WINAPIV

// The first character lands in the lowest byte, so 'v', 'i', 'd', 'c' gives 0x63646976. The BYTE
// casts keep a negative char from spreading sign bits over the other characters.
#define mmioFOURCC(c0, c1, c2, c3) \
  ((DWORD)(BYTE)(c0) | ((DWORD)(BYTE)(c1) << 8) | ((DWORD)(BYTE)(c2) << 16) | ((DWORD)(BYTE)(c3) << 24))
#define ICTYPE_VIDEO mmioFOURCC('v', 'i', 'd', 'c')
#define ICTYPE_AUDIO mmioFOURCC('a', 'u', 'd', 'c')
#define BI_RGB 0L

#define ICVERSION 0x0104
// The form ICInstall accepts: lParam is then the driver function's address. The other two make it
// return FALSE.
#define ICINSTALL_FUNCTION 0x0001
#define ICINSTALL_DRIVER 0x0002
#define ICINSTALL_HDRV 0x0004

// ICLocate turns the mode into the query message it tries codecs with; the fast modes share the
// query of their plain ones. ICMODE_QUERY has no such message, so ICLocate returns null for it.
#define ICMODE_COMPRESS 1
#define ICMODE_DECOMPRESS 2
#define ICMODE_FASTDECOMPRESS 3
#define ICMODE_QUERY 4
#define ICMODE_FASTCOMPRESS 5
#define ICMODE_DRAW 8

// Opening sends LOAD, ENABLE, OPEN; closing sends CLOSE, DISABLE, FREE. LOAD must answer DRV_OK
// and OPEN a nonzero id, or the open fails.
#define DRV_LOAD 0x0001
#define DRV_ENABLE 0x0002
#define DRV_OPEN 0x0003
#define DRV_CLOSE 0x0004
#define DRV_DISABLE 0x0005
#define DRV_FREE 0x0006
#define DRV_CONFIGURE 0x0007
#define DRV_QUERYCONFIGURE 0x0008
#define DRV_INSTALL 0x0009
#define DRV_REMOVE 0x000A
#define DRV_USER 0x4000
#define DRV_CANCEL 0x0000
#define DRV_OK 0x0001
#define DRVCNF_OK 0x0001

// Codec messages sit above the driver ones: ICM_COMPRESS is 0x4008 and ICM_GETINFO is 0x5002.
#define ICM_USER (DRV_USER + 0x0000)
#define ICM_RESERVED_LOW (DRV_USER + 0x1000)
#define ICM_RESERVED ICM_RESERVED_LOW
#define ICM_GETSTATE (ICM_RESERVED + 0)
#define ICM_SETSTATE (ICM_RESERVED + 1)
#define ICM_GETINFO (ICM_RESERVED + 2)
#define ICM_CONFIGURE (ICM_RESERVED + 10)
#define ICM_ABOUT (ICM_RESERVED + 11)
#define ICM_GETDEFAULTQUALITY (ICM_RESERVED + 30)
#define ICM_GETQUALITY (ICM_RESERVED + 31)
#define ICM_SETQUALITY (ICM_RESERVED + 32)
#define ICM_COMPRESS_GET_FORMAT (ICM_USER + 4)
#define ICM_COMPRESS_GET_SIZE (ICM_USER + 5)
#define ICM_COMPRESS_QUERY (ICM_USER + 6)
#define ICM_COMPRESS_BEGIN (ICM_USER + 7)
#define ICM_COMPRESS (ICM_USER + 8)
#define ICM_COMPRESS_END (ICM_USER + 9)
#define ICM_DECOMPRESS_GET_FORMAT (ICM_USER + 10)
#define ICM_DECOMPRESS_QUERY (ICM_USER + 11)
#define ICM_DECOMPRESS_BEGIN (ICM_USER + 12)
#define ICM_DECOMPRESS (ICM_USER + 13)
#define ICM_DECOMPRESS_END (ICM_USER + 14)
#define ICM_DRAW_QUERY (ICM_USER + 49)
#define ICM_COMPRESS_FRAMES_INFO (ICM_USER + 70)

// ICLocate takes a codec only on exactly this answer to its query; positive codes count as refusal
// there too.
#define ICERR_OK 0L
#define ICERR_DONTDRAW 1L
#define ICERR_NEWPALETTE 2L
#define ICERR_GOTOKEYFRAME 3L
#define ICERR_STOPDRAWING 4L
#define ICERR_UNSUPPORTED (-1L)
#define ICERR_BADFORMAT (-2L)
#define ICERR_MEMORY (-3L)
#define ICERR_INTERNAL (-4L)
#define ICERR_BADFLAGS (-5L)
#define ICERR_BADPARAM (-6L)
#define ICERR_BADSIZE (-7L)
#define ICERR_BADHANDLE (-8L)
#define ICERR_CANTUPDATE (-9L)
#define ICERR_ABORT (-10L)
#define ICERR_ERROR (-100L)
#define ICERR_BADBITDEPTH (-200L)
#define ICERR_BADIMAGESIZE (-201L)
#define ICERR_CUSTOM (-400L)
// Positive, unlike the ICERR errors, so a test for negative results misses it. ICGetInfo returns
// it for a null structure.
#define MMSYSERR_INVALPARAM 11

#define VIDCF_QUALITY 0x0001
#define VIDCF_CRUNCH 0x0002
#define VIDCF_TEMPORAL 0x0004
#define VIDCF_COMPRESSFRAMES 0x0008
#define VIDCF_DRAW 0x0010
#define VIDCF_FASTTEMPORALC 0x0020
#define VIDCF_FASTTEMPORALD 0x0080

#define ICCOMPRESS_KEYFRAME 0x00000001L
#define ICDECOMPRESS_HURRYUP 0x80000000L
#define ICDECOMPRESS_UPDATE 0x40000000L
#define ICDECOMPRESS_PREROLL 0x20000000L
#define ICDECOMPRESS_NULLFRAME 0x10000000L
#define ICDECOMPRESS_NOTKEYFRAME 0x08000000L
#define AVIIF_KEYFRAME 0x00000010L

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
typedef BITMAPINFOHEADER* PBITMAPINFOHEADER;

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

// The array stands for a colour table of variable length; sizeof counts one entry, so a longer
// table needs its own allocation size.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

// The Windows field layout; WCHAR is 16 bits here too, so the size is Win32's.
struct ICINFO {
  // ICInfo sets this before asking, and accepts a driver only if it returns the full structure
  // size.
  DWORD dwSize;
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwFlags;
  DWORD dwVersion;
  DWORD dwVersionICM;
  WCHAR szName[16];
  WCHAR szDescription[128];
  // ICGetInfo empties this before asking the driver, and fills it from the codec list if it is
  // still empty afterwards.
  WCHAR szDriver[128];
};
// Six 4-byte fields and 16 + 128 + 128 characters of 2 bytes: 24 + 544 = 568. A 4-byte WCHAR would
// break it.
static_assert(sizeof(ICINFO) == 568, "ICINFO has its Win32 size");

// Passed as the second parameter of DRV_OPEN, with the open mode in dwFlags. It lives on the
// manager's stack, so a driver must copy what it wants to keep.
struct ICOPEN {
  DWORD dwSize;
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwVersion;
  DWORD dwFlags;
  LRESULT dwError;
  LPVOID pV1Reserved;
  LPVOID pV2Reserved;
  DWORD dnDevNode;
};

// ICCompress fills this by position, so reordering fields would silently swap values of the same
// type. It is valid only during the message.
struct ICCOMPRESS {
  DWORD dwFlags;
  LPBITMAPINFOHEADER lpbiOutput;
  LPVOID lpOutput;
  LPBITMAPINFOHEADER lpbiInput;
  LPVOID lpInput;
  LPDWORD lpckid;
  LPDWORD lpdwFlags;
  LONG lFrameNum;
  DWORD dwFrameSize;
  DWORD dwQuality;
  LPBITMAPINFOHEADER lpbiPrev;
  LPVOID lpPrev;
};

// Input comes before output here, the reverse of ICCOMPRESS. ICDecompress fills it by position
// too, with ckid 0.
struct ICDECOMPRESS {
  DWORD dwFlags;
  LPBITMAPINFOHEADER lpbiInput;
  LPVOID lpInput;
  LPBITMAPINFOHEADER lpbiOutput;
  LPVOID lpOutput;
  DWORD ckid;
};

struct ICCOMPRESSFRAMES {
  DWORD dwFlags;
  LPBITMAPINFOHEADER lpbiOutput;
  LPARAM lOutput;
  LPBITMAPINFOHEADER lpbiInput;
  LPARAM lInput;
  LONG lStartFrame;
  LONG lFrameCount;
  LONG lQuality;
  LONG lDataRate;
  LONG lKeyRate;
  DWORD dwRate;
  DWORD dwScale;
  DWORD dwOverheadPerFrame;
  DWORD dwReserved2;
  LONG(CALLBACK* GetData)(LPARAM lInput, LONG lFrame, LPVOID lpBits, LONG len);
  LONG(CALLBACK* PutData)(LPARAM lOutput, LONG lFrame, LPVOID lpBits, LONG len);
};

extern "C" {
// Returns FALSE if a driver with the same type and handler, ignoring ASCII case, is already
// installed.
BOOL VFWAPI ICInstall(DWORD fccType, DWORD fccHandler, LPARAM lParam, LPSTR szDesc, UINT wFlags);
// Handles already open keep working, as each holds its own copy of the driver function's address.
BOOL VFWAPI ICRemove(DWORD fccType, DWORD fccHandler, UINT wFlags);
// Counting fccHandler up from 0 until FALSE lists the codecs of a type; type 0 matches all types.
BOOL VFWAPI ICInfo(DWORD fccType, DWORD fccHandler, ICINFO* lpicinfo);
HIC VFWAPI ICOpen(DWORD fccType, DWORD fccHandler, UINT wMode);
// Tries the named handler first, then each listed codec in turn. A 'vids' type that finds nothing
// is tried again as 'vidc'.
HIC VFWAPI ICLocate(DWORD fccType, DWORD fccHandler, LPBITMAPINFOHEADER lpbiIn, LPBITMAPINFOHEADER lpbiOut,
                    WORD wFlags);
LRESULT VFWAPI ICGetInfo(HIC hic, ICINFO* picinfo, DWORD cb);
LRESULT VFWAPI ICSendMessage(HIC hic, UINT msg, DWORD_PTR dw1, DWORD_PTR dw2);
DWORD VFWAPIV ICCompress(HIC hic, DWORD dwFlags, LPBITMAPINFOHEADER lpbiOutput, LPVOID lpData,
                         LPBITMAPINFOHEADER lpbiInput, LPVOID lpBits, LPDWORD lpckid, LPDWORD lpdwFlags,
                         LONG lFrameNum, DWORD dwFrameSize, DWORD dwQuality, LPBITMAPINFOHEADER lpbiPrev,
                         LPVOID lpPrev);
DWORD VFWAPIV ICDecompress(HIC hic, DWORD dwFlags, LPBITMAPINFOHEADER lpbiFormat, LPVOID lpData,
                           LPBITMAPINFOHEADER lpbi, LPVOID lpBits);
// The handle stays valid while the closing messages run and is dropped afterwards; closing it
// again returns ICERR_BADHANDLE.
LRESULT VFWAPI ICClose(HIC hic);
}
