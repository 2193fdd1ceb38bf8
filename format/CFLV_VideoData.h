// A video tag body: the frame header byte, then the compressed frame.
#pragma once

#include "format/CFLV_MediaData.h"

class CFLV_VideoData : public CFLV_MediaData {
 public:
  telo::UniqueBstr GetName() const override;
  std::unique_ptr<CFlashObject> Clone() const override;

  int32_t FrameType = 1;  // 1 key, 2 inter, 3 disposable inter frame
  int32_t CodecId = 2;    // 4 bits; 2 H.263, 4 VP6

 protected:
  // Values outside the known frame types and codecs keep the current field.
  void SetHeaderByte(uint8_t value) override;
  uint8_t HeaderByte() const override;
};
