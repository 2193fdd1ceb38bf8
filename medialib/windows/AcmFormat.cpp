/*
 * Builds the header bytes an ACM driver is opened with, a WAVEFORMATEX followed directly by the
 * coding's extension, and keeps beside them the block sizes from which PcmBytesFor sizes the
 * output buffer. Mp3 and FromSettings check their values, fill the basic fields and let the
 * private constructor pack the bytes, then set the block sizes. Typical goes through the same two
 * with fixed values. Values a coding cannot have leave as exceptions.
 */
#include "medialib/windows/AcmFormat.h"

#include <algorithm>
#include <cstring>

#include "platform/HResult.h"

namespace telo::medialib {
namespace {

// The fewest bytes an MP3 frame has (8 kbit/s at 48 kHz would be 24), and the most PCM one
// gives: 1152 samples of two channels.
constexpr size_t kMinMp3FrameBytes = 24;
constexpr size_t kMaxMp3FramePcm = 1152 * 2 * 2;

// Microsoft ADPCM's seven standard predictor pairs, as every encoder writes them.
constexpr int16_t kStandardCoefficients[7][2] = {{256, 0},    {512, -256}, {0, 0},     {192, 64},
                                                 {240, 0},    {460, -208}, {392, -232}};

// Low byte first: F4 03 reads as 1012. The caller makes sure that at + 1 is inside the vector.
uint16_t Read16(const std::vector<uint8_t>& bytes, size_t at) noexcept {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void Append16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Leaves nAvgBytesPerSec and cbSize at 0: the factories set the first, the constructor the second.
WAVEFORMATEX Basic(WORD tag, LONG rate, LONG channels, WORD blockAlign, WORD bits) {
  WAVEFORMATEX format{};
  format.wFormatTag = tag;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.nBlockAlign = blockAlign;
  format.wBitsPerSample = bits;
  return format;
}

// Must run before the divisions by rate in Mp3 and by channels in SamplesPerBlock, which it keeps
// from meeting zero.
void CheckStream(LONG rate, LONG channels) {
  if (rate <= 0 || rate > 384000 || channels < 1 || channels > 2) ThrowHResult(E_INVALIDARG);
}

// Samples a channel an ADPCM block holds: Microsoft's from its extension, IMA's from its
// extension or, without one, from the block size (4 header bytes, then two samples a byte).
uint16_t SamplesPerBlock(AcmCoding coding, const AudioDecoderSettings& settings) {
  const std::vector<uint8_t>& extension = settings.configuration;
  if (extension.size() >= 2) return Read16(extension, 0);
  if (coding == AcmCoding::MsAdpcm) ThrowHResult(E_INVALIDARG);
  // The 1 added is the sample each channel's header carries itself. A mono block of 512 gives (512
  // - 4) * 2 + 1 = 1017, as does a stereo block of 1024.
  return static_cast<uint16_t>((settings.blockAlign - 4 * settings.channels) * 2 / settings.channels + 1);
}

}  // namespace

AcmFormat::AcmFormat(const WAVEFORMATEX& basic, const std::vector<uint8_t>& extension)
    : m_rate(static_cast<LONG>(basic.nSamplesPerSec)), m_channels(basic.nChannels) {
  // cbSize is 16 bits wide and could not tell a longer extension.
  if (extension.size() > 0xFFFF) ThrowHResult(E_INVALIDARG);
  WAVEFORMATEX header = basic;
  header.cbSize = static_cast<WORD>(extension.size());
  m_bytes.resize(sizeof(WAVEFORMATEX));
  std::memcpy(m_bytes.data(), &header, sizeof(header));
  m_bytes.insert(m_bytes.end(), extension.begin(), extension.end());
}

AcmFormat AcmFormat::Mp3(LONG rate, LONG channels, LONG bytesPerSecond) {
  CheckStream(rate, channels);
  WAVEFORMATEX basic = Basic(WAVE_FORMAT_MPEGLAYER3, rate, channels, 1, 0);
  basic.nAvgBytesPerSec = static_cast<DWORD>(bytesPerSecond > 0 ? bytesPerSecond : 16000);
  // MPEGLAYER3WAVEFORMAT's fields after the WAVEFORMATEX.
  std::vector<uint8_t> extension;
  Append16(extension, MPEGLAYER3_ID_MPEG);
  Append16(extension, MPEGLAYER3_FLAG_PADDING_ISO & 0xFFFF);
  Append16(extension, MPEGLAYER3_FLAG_PADDING_ISO >> 16);
  // At 16000 bytes a second and 44100 Hz this is 18432000 / 44100, cut to 417. The clamp below
  // fits the result to its 16-bit field and keeps it from being 0.
  const LONG frameBytes = 144 * static_cast<LONG>(basic.nAvgBytesPerSec) * 8 / rate;
  Append16(extension, static_cast<uint16_t>(std::clamp<LONG>(frameBytes, 1, 0xFFFF)));
  Append16(extension, 1);  // nFramesPerBlock
  Append16(extension, 0);  // nCodecDelay
  AcmFormat format(basic, extension);
  // The smallest frame paired with the largest output makes PcmBytesFor err on the large side.
  format.m_blockBytes = kMinMp3FrameBytes;
  format.m_blockPcmBytes = kMaxMp3FramePcm;
  return format;
}

AcmFormat AcmFormat::FromSettings(AcmCoding coding, const AudioDecoderSettings& settings) {
  const LONG rate = settings.sampleRate;
  const LONG channels = settings.channels;
  CheckStream(rate, channels);
  if (coding == AcmCoding::ALaw || coding == AcmCoding::MuLaw) {
    WAVEFORMATEX basic = Basic(coding == AcmCoding::ALaw ? WAVE_FORMAT_ALAW : WAVE_FORMAT_MULAW, rate, channels,
                               static_cast<WORD>(channels), 8);
    basic.nAvgBytesPerSec = static_cast<DWORD>(rate * channels);
    AcmFormat format(basic, {});
    // G.711 has one byte a sample, so a block is one sample of each channel and doubles in size as
    // PCM.
    format.m_blockBytes = static_cast<size_t>(channels);
    format.m_blockPcmBytes = static_cast<size_t>(channels) * 2;
    return format;
  }
  // An ADPCM block: a header of 7 (Microsoft) or 4 (IMA) bytes a channel, then samples.
  const LONG headerBytes = coding == AcmCoding::MsAdpcm ? 7 : 4;
  // Mp3 has its own factory. A block must hold more than its headers, so stereo Microsoft ADPCM
  // needs over 14 bytes, and must fit the 16-bit nBlockAlign.
  if (coding == AcmCoding::Mp3 || settings.blockAlign <= headerBytes * channels || settings.blockAlign > 0xFFFF)
    ThrowHResult(E_INVALIDARG);
  const uint16_t samples = SamplesPerBlock(coding, settings);
  if (samples < 2) ThrowHResult(E_INVALIDARG);
  WAVEFORMATEX basic = Basic(coding == AcmCoding::MsAdpcm ? WAVE_FORMAT_ADPCM : WAVE_FORMAT_IMA_ADPCM, rate, channels,
                             static_cast<WORD>(settings.blockAlign), 4);
  // Multiplied in 64 bits, as 384000 * 65535 is past 32. For 22050 Hz, blocks of 512 and 1012
  // samples the result is 11155.
  basic.nAvgBytesPerSec = static_cast<DWORD>(static_cast<int64_t>(rate) * settings.blockAlign / samples);
  std::vector<uint8_t> extension = settings.configuration;
  // Only IMA gets here without an extension, since SamplesPerBlock has thrown for Microsoft's; the
  // driver is then told the computed count.
  if (extension.empty()) Append16(extension, samples);
  AcmFormat format(basic, extension);
  format.m_blockBytes = static_cast<size_t>(settings.blockAlign);
  format.m_blockPcmBytes = static_cast<size_t>(samples) * static_cast<size_t>(channels) * 2;
  return format;
}

AcmFormat AcmFormat::Typical(AcmCoding coding) {
  AudioDecoderSettings settings{0, 8000, 1, 8};
  switch (coding) {
    case AcmCoding::Mp3: return Mp3(44100, 2, 16000);
    case AcmCoding::ALaw:
    case AcmCoding::MuLaw: return FromSettings(coding, settings);
    case AcmCoding::MsAdpcm: {
      settings.sampleRate = 22050;
      settings.blockAlign = 512;
      // Two samples for each of the 505 bytes after the header, plus two in the header: 1012.
      Append16(settings.configuration, (512 - 7) * 2 + 2);
      Append16(settings.configuration, 7);
      for (const auto& pair : kStandardCoefficients) {
        Append16(settings.configuration, static_cast<uint16_t>(pair[0]));
        Append16(settings.configuration, static_cast<uint16_t>(pair[1]));
      }
      return FromSettings(coding, settings);
    }
    case AcmCoding::ImaAdpcm:
      settings.sampleRate = 22050;
      settings.blockAlign = 512;
      return FromSettings(coding, settings);
  }
  ThrowHResult(E_INVALIDARG);
}

size_t AcmFormat::PcmBytesFor(size_t inputBytes) const noexcept {
  // The two extra blocks make room for a part block the division drops, and keep the buffer from
  // being empty when no input is offered: 0 bytes of MP3 still give 2 * 4608 = 9216.
  return (inputBytes / m_blockBytes + 2) * m_blockPcmBytes;
}

}  // namespace telo::medialib
