#include "format/CMP3Parser.h"

#include <algorithm>
#include <limits>

void CMP3Parser::CFrameHeader::SetHeader(const uint8_t* bytes) {
  m_header = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
             static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

bool CMP3Parser::CFrameHeader::IsValid() const {
  constexpr uint32_t kSync = 0xFFE00000;
  const uint32_t bitRateIndex = Field(12, 4);
  return (m_header & kSync) == kSync && Field(19, 2) != 1 && Field(17, 2) != 0 && bitRateIndex != 0 &&
         bitRateIndex != 15 && Field(10, 2) != 3 && Field(0, 2) != 2;
}

int CMP3Parser::CFrameHeader::GetVersion() const { return kVersions[Field(19, 2)]; }

int CMP3Parser::CFrameHeader::GetSampleRate() const { return kSampleRates[Field(19, 2)][Field(10, 2)]; }

int CMP3Parser::CFrameHeader::GetBitRate() const {
  return kBitRates[Field(19, 1)][Field(17, 2)][Field(12, 4)];
}

int CMP3Parser::CFrameHeader::GetPadding() const { return static_cast<int>(Field(9, 1)); }

CMP3Parser::CMP3Parser() { Reset(); }

void CMP3Parser::Reset() {
  SampleRate = 0;
  MpegVersion = 0;
  BitRate = 0;
  TotalBytes = 0;
  TotalDuration = 0.0;
}

double CMP3Parser::Scan(const uint8_t* buffer, size_t length) {
  double duration = 0.0;
  size_t offset = 0;
  // A header starting in the last four bytes is never examined.
  while (length - offset > kHeaderSize) {
    m_header.SetHeader(buffer + offset);
    if (!Accepts()) {
      ++offset;
      continue;
    }
    if (SampleRate == 0) Establish();
    const double frame = FrameDuration();
    duration += frame;
    TotalDuration += frame;
    // Stepping at least past the header keeps the walk moving whatever the length says.
    const uint64_t step = std::max<uint64_t>(FrameLength(), kHeaderSize);
    if (step >= length - offset) break;
    offset += static_cast<size_t>(step);
  }
  TotalBytes += static_cast<int64_t>(length);
  UpdateBitRate();
  return duration;
}

bool CMP3Parser::Accepts() const {
  return m_header.IsValid() && (SampleRate == 0 || m_header.GetSampleRate() == SampleRate);
}

void CMP3Parser::Establish() {
  SampleRate = m_header.GetSampleRate();
  MpegVersion = m_header.GetVersion();
  BitRate = m_header.GetBitRate() * 1000;
}

// Measured as Layer III whatever the layer bits say, from this header's own bit rate: a
// running average would put later frames of a variable-rate stream, or of a tag holding
// several frames, at the wrong offsets, and the frames skipped over would go uncounted.
uint64_t CMP3Parser::FrameLength() const {
  uint64_t bytes = uint64_t{static_cast<uint32_t>(m_header.GetBitRate())} * 1000 * 144 /
                   static_cast<uint64_t>(SampleRate);
  if (MpegVersion > 1) bytes /= 2;
  return bytes + static_cast<uint64_t>(m_header.GetPadding());
}

// 1152 samples a frame, 576 for the lower sampling rates.
double CMP3Parser::FrameDuration() const {
  const double ms = 1152000.0 / SampleRate;
  return MpegVersion > 1 ? ms / 2 : ms;
}

// The average counts every byte scanned, frames or not; a few frames among megabytes of
// other data can push it past what 32 bits hold.
void CMP3Parser::UpdateBitRate() {
  if (!(TotalDuration > 0.0)) return;
  const double average = static_cast<double>(TotalBytes) * 8 / TotalDuration * 1000;
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  BitRate = average < static_cast<double>(kMax) ? static_cast<int32_t>(average) : kMax;
}
