/*
 * Turns blocks of PCM into AAC frames behind ADTS headers by driving one encoder transform through
 * a pump. Construction does the checking: it fixes both media types, settles the configuration
 * bytes and starts the pump, throwing if a step fails. Encode then stamps each block with a time
 * taken from the running count m_samples and pushes it in, and whatever comes out goes through
 * Append into the caller's result. Finish lets out the remainder and sets m_finished, after which
 * Encode refuses input.
 */
#include "medialib/windows/MfAacEncoder.h"

#include <cstdlib>
#include <cstring>

#include "format/AacConfiguration.h"
#include "format/AdtsFrames.h"
#include "medialib/windows/MfSamples.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

constexpr UINT32 kBytesPerSecond[] = {12000, 16000, 20000, 24000};
constexpr size_t kHeAacInfoBytes = 12;  // HEAACWAVEINFO's fields before the configuration

ComPtr<IMFMediaType> AudioType(const GUID& subtype, LONG rate, LONG channels) {
  ComPtr<IMFMediaType> type;
  ThrowIfFailed(MFCreateMediaType(type.put()));
  ThrowIfFailed(type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio));
  ThrowIfFailed(type->SetGUID(MF_MT_SUBTYPE, subtype));
  ThrowIfFailed(type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16));
  ThrowIfFailed(type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, static_cast<UINT32>(rate)));
  ThrowIfFailed(type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, static_cast<UINT32>(channels)));
  return type;
}

// 16-bit samples from 8-bit unsigned or 16-bit input.
std::vector<uint8_t> Widened(const uint8_t* pcm, size_t size, LONG bitsPerSample) {
  if (bitsPerSample == 16) return std::vector<uint8_t>(pcm, pcm + size);
  std::vector<uint8_t> wide(size * 2);
  for (size_t i = 0; i < size; ++i) {
    // Centres unsigned samples on zero and scales them up: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    const int16_t sample = static_cast<int16_t>((pcm[i] - 128) * 256);
    std::memcpy(wide.data() + 2 * i, &sample, 2);
  }
  return wide;
}

}  // namespace

// A tie keeps the earlier, lower entry, because the comparison is strict: 112000 lies 16000 from
// both 96000 and 128000 and gives 12000, while 150000 gives 20000. The widening to long long keeps
// the differences signed, where UINT32 arithmetic would wrap.
UINT32 MfAacEncoder::BytesPerSecondFor(LONG bitRate) noexcept {
  UINT32 nearest = kBytesPerSecond[0];
  for (const UINT32 candidate : kBytesPerSecond)
    if (std::llabs(static_cast<long long>(candidate) * 8 - bitRate) <
        std::llabs(static_cast<long long>(nearest) * 8 - bitRate))
      nearest = candidate;
  return nearest;
}

MfAacEncoder::MfAacEncoder(const AudioEncoderSettings& settings, const TransformSource& source)
    : m_sampleRate(settings.sampleRate), m_channels(settings.channels) {
  if (settings.sampleRate <= 0 || settings.sampleRate > 96000 || settings.channels < 1 || settings.channels > 2 ||
      settings.bitRate <= 0)
    ThrowHResult(E_INVALIDARG);
  ComPtr<IMFTransform> transform = source();
  if (!transform) ThrowHResult(MediaError_NoCodec);
  SetTypes(transform.get(), settings);
  // Has to follow SetTypes, since it reads the transform's current output type, and precede the
  // move of the transform into the pump.
  ReadConfiguration(transform.get(), settings);
  // The callback captures this and sets m_outputType again, so the pump must stay with this
  // encoder object.
  m_pump.emplace(std::move(transform), [this](IMFTransform* t) { ThrowIfFailed(t->SetOutputType(0, m_outputType.get(), 0)); });
  m_pump->Begin();
}

