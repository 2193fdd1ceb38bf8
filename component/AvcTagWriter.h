// The tags of H.264 video as an encoder gives its frames: the sequence header (the decoder
// configuration record) before the first frame, then each coded frame with its composition
// time, and an end-of-sequence tag last. Tag timestamps are decode times moved by the
// encoder's decode delay, so that none is negative and none goes back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "TeloMedia.h"
#include "format/CFlashOutputStream.h"
#include "platform/Resources.h"

namespace telo::component {

class AvcTagWriter {
 public:
  // `delay`: ms by which decode times may precede presentation times.
  AvcTagWriter(CFlashOutputStream& stream, double delay) noexcept : m_stream(stream), m_delay(delay) {}

  // Called before each tag with its time (infinity before the last); false stops the write.
  void BeforeEachTag(std::function<bool(double)> call) { m_beforeTag = std::move(call); }

  // Every tag moves on by `ms` more, before the first is written.
  void MoveOn(double ms) noexcept { m_delay += ms; }

  // Raises VideoFormatUnsupported when the encoder gives no configuration.
  void TakeConfiguration(IEncoderInfo& encoder);
  // One coded frame (length-prefixed NAL units) as the encoder gave it; false when a tag
  // could not be written.
  bool Write(ICompressedVideoFrame& frame);
  // The end-of-sequence tag, after the last frame; nothing when no frame was written.
  bool Finish();

 private:
  bool WriteTag(uint8_t frameType, uint8_t packetType, int32_t composition, const BYTE* data, size_t size,
                double time);

  CFlashOutputStream& m_stream;
  double m_delay;
  std::vector<uint8_t> m_configuration;
  bool m_headerWritten = false;
  double m_lastTime = 0.0;  // ms: the timestamp of the last tag written
  std::function<bool(double)> m_beforeTag;
};

}  // namespace telo::component
