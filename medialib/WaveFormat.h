// The wave format headers at the front of sound buffers: WAVEFORMATEX (18 bytes, plus cbSize
// bytes of extension), the MP3 extension of MPEGLAYER3WAVEFORMAT and the AAC one of
// HEAACWAVEINFO, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/WaveFormatTag.h"

namespace telo::medialib {

// The tags the library's code names (values: media/WaveFormatTag.h).
inline constexpr uint16_t kWaveFormatPcm = static_cast<uint16_t>(WaveFormatTag::Pcm);
inline constexpr uint16_t kWaveFormatAdpcm = static_cast<uint16_t>(WaveFormatTag::Adpcm);
inline constexpr uint16_t kWaveFormatALaw = static_cast<uint16_t>(WaveFormatTag::ALaw);
inline constexpr uint16_t kWaveFormatMuLaw = static_cast<uint16_t>(WaveFormatTag::MuLaw);
inline constexpr uint16_t kWaveFormatMp3 = static_cast<uint16_t>(WaveFormatTag::Mp3);
inline constexpr uint16_t kWaveFormatRawAac = static_cast<uint16_t>(WaveFormatTag::RawAac);
inline constexpr uint16_t kWaveFormatNellymoser = static_cast<uint16_t>(WaveFormatTag::Nellymoser);
inline constexpr uint16_t kWaveFormatSpeex = static_cast<uint16_t>(WaveFormatTag::Speex);
inline constexpr uint16_t kWaveFormatExtensible = static_cast<uint16_t>(WaveFormatTag::Extensible);
inline constexpr size_t kWaveFormatSize = 18;

struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;  // cbSize

  // The header and its extension; 0 when they do not fit in `size` bytes.
  static size_t Read(const uint8_t* data, size_t size, WaveFormat* format);
  // 18 bytes.
  void AppendTo(std::vector<uint8_t>* out) const;
};

// The twelve bytes after an MP3 WAVEFORMATEX (cbSize 12).
struct Mp3WaveExtension {
  uint16_t id = 1;          // MPEGLAYER3_ID_MPEG
  uint32_t flags = 0;       // MPEGLAYER3_FLAG_PADDING_ISO
  uint16_t blockSize = 0;   // bytes of one frame
  uint16_t framesPerBlock = 1;
  uint16_t codecDelay = 0;  // samples; 0: not reported

  static constexpr uint16_t kSize = 12;
  void AppendTo(std::vector<uint8_t>* out) const;
};

inline constexpr uint16_t kWaveFormatHeAac = 0x1610;  // WAVE_FORMAT_MPEG_HEAAC: AAC from encoders

// The twelve bytes after an AAC WAVEFORMATEX (HEAACWAVEINFO), before the
// AudioSpecificConfig: cbSize is 12 + the configuration's length.
struct HeAacWaveExtension {
  uint16_t payloadType = 1;      // 0 raw, 1 ADTS, 2 ADIF, 3 LOAS
  uint16_t profileLevel = 0xFE;  // wAudioProfileLevelIndication; 0xFE: not given
  uint16_t structType = 0;       // 0: HEAACWAVEINFO, no AudioSpecificConfig length field
  uint16_t reserved1 = 0;
  uint32_t reserved2 = 0;

  static constexpr uint16_t kSize = 12;
  void AppendTo(std::vector<uint8_t>* out) const;
};

}  // namespace telo::medialib
