// The media data library's objects as tests and the later class factory make them.
#pragma once

#include "TeloMedia.h"
#include "platform/win.h"

namespace telo::medialib {

// Objects of this library alive in the process.
LONG LiveObjects() noexcept;

// Each makes a new object (never aggregated) and queries it for iid.
HRESULT CreateCompressedVideoFrame(REFIID iid, void** object) noexcept;
HRESULT CreateUncompressedVideoFrame(REFIID iid, void** object) noexcept;
HRESULT CreateAudioData(REFIID iid, void** object) noexcept;
HRESULT CreateVideoFormat(REFIID iid, void** object) noexcept;
HRESULT CreateH263VideoFormat(REFIID iid, void** object) noexcept;
HRESULT CreateCodecVideoFormat(REFIID iid, void** object) noexcept;
HRESULT CreateAudioFormat(REFIID iid, void** object) noexcept;
HRESULT CreateMp3AudioFormat(REFIID iid, void** object) noexcept;

// By class identifier; CLASS_E_CLASSNOTAVAILABLE for a class this library does not make.
HRESULT CreateMediaObject(REFCLSID clsid, REFIID iid, void** object) noexcept;

}  // namespace telo::medialib
