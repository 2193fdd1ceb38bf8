/*
 * Decodes MP3 payloads to 16-bit PCM through one ACM stream that lives as long as the decoder. The
 * first non-empty Decode opens it, with the rate and channels of the frame header in place of the
 * settings' where that header is valid. Convert then hands the payload to the driver and collects
 * output until a block comes back part empty. Failures in Open and Convert are thrown and turned
 * into HRESULTs in Decode.
 */
#include "medialib/windows/AcmMp3Decoder.h"

#include <algorithm>

#include "TeloMedia.h"
#include "format/CMP3Parser.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

// The most PCM one MP3 frame gives: 1152 samples of two channels.
constexpr size_t kMaxFramePcm = 1152 * 2 * 2;
constexpr size_t kHeaderBytes = 4;
// The fewest bytes an MP3 frame has (8 kbit/s at 48 kHz would be 24).
constexpr size_t kMinFrameBytes = 24;

// The rate must not be 0, as the frame size is divided by it; Open checks this before calling.
MPEGLAYER3WAVEFORMAT Mp3Format(LONG rate, LONG channels, LONG bytesPerSecond) {
  MPEGLAYER3WAVEFORMAT format{};
  format.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  format.wfx.nChannels = static_cast<WORD>(channels);
  format.wfx.nSamplesPerSec = static_cast<DWORD>(rate);
  format.wfx.nAvgBytesPerSec = static_cast<DWORD>(bytesPerSecond > 0 ? bytesPerSecond : 16000);
  format.wfx.nBlockAlign = 1;
  format.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  format.wID = MPEGLAYER3_ID_MPEG;
  format.fdwFlags = MPEGLAYER3_FLAG_PADDING_ISO;
  // For 24000 bytes a second at 48000 Hz: 144 * 24000 * 8 / 48000 = 576 bytes a frame.
  const LONG frameBytes = 144 * static_cast<LONG>(format.wfx.nAvgBytesPerSec) * 8 / rate;
  format.nBlockSize = static_cast<WORD>(std::clamp<LONG>(frameBytes, 1, 0xFFFF));
  format.nFramesPerBlock = 1;
  return format;
}

WAVEFORMATEX PcmFormat(LONG rate, LONG channels) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(channels * 2);
  // For 44.1 kHz stereo: 44100 * 4 = 176400 bytes a second.
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  return format;
}

HRESULT AcmResult(MMRESULT result) noexcept {
  if (result == MMSYSERR_NOERROR) return S_OK;
  if (result == ACMERR_NOTPOSSIBLE) return MediaError_NoCodec;
  if (result == MMSYSERR_NOMEM) return E_OUTOFMEMORY;
  return E_FAIL;
}

}  // namespace

// No driver is touched here, so a missing codec or unusable settings show only at the first Decode
// with data.
AcmMp3Decoder::AcmMp3Decoder(const AudioDecoderSettings& settings) : m_settings(settings) {
  m_sampleRate = settings.sampleRate;
  m_channels = settings.channels;
}

AcmMp3Decoder::~AcmMp3Decoder() {
  if (m_stream) acmStreamClose(m_stream, 0);
}

bool AcmMp3Decoder::Available() noexcept {
  static const bool available = [] {
    MPEGLAYER3WAVEFORMAT mp3 = Mp3Format(44100, 2, 16000);
    WAVEFORMATEX pcm = PcmFormat(44100, 2);
    // With the query flag the system only answers whether the conversion is possible; no stream
    // comes back, so none is closed.
    return acmStreamOpen(nullptr, nullptr, &mp3.wfx, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_QUERY) ==
           MMSYSERR_NOERROR;
  }();
  return available;
}

// The stream's own rate and channels, where its first frame header tells them.
void AcmMp3Decoder::Open(const uint8_t* data, size_t size) {
  if (size >= kHeaderBytes) {
    CMP3Parser::CFrameHeader header;
    header.SetHeader(data);
    if (header.IsValid()) {
      m_sampleRate = header.GetSampleRate();
      // The channel mode is the top two bits of the fourth byte; 3 is mono, the other three modes
      // have two channels.
      m_channels = (data[3] >> 6) == 3 ? 1 : 2;
    }
  }
  // Checked after the header had its say, so settings without a rate or channels are accepted when
  // the first frame supplies them.
  if (m_sampleRate <= 0 || m_channels < 1 || m_channels > 2) ThrowHResult(E_INVALIDARG);
  MPEGLAYER3WAVEFORMAT mp3 = Mp3Format(m_sampleRate, m_channels, m_settings.averageBytesPerSecond);
  WAVEFORMATEX pcm = PcmFormat(m_sampleRate, m_channels);
  ThrowIfFailed(
      AcmResult(acmStreamOpen(&m_stream, nullptr, &mp3.wfx, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME)));
}

HRESULT AcmMp3Decoder::Decode(const uint8_t* data, size_t size, PcmChunk* pcm) {
  if (!pcm) return E_POINTER;
  if (size > 0 && !data) return E_INVALIDARG;
  // Bounds the output buffer too: at 0x1000000 bytes Convert asks for (699050 + 2) * 4608 =
  // 3221231616 bytes, which still fits the DWORD length.
  if (size > 0x1000000) return E_INVALIDARG;
  try {
    pcm->bytes.clear();
    if (size > 0) {
      if (!m_stream) Open(data, size);
      Convert(data, size, &pcm->bytes);
    }
    // Read after Open, so the first chunk already carries the stream's own values.
    pcm->sampleRate = m_sampleRate;
    pcm->channels = m_channels;
    pcm->bitsPerSample = 16;
    m_rate.Add(size, pcm->bytes.size() / (2 * static_cast<size_t>(std::max<LONG>(m_channels, 1))));
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

// The driver keeps what it cannot finish for the next call; an output block that comes
// back full is asked again with no input for the rest.
void AcmMp3Decoder::Convert(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  // A copy, because the header's source pointer is not const.
  std::vector<uint8_t> input(data, data + size);
  // Sized as if all frames were the smallest: a payload of 417 bytes gets (17 + 2) * 4608 = 87552.
  std::vector<uint8_t> block((size / kMinFrameBytes + 2) * kMaxFramePcm);
  for (DWORD offered = static_cast<DWORD>(size);;) {
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof(header);
    header.pbSrc = input.data();
    header.cbSrcLength = offered;
    header.pbDst = block.data();
    header.cbDstLength = static_cast<DWORD>(block.size());
    ThrowIfFailed(AcmResult(acmStreamPrepareHeader(m_stream, &header, 0)));
    // The start flag goes with calls until one succeeds; later calls must omit it, or the driver
    // would begin afresh and lose what it holds between payloads.
    const MMRESULT converted = acmStreamConvert(m_stream, &header, m_started ? 0 : ACM_STREAMCONVERTF_START);
    acmStreamUnprepareHeader(m_stream, &header, 0);
    ThrowIfFailed(AcmResult(converted));
    m_started = true;
    out->insert(out->end(), block.begin(), block.begin() + header.cbDstLengthUsed);
    if (header.cbDstLengthUsed < header.cbDstLength) return;
    // The payload was handed over in the first round; offering it again would decode it twice.
    offered = 0;
  }
}

}  // namespace telo::medialib
