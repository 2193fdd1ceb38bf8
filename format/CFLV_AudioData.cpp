/*
 * Maps the sound fields to and from the one header byte that the base class reads and writes ahead
 * of the payload.
 */
#include "format/CFLV_AudioData.h"

telo::UniqueBstr CFLV_AudioData::GetName() const { return telo::UniqueBstr::Copy(OLESTR("Audio Data")); }

// The base class's copy constructor duplicates the payload, so the clone does not depend on a
// borrowed buffer.
std::unique_ptr<CFlashObject> CFLV_AudioData::Clone() const { return std::make_unique<CFLV_AudioData>(*this); }

void CFLV_AudioData::SetSampleRate(int32_t hz) {
  switch (hz) {
    case 5500: SoundRate = 0; break;
    case 11025: SoundRate = 1; break;
    case 22050: SoundRate = 2; break;
    case 44100: SoundRate = 3; break;
    default: break;
  }
}

void CFLV_AudioData::SetHeaderByte(uint8_t value) {
  // Format takes the top four bits, then rate two, size one and type one: 0x2F is format 2, rate
  // 3, 16-bit, stereo.
  SoundFormat = value >> 4;
  SoundRate = (value >> 2) & 3;
  SoundSize = (value >> 1) & 1;
  SoundType = value & 1;
}

// Unsigned shifts: fields out of their range still give a defined byte.
uint8_t CFLV_AudioData::HeaderByte() const {
  return static_cast<uint8_t>(static_cast<uint32_t>(SoundFormat) << 4 | static_cast<uint32_t>(SoundRate) << 2 |
                              static_cast<uint32_t>(SoundSize) << 1 | static_cast<uint32_t>(SoundType));
}
