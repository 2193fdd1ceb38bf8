// An audio tag body: the sound header byte, then the encoded sound.
#pragma once

#include "format/CFLV_MediaData.h"

class CFLV_AudioData : public CFLV_MediaData {
 public:
  telo::UniqueBstr GetName() const override;
  std::unique_ptr<CFlashObject> Clone() const override;

  // 5500, 11025, 22050 and 44100 Hz select rate codes 0 to 3; other rates change nothing.
  void SetSampleRate(int32_t hz);

  int32_t SoundFormat = 2;  // 4 bits; 2 is MP3
  int32_t SoundRate = 3;    // 2 bits: 5.5, 11, 22, 44 kHz
  int32_t SoundSize = 1;    // 0 8-bit, 1 16-bit samples
  int32_t SoundType = 1;    // 0 mono, 1 stereo

 protected:
  void SetHeaderByte(uint8_t value) override;
  uint8_t HeaderByte() const override;
};