void MfAacEncoder::SetTypes(IMFTransform* transform, const AudioEncoderSettings& settings) {
  ComPtr<IMFMediaType> input = AudioType(MFAudioFormat_PCM, settings.sampleRate, settings.channels);
  // Two bytes a channel, whatever Encode is handed, because Widened has made everything 16-bit by
  // then. Stereo at 48000 gives 4 bytes a block and 192000 a second.
  const UINT32 blockAlign = static_cast<UINT32>(settings.channels) * 2;
  ThrowIfFailed(input->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, blockAlign));
  ThrowIfFailed(input->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, blockAlign * static_cast<UINT32>(settings.sampleRate)));
  ThrowIfFailed(transform->SetInputType(0, input.get(), 0));
  ComPtr<IMFMediaType> output = AudioType(MFAudioFormat_AAC, settings.sampleRate, settings.channels);
  ThrowIfFailed(output->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, BytesPerSecondFor(settings.bitRate)));
  ThrowIfFailed(output->SetUINT32(MF_MT_AAC_PAYLOAD_TYPE, 0));
  ThrowIfFailed(transform->SetOutputType(0, output.get(), 0));
  m_outputType = std::move(output);
}

void MfAacEncoder::ReadConfiguration(IMFTransform* transform, const AudioEncoderSettings& settings) {
  ComPtr<IMFMediaType> current;
  UINT32 size = 0;
  // A blob of exactly 12 bytes has nothing after its fixed fields, so it takes the fallback too.
  if (SUCCEEDED(transform->GetOutputCurrentType(0, current.put())) &&
      SUCCEEDED(current->GetBlobSize(MF_MT_USER_DATA, &size)) && size > kHeAacInfoBytes) {
    std::vector<uint8_t> info(size);
    ThrowIfFailed(current->GetBlob(MF_MT_USER_DATA, info.data(), size, nullptr));
    m_configuration.assign(info.begin() + kHeAacInfoBytes, info.end());
  } else {
    m_configuration = flv::MakeAacLcConfiguration(settings.sampleRate, settings.channels);
  }
  // The parsed values are dropped; parsing serves as a check, so that unusable bytes fail at
  // creation and not at the first frame.
  flv::AacConfiguration parsed;
  if (!flv::ParseAacConfiguration(m_configuration.data(), m_configuration.size(), parsed)) ThrowHResult(E_FAIL);
}

HRESULT MfAacEncoder::Encode(const uint8_t* pcm, size_t size, LONG sampleRate, LONG channels, LONG bitsPerSample,
                             EncodedAudio* out) {
  if (!out) return E_POINTER;
  *out = EncodedAudio{};
  if (size > 0 && !pcm) return E_POINTER;
  if (sampleRate != m_sampleRate || channels != m_channels || (bitsPerSample != 8 && bitsPerSample != 16))
    return E_INVALIDARG;
  // Counted in the caller's sample size, before widening: 16-bit stereo has 4-byte blocks, so 6
  // bytes are refused.
  const size_t blockAlign = static_cast<size_t>(channels) * bitsPerSample / 8;
  if (size % blockAlign != 0 || size > 0x1000000) return E_INVALIDARG;
  if (m_finished) return E_UNEXPECTED;
  if (size == 0) return S_OK;
  try {
    const std::vector<uint8_t> samples = Widened(pcm, size, bitsPerSample);
    // Times come from the total count, so rounding does not add up. At 44100, blocks of 1024 start
    // at 0, 232199 and 464399, and the second lasts 232200.
    const LONGLONG time = m_samples * 10000000 / m_sampleRate;
    m_samples += static_cast<int64_t>(size / blockAlign);
    const ComPtr<IMFSample> sample = NewSample(samples.data(), samples.size(), time);
    ThrowIfFailed(sample->SetSampleDuration(m_samples * 10000000 / m_sampleRate - time));
    const auto take = [&](IMFSample* coded) { Append(coded, out); };
    m_pump->Push(sample.get(), take);
    m_pump->Pull(take);
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

HRESULT MfAacEncoder::Finish(EncodedAudio* out) {
  if (!out) return E_POINTER;
  *out = EncodedAudio{};
  if (m_finished) return S_OK;
  try {
    // Set before the stream is ended, so a failed ending is not tried again: the next call returns
    // S_OK with an empty result.
    m_finished = true;
    m_pump->EndStream([&](IMFSample* coded) { Append(coded, out); });
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

// Each output sample is one raw frame.
void MfAacEncoder::Append(IMFSample* sample, EncodedAudio* out) const {
  const LockedSample frame(sample);
  if (frame.Size() == 0) return;
  if (!flv::AppendAdtsFrame(m_configuration, frame.Data(), frame.Size(), out->bytes)) ThrowHResult(E_FAIL);
  // Adds up over the frames of one call; at 48000 each adds about 21.33 ms.
  out->durationMs += kFrameSamples * 1000.0 / m_sampleRate;
}

}  // namespace telo::medialib
