// A RIFF WAVE file of the PCM the component delivers: the format chunk is the wave
// format header of the first delivered object, the sizes are patched at Close, and only
// then does the file appear under its name. Without Close, or without any sound, nothing
// is left behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/flvtool/OutputFile.h"

namespace telo::flvtool {

class WavWriter {
 public:
  explicit WavWriter(const std::string& path);
  // format: a WAVEFORMATEX (18 bytes) or WAVEFORMATEXTENSIBLE (40 bytes). Later calls must
  // repeat the first one's format.
  void Append(const std::vector<uint8_t>& format, const uint8_t* pcm, size_t bytes);
  // Throws ToolError (file error) when no sound was appended.
  void Close();
  bool Empty() const noexcept { return !m_format; }
  uint64_t PcmBytes() const noexcept { return m_pcmBytes; }

 private:
  void WriteHeader();

  OutputFile m_file;
  std::optional<std::vector<uint8_t>> m_format;
  uint64_t m_pcmBytes = 0;
};

}  // namespace telo::flvtool
