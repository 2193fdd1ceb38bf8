/*
 * Wraps raw pictures and sound samples in the media library's COM objects. Both builders create
 * their object with Create, let Fill allocate its buffer and copy the bytes in, then set the
 * describing properties and return the object as IMediaData. The HRESULT of every COM call on the
 * way goes through CheckComCall.
 */
#include "tools/flvtool/MediaObjects.h"

#include <climits>
#include <cstring>

#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/MediaBuffer.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

constexpr size_t kWaveFormatBytes = 18;

// Writes the low byte first whatever the host's byte order: 44100 (0xAC44) in four bytes becomes
// 44 AC 00 00.
void PutLittle(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Allocates size bytes and copies data in.
void Fill(IMediaData* object, const uint8_t* header, size_t headerBytes, const void* data, size_t bytes) {
  // Compared by subtraction, because headerBytes + bytes could wrap around before the test.
  if (bytes > static_cast<size_t>(LONG_MAX) - headerBytes)
    throw ToolError(ExitCode::kFile, "a picture or sound block is too large");
  CheckComCall(object->AllocateBuffer(static_cast<LONG>(headerBytes + bytes)), "IMediaData::AllocateBuffer");
  const MediaBuffer buffer = MediaBuffer::Of(object);
  // The copies below rely on the buffer having exactly this size.
  if (buffer.size != headerBytes + bytes) throw ToolError(ExitCode::kComponent, "AllocateBuffer set another data size");
  uint8_t* target = const_cast<uint8_t*>(buffer.data);
  // Picture passes a null header, and memcpy must not get a null pointer even for zero bytes.
  if (headerBytes) std::memcpy(target, header, headerBytes);
  if (bytes) std::memcpy(target + headerBytes, data, bytes);
}

}  // namespace

ComPtr<IMediaData> MediaObjects::Picture(const I420Picture& picture, double timeMs, double durationMs) {
  auto frame = Create<IUncompressedVideoFrame>(CLSID_UncompressedVideoFrame, "UncompressedVideoFrame");
  Fill(frame.get(), nullptr, 0, picture.Bytes().data(), picture.Bytes().size());
  for (int plane = 0; plane < 3; ++plane) CheckComCall(frame->SetStride(plane, picture.Stride(plane)), "SetStride");
  CheckComCall(frame->put_ColorSpace(ColorSpace_I420), "put_ColorSpace");
  CheckComCall(frame->put_Width(picture.Width()), "put_Width");
  CheckComCall(frame->put_Height(picture.Height()), "put_Height");
  CheckComCall(frame->put_TimeStamp(timeMs), "put_TimeStamp");
  CheckComCall(frame->put_Duration(durationMs), "put_Duration");
  ComPtr<IMediaData> data;
  CheckComCall(frame.QueryTo(data), "IMediaData");
  return data;
}

ComPtr<IMediaData> MediaObjects::Sound(const int16_t* samples, size_t count, int sampleRate, int channels,
                                       double timeMs) {
  auto sound = Create<IAudioData>(CLSID_AudioData, "AudioData");
  uint8_t header[kWaveFormatBytes] = {};
  // Bytes for one sample of every channel: 4 for stereo, which at 44100 Hz gives 176400 bytes per
  // second below.
  const auto blockAlign = static_cast<uint32_t>(2 * channels);
  PutLittle(header, 1, 2);  // WAVE_FORMAT_PCM
  PutLittle(header + 2, static_cast<uint32_t>(channels), 2);
  PutLittle(header + 4, static_cast<uint32_t>(sampleRate), 4);
  PutLittle(header + 8, blockAlign * static_cast<uint32_t>(sampleRate), 4);
  PutLittle(header + 12, blockAlign, 2);
  PutLittle(header + 14, 16, 2);
  // Bytes 16 and 17, the cbSize field, keep their zero from the initializer, as PCM has no extra
  // format data.
  Fill(sound.get(), header, sizeof(header), samples, count * sizeof(int16_t));
  CheckComCall(sound->put_TimeStamp(timeMs), "put_TimeStamp");
  // count covers all channels together, so 88200 stereo samples at 44100 Hz last 1000 ms. Neither
  // channels nor sampleRate may be zero here.
  const double durationMs = static_cast<double>(count / static_cast<size_t>(channels)) * 1000.0 / sampleRate;
  CheckComCall(sound->put_Duration(durationMs), "put_Duration");
  ComPtr<IMediaData> data;
  CheckComCall(sound.QueryTo(data), "IMediaData");
  return data;
}

}  // namespace telo::flvtool
