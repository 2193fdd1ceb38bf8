/*
 * The constructor walks the chunks and leaves the file at the first sample byte. ReadSamples then
 * reads blocks, converts them to 16 bits and passes them through a resampler when the file's rate
 * differs from the one FlvSampleRate picks. m_dataLeft tracks the unread sample bytes, and
 * m_delivered counts output frames for the time stamps.
 */
#include "tools/flvtool/builtin/WavReader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

// Counted in frames, so a full stereo block has 8192 values.
constexpr size_t kSamplesPerRead = 4096;

// Assembling single bytes works for any alignment and host byte order.
uint32_t Little32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

WavReader::WavReader(const std::string& path, SoundCoding coding) : m_file(path) {
  std::array<uint8_t, 12> riff{};
  if (m_file.Read(riff.data(), riff.size()) != riff.size() || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
      std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
    ThrowFileError(path, "not a WAVE file");
  ReadChunks();
  // Needs the source rate that ReadChunks has just found.
  m_info.sampleRate = FlvSampleRate(m_sourceRate, coding);
  if (m_info.sampleRate != m_sourceRate) m_resampler.emplace(m_sourceRate, m_info.sampleRate, m_info.channels);
}

void WavReader::ReadChunks() {
  for (;;) {
    std::array<uint8_t, 8> header{};
    if (m_file.Read(header.data(), header.size()) != header.size()) ThrowFileError(m_file.Path(), "no data chunk");
    const uint32_t size = Little32(header.data() + 4);
    if (std::memcmp(header.data(), "fmt ", 4) == 0) {
      ReadFormat(size);
    } else if (std::memcmp(header.data(), "data", 4) == 0) {
      // The sample size is needed to split the data into frames, so the format has to be known by
      // now.
      if (m_bitsPerSample == 0) ThrowFileError(m_file.Path(), "the data chunk comes before the format chunk");
      m_dataLeft = size;
      return;
    } else if (!m_file.Skip(size + (size & 1))) {
      ThrowFileError(m_file.Path(), "it ends inside a chunk");
    }
  }
}

void WavReader::ReadFormat(uint32_t size) {
  std::array<uint8_t, 40> format{};
  // The fields read below reach up to byte 15, hence the minimum of 16.
  if (size < 16 || size > 1024) ThrowFileError(m_file.Path(), "unexpected format chunk size");
  // A 50-byte format keeps 40 bytes and skips 10.
  const size_t kept = size < format.size() ? size : format.size();
  if (m_file.Read(format.data(), kept) != kept || !m_file.Skip(size - kept + (size & 1)))
    ThrowFileError(m_file.Path(), "it ends inside its format chunk");
  uint16_t tag = Little16(format.data());
  // The sub-format starts at offset 24, so 26 bytes must have been read to use it.
  if (tag == 0xFFFE && kept >= 26) tag = Little16(format.data() + 24);  // the sub-format's first two bytes
  m_info.channels = Little16(format.data() + 2);
  m_sourceRate = static_cast<int>(Little32(format.data() + 4));
  m_bitsPerSample = Little16(format.data() + 14);
  // These limits also keep the frame size at 1, 2 or 4 bytes, so later divisions by it are valid.
  // A rate too large for int turns negative and fails here too.
  if (tag != 1 || (m_bitsPerSample != 8 && m_bitsPerSample != 16) || m_info.channels < 1 || m_info.channels > 2 ||
      m_sourceRate < 1000 || m_sourceRate > 384000)
    ThrowFileError(m_file.Path(), "only 8- or 16-bit PCM, mono or stereo, is read");
}

std::vector<int16_t> WavReader::ReadBlock() {
  const size_t frameBytes = static_cast<size_t>(m_bitsPerSample / 8 * m_info.channels);
  const uint64_t wanted = std::min<uint64_t>(m_dataLeft / frameBytes, kSamplesPerRead);
  std::vector<uint8_t> bytes(static_cast<size_t>(wanted) * frameBytes);
  // Rounds down to whole frames, dropping a frame cut off by the end of the file.
  const size_t got = m_file.Read(bytes.data(), bytes.size()) / frameBytes * frameBytes;
  m_dataLeft = got == bytes.size() ? m_dataLeft - got : 0;  // a short file ends the data
  std::vector<int16_t> pcm(got / static_cast<size_t>(m_bitsPerSample / 8));
  for (size_t i = 0; i < pcm.size(); ++i) {
    // 8-bit samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes 32512.
    pcm[i] = m_bitsPerSample == 8 ? static_cast<int16_t>((bytes[i] - 128) * 256)
                                  : static_cast<int16_t>(Little16(bytes.data() + 2 * i));
  }
  return pcm;
}

bool WavReader::ReadSamples(InputSamples& samples) {
  const auto frameBytes = static_cast<uint64_t>(m_bitsPerSample / 8 * m_info.channels);
  samples.samples.clear();
  // Loops because the resampler may return nothing for a very short block, such as a single first
  // frame.
  while (samples.samples.empty()) {
    if (m_dataLeft >= frameBytes) {
      std::vector<int16_t> pcm = ReadBlock();
      samples.samples = m_resampler ? m_resampler->Push(pcm) : std::move(pcm);
    } else if (m_resampler) {
      samples.samples = m_resampler->Finish();
      // Dropping the resampler makes the remainder come out once; the next round then reports the
      // end.
      m_resampler.reset();
    } else {
      return false;
    }
  }
  // Counted at the output rate, before this block is added, so it marks the block's start.
  samples.timeMs = static_cast<double>(m_delivered) * 1000.0 / m_info.sampleRate;
  m_delivered += samples.samples.size() / static_cast<size_t>(m_info.channels);
  return true;
}

}  // namespace telo::flvtool
