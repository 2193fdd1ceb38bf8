/*
 * Writes the header with zero sizes on the first Append, streams the PCM behind it, and lets Close
 * fill in the sizes from the byte count. m_format serves both as the format to compare with and as
 * the sign that the header is out.
 */
#include "tools/flvtool/WavWriter.h"

#include <array>

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::array<uint8_t, 4> LittleEndian(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

// Leaves room for what the RIFF size counts besides the samples: at most 60 header bytes with a
// 40-byte format, plus one pad byte.
constexpr uint32_t kMaxRiffBytes = 0xFFFFFFFFu - 64;

}  // namespace

WavWriter::WavWriter(const std::string& path) : m_file(path) {}

void WavWriter::WriteHeader() {
  std::vector<uint8_t> header = {'R', 'I', 'F', 'F'};
  PutLittleEndian(header, 0);  // patched at Close
  header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLittleEndian(header, static_cast<uint32_t>(m_format->size()));
  header.insert(header.end(), m_format->begin(), m_format->end());
  // Chunks start at even offsets; the pad byte is not part of the size written above.
  if (m_format->size() % 2) header.push_back(0);
  header.insert(header.end(), {'d', 'a', 't', 'a'});
  PutLittleEndian(header, 0);
  m_file.Write(header);
}

void WavWriter::Append(const std::vector<uint8_t>& format, const uint8_t* pcm, size_t bytes) {
  if (!m_format) {
    m_format = format;
    WriteHeader();
  } else if (*m_format != format) {
    ThrowFileError(m_file.Path(), "the sound changed format in the middle of the stream");
  }
  // m_pcmBytes never exceeds the limit, so the subtraction cannot wrap, whereas a sum could.
  if (bytes > kMaxRiffBytes - m_pcmBytes) ThrowFileError(m_file.Path(), "too much sound for one WAV file");
  m_file.Write(pcm, bytes);
  m_pcmBytes += bytes;
}

void WavWriter::Close() {
  if (!m_format) ThrowFileError(m_file.Path(), "no sound to write");
  const size_t formatBytes = m_format->size() + m_format->size() % 2;
  // An 18-byte format puts the samples at offset 46 and the data size field at 42.
  const uint64_t dataOffset = 12 + 8 + formatBytes + 8;
  const auto riff = LittleEndian(static_cast<uint32_t>(dataOffset - 8 + m_pcmBytes + m_pcmBytes % 2));
  const auto data = LittleEndian(static_cast<uint32_t>(m_pcmBytes));
  if (m_pcmBytes % 2) m_file.Write("", 1);
  m_file.WriteAt(4, riff.data(), riff.size());
  m_file.WriteAt(static_cast<int64_t>(dataOffset - 4), data.data(), data.size());
  m_file.Close();
}

}  // namespace telo::flvtool
