/*
 * Decodes AAC payloads with a Media Foundation transform and gives out 16-bit PCM. The constructor
 * sets the input type, negotiates the output type and then moves the transform into m_pump,
 * together with a callback that negotiates again. Decode pushes one sample for each payload and
 * pulls what is ready, and Append converts it in the format m_float records. Negotiate alone sets
 * that flag and the output rate and channels.
 */
#include "medialib/windows/MfAacDecoder.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "format/AacConfiguration.h"
#include "medialib/windows/MfPlatform.h"
#include "medialib/windows/MfSamples.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

// HEAACWAVEINFO's fields after the WAVEFORMATEX: payload type 0 (raw), the rest 0.
constexpr size_t kHeAacInfoBytes = 12;

ComPtr<IMFMediaType> InputType(const AudioDecoderSettings& settings, const flv::AacConfiguration& aac) {
  ComPtr<IMFMediaType> type;
  ThrowIfFailed(MFCreateMediaType(type.put()));
  ThrowIfFailed(type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio));
  ThrowIfFailed(type->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_AAC));
  // The configuration's channel count goes first, then the settings', then 2 below when neither
  // tells one.
  const LONG channels = aac.channels > 0 ? aac.channels : settings.channels;
  ThrowIfFailed(type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, static_cast<UINT32>(aac.sampleRate)));
  ThrowIfFailed(type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, static_cast<UINT32>(channels > 0 ? channels : 2)));
  ThrowIfFailed(type->SetUINT32(MF_MT_AAC_PAYLOAD_TYPE, 0));
  std::vector<uint8_t> info(kHeAacInfoBytes, 0);
  // The configuration must follow the 12 fixed bytes directly: one of 2 bytes makes a blob of 14.
  info.insert(info.end(), settings.configuration.begin(), settings.configuration.end());
  ThrowIfFailed(type->SetBlob(MF_MT_USER_DATA, info.data(), static_cast<UINT32>(info.size())));
  return type;
}

// 0.5 becomes 16384 and -1.0 becomes -32768; 1.0 would be 32768, one past the range, and is
// clipped to 32767.
int16_t Rounded(float sample) noexcept {
  const long value = std::lrintf(sample * 32768.0f);
  return static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

}  // namespace

MfAacDecoder::MfAacDecoder(const AudioDecoderSettings& settings) {
  if (settings.configuration.empty()) ThrowHResult(MediaError_NotConfigured);
  flv::AacConfiguration aac;
  if (!flv::ParseAacConfiguration(settings.configuration.data(), settings.configuration.size(), aac))
    ThrowHResult(E_INVALIDARG);
  ComPtr<IMFTransform> transform =
      MfPlatform::Make(MFT_CATEGORY_AUDIO_DECODER, MFMediaType_Audio, MFAudioFormat_AAC, GUID_NULL);
  // The input type goes first, as the output types the decoder offers depend on it.
  ThrowIfFailed(transform->SetInputType(0, InputType(settings, aac).get(), 0));
  Negotiate(transform.get());
  m_pump.emplace(std::move(transform), [this](IMFTransform* t) { Negotiate(t); });
  m_pump->Begin();
}

// Float samples where offered, else 16-bit PCM.
void MfAacDecoder::Negotiate(IMFTransform* transform) {
  // The whole list is searched for float before it is gone through again for PCM, so the order in
  // which the transform lists them does not matter.
  for (const bool wantFloat : {true, false}) {
    for (DWORD index = 0;; ++index) {
      ComPtr<IMFMediaType> type;
      if (FAILED(transform->GetOutputAvailableType(0, index, type.put()))) break;
      GUID subtype{};
      UINT32 bits = 0, rate = 0, channels = 0;
      // These results go unchecked because a missing attribute leaves the zero set above, and such
      // a type is passed over below.
      type->GetGUID(MF_MT_SUBTYPE, &subtype);
      type->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &bits);
      type->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &rate);
      type->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels);
      const bool fits = wantFloat ? subtype == MFAudioFormat_Float && bits == 32
                                  : subtype == MFAudioFormat_PCM && bits == 16;
      // Zero is refused because Decode divides by both values; the upper limit on rate lets it fit
      // a LONG.
      if (!fits || rate == 0 || channels == 0 || rate > 0x7FFFFFFF || channels > 0xFFFF) continue;
      ThrowIfFailed(transform->SetOutputType(0, type.get(), 0));
      // Set only once the transform has accepted the type, so Append never reads samples by a
      // refused one.
      m_float = wantFloat;
      m_sampleRate = static_cast<LONG>(rate);
      m_channels = static_cast<LONG>(channels);
      return;
    }
  }
  ThrowHResult(MF_E_INVALIDMEDIATYPE);
}

HRESULT MfAacDecoder::Decode(const uint8_t* data, size_t size, PcmChunk* pcm) {
  if (!pcm) return E_POINTER;
  if (size > 0 && !data) return E_INVALIDARG;
  try {
    pcm->bytes.clear();
    if (size > 0) {
      const ComPtr<IMFSample> sample = NewSample(data, size, m_time);
      const auto take = [&](IMFSample* out) { Append(out, pcm); };
      m_pump->Push(sample.get(), take);
      m_pump->Pull(take);
    }
    // Read after the pump has run, since a new negotiation may have changed them.
    pcm->sampleRate = m_sampleRate;
    pcm->channels = m_channels;
    pcm->bitsPerSample = 16;
    const size_t frames = pcm->bytes.size() / (2 * static_cast<size_t>(m_channels));
    // Multiplied before dividing to keep the fraction: 1024 frames at 44100 Hz advance the time by
    // 232199 units. A payload that gives no output leaves it where it is.
    m_time += static_cast<LONGLONG>(frames) * 10000000 / m_sampleRate;
    m_rate.Add(size, frames);
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

void MfAacDecoder::Append(IMFSample* sample, PcmChunk* pcm) const {
  const LockedSample bytes(sample);
  if (!m_float) {
    // Halving and doubling drops an odd last byte, so that only whole samples are added.
    pcm->bytes.insert(pcm->bytes.end(), bytes.Data(), bytes.Data() + bytes.Size() / 2 * 2);
    return;
  }
  const size_t count = bytes.Size() / sizeof(float);
  const size_t start = pcm->bytes.size();
  // Grows the chunk behind what earlier samples left there, as one payload may yield several; four
  // bytes of float become two of PCM.
  pcm->bytes.resize(start + count * 2);
  for (size_t i = 0; i < count; ++i) {
    float value = 0.0f;
    std::memcpy(&value, bytes.Data() + i * sizeof(float), sizeof(float));
    const int16_t rounded = Rounded(value);
    std::memcpy(pcm->bytes.data() + start + i * 2, &rounded, 2);
  }
}

}  // namespace telo::medialib
