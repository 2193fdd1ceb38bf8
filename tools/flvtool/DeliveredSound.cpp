/*
 * Splits a delivered sound buffer in two: a copied wave format header and a pointer to the PCM
 * bytes after it, which holds good only while the object's buffer does.
 */
#include "tools/flvtool/DeliveredSound.h"

#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/MediaBuffer.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {

DeliveredSound DeliveredSound::Of(IMediaData* sound) {
  constexpr size_t kWaveFormatBytes = 18;
  const MediaBuffer buffer = MediaBuffer::Of(sound);
  if (buffer.size < kWaveFormatBytes) throw ToolError(ExitCode::kComponent, "a sound object has no wave format header");
  const size_t extra = buffer.data[16] | buffer.data[17] << 8;
  // The size check above keeps this subtraction from wrapping. With 22 and 0 in bytes 16 and 17
  // the header takes 40 bytes, so a 4136-byte buffer leaves 4096 of PCM.
  if (extra > buffer.size - kWaveFormatBytes)
    throw ToolError(ExitCode::kComponent, "a sound object's wave format header runs past its data");
  DeliveredSound out;
  const size_t headerBytes = kWaveFormatBytes + extra;
  out.format.assign(buffer.data, buffer.data + headerBytes);
  out.pcm = buffer.data + headerBytes;
  out.pcmBytes = buffer.size - headerBytes;
  CheckComCall(sound->get_TimeStamp(&out.timeMs), "IMediaData::get_TimeStamp");
  CheckComCall(sound->get_Duration(&out.durationMs), "IMediaData::get_Duration");
  return out;
}

}  // namespace telo::flvtool
