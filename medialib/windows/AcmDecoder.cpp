/*
 * Turns compressed sound into 16-bit PCM through an ACM stream. Decode adds each payload to
 * m_input, and Convert feeds the driver from there and erases what the driver reports as used.
 * Open fills m_stream, m_format and the output rate and channels together; it runs in the
 * constructor for codings other than Mp3, and from the first non-empty Decode for Mp3. Inside
 * Decode exceptions become HRESULTs, while the constructor lets them out.
 */
#include "medialib/windows/AcmDecoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "TeloMedia.h"
#include "format/CMP3Parser.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

constexpr size_t kMp3HeaderBytes = 4;
// Must equal the number of AcmCoding values, since Available casts indexes to codings and back.
constexpr size_t kCodings = 5;

WAVEFORMATEX PcmFormat(LONG rate, LONG channels) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(channels * 2);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  return format;
}

HRESULT AcmResult(MMRESULT result) noexcept {
  if (result == MMSYSERR_NOERROR) return S_OK;
  if (result == ACMERR_NOTPOSSIBLE) return MediaError_NoCodec;
  if (result == MMSYSERR_NOMEM) return E_OUTOFMEMORY;
  return E_FAIL;
}

// A query opens nothing, so there is no handle to close. Building the format may throw, which
// counts as not available here.
bool Queried(AcmCoding coding) noexcept {
  try {
    AcmFormat format = AcmFormat::Typical(coding);
    WAVEFORMATEX pcm = PcmFormat(format.Rate(), format.Channels());
    return acmStreamOpen(nullptr, nullptr, format.Get(), &pcm, nullptr, 0, 0, ACM_STREAMOPENF_QUERY) ==
           MMSYSERR_NOERROR;
  } catch (...) {
    return false;
  }
}

}  // namespace

AcmDecoder::AcmDecoder(AcmCoding coding, const AudioDecoderSettings& settings) : m_settings(settings) {
  m_sampleRate = settings.sampleRate;
  m_channels = settings.channels;
  if (coding != AcmCoding::Mp3) Open(AcmFormat::FromSettings(coding, settings));
}

AcmDecoder::~AcmDecoder() {
  if (m_stream) acmStreamClose(m_stream, 0);
}

bool AcmDecoder::Available(AcmCoding coding) noexcept {
  // The static is filled once, at the first call, for all five codings together.
  static const std::array<bool, kCodings> available = [] {
    std::array<bool, kCodings> found{};
    for (size_t i = 0; i < kCodings; ++i) found[i] = Queried(static_cast<AcmCoding>(i));
    return found;
  }();
  return available[static_cast<size_t>(coding)];
}

void AcmDecoder::Open(AcmFormat format) {
  WAVEFORMATEX pcm = PcmFormat(format.Rate(), format.Channels());
  ThrowIfFailed(
      AcmResult(acmStreamOpen(&m_stream, nullptr, format.Get(), &pcm, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME)));
  // Read before the move below empties format.
  m_sampleRate = format.Rate();
  m_channels = format.Channels();
  m_format.emplace(std::move(format));
}

// The stream's own rate and channels, where its first frame header tells them.
void AcmDecoder::OpenMp3(const uint8_t* data, size_t size) {
  LONG rate = m_settings.sampleRate;
  LONG channels = m_settings.channels;
  if (size >= kMp3HeaderBytes) {
    CMP3Parser::CFrameHeader header;
    header.SetHeader(data);
    if (header.IsValid()) {
      rate = header.GetSampleRate();
      // The top two bits of the fourth header byte are the channel mode, and 3 is mono: 0xC4 >> 6
      // is 3, so one channel; 0x44 >> 6 is 1, joint stereo, so two.
      channels = (data[3] >> 6) == 3 ? 1 : 2;
    }
  }
  Open(AcmFormat::Mp3(rate, channels, m_settings.averageBytesPerSecond));
}

HRESULT AcmDecoder::Decode(const uint8_t* data, size_t size, PcmChunk* pcm) {
  if (!pcm) return E_POINTER;
  if (size > 0 && !data) return E_INVALIDARG;
  if (size > 0x1000000) return E_INVALIDARG;
  try {
    pcm->bytes.clear();
    if (size > 0) {
      if (!m_stream) OpenMp3(data, size);
      m_input.insert(m_input.end(), data, data + size);
      Convert(&pcm->bytes);
    }
    pcm->sampleRate = m_sampleRate;
    pcm->channels = m_channels;
    pcm->bitsPerSample = 16;
    // PCM bytes become samples a channel: 4608 bytes of stereo are 1152. The floor of 1 avoids
    // dividing by zero when an empty payload comes before the stream's channels are known.
    m_rate.Add(size, pcm->bytes.size() / (2 * static_cast<size_t>(std::max<LONG>(m_channels, 1))));
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

// Whole blocks only: the rest stays in m_input. An output block that comes back full is
// asked again for what is left (MP3's driver keeps frames of its own between calls).
void AcmDecoder::Convert(std::vector<uint8_t>* out) {
  std::vector<uint8_t> block;
  // Block codings are offered whole blocks only: drivers refuse less than one.
  const size_t blockBytes = std::max<size_t>(m_format->Get()->nBlockAlign, 1);
  for (;;) {
    // Rounds down to whole blocks: with 512-byte blocks and 1300 bytes held, 1024 are offered and
    // 276 stay. With a block of one byte everything is offered, and an offer of 0 still goes to
    // the driver to fetch held output.
    const size_t offered = m_input.size() / blockBytes * blockBytes;
    if (offered == 0 && blockBytes > 1) return;
    block.resize(m_format->PcmBytesFor(offered));
    m_input.reserve(1);  // a source address even when nothing is left
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof(header);
    header.pbSrc = m_input.data();
    header.cbSrcLength = static_cast<DWORD>(offered);
    header.pbDst = block.data();
    header.cbDstLength = static_cast<DWORD>(block.size());
    ThrowIfFailed(AcmResult(acmStreamPrepareHeader(m_stream, &header, 0)));
    const DWORD whole = blockBytes > 1 ? ACM_STREAMCONVERTF_BLOCKALIGN : 0;
    const DWORD flags = whole | (m_started ? 0 : ACM_STREAMCONVERTF_START);
    const MMRESULT converted = acmStreamConvert(m_stream, &header, flags);
    // Unprepared before the result is checked, so a failed conversion releases the header too, and
    // before m_input is changed under it.
    acmStreamUnprepareHeader(m_stream, &header, 0);
    ThrowIfFailed(AcmResult(converted));
    m_started = true;
    const size_t used = std::min<size_t>(header.cbSrcLengthUsed, offered);
    m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(used));
    out->insert(out->end(), block.begin(), block.begin() + std::min<size_t>(header.cbDstLengthUsed, block.size()));
    if (header.cbDstLengthUsed < header.cbDstLength) return;
  }
}

}  // namespace telo::medialib
