/*
 * Splits a video tag's header byte into frame type and codec, and joins them again.
 */
#include "format/CFLV_VideoData.h"

telo::UniqueBstr CFLV_VideoData::GetName() const { return telo::UniqueBstr::Copy(OLESTR("Video Data")); }

std::unique_ptr<CFlashObject> CFLV_VideoData::Clone() const { return std::make_unique<CFLV_VideoData>(*this); }

void CFLV_VideoData::SetHeaderByte(uint8_t value) {
  // Each half is checked separately: 0x24 sets frame type 2 and codec 4, while 0x54 sets only the
  // codec.
  const int32_t frameType = value >> 4;
  const int32_t codecId = value & 0x0F;
  if (frameType >= 1 && frameType <= 3) FrameType = frameType;
  if (codecId >= 2 && codecId <= 7) CodecId = codecId;
}

uint8_t CFLV_VideoData::HeaderByte() const {
  return static_cast<uint8_t>(static_cast<uint32_t>(FrameType) << 4 | static_cast<uint32_t>(CodecId));
}
