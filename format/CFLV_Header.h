// The 9-byte FLV file header.
#pragma once

#include <array>

#include "format/CFlashObject.h"

class CFLV_Header : public CFlashObject {
 public:
  static constexpr int32_t kSize = 9;

  telo::UniqueBstr GetName() const override;
  std::unique_ptr<CFlashObject> Clone() const override;
  int32_t GetSize(CFlashOutputStream* stream) const override;
  // Writes Flags recomputed from HasAudio and HasVideo.
  bool Write(CFlashOutputStream& stream) override;
  // Accepts any signature, version and data offset; stops after the ninth byte.
  bool Read(CFlashInputStream& stream) override;

  std::array<uint8_t, 3> Signature{{'F', 'L', 'V'}};
  uint8_t Version = 1;
  uint8_t Flags = 0;
  uint32_t DataOffset = kSize;
  int32_t HasVideo = 0;  // as read: 1 or 0
  int32_t HasAudio = 0;  // as read: 4 or 0
};
