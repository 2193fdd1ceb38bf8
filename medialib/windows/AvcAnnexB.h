// H.264 as FLV carries it (NAL units behind big-endian lengths, parameter sets in the
// AVCDecoderConfigurationRecord) rewritten as the byte stream Media Foundation's decoder
// takes: every NAL unit behind a start code, the parameter sets in the stream itself (Wine's
// decoder ignores MF_MT_MPEG_SEQUENCE_HEADER, Windows' accepts them either way).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telo::medialib {

class AvcAnnexB {
 public:
  // E_INVALIDARG (HResultError) for a record that does not parse.
  explicit AvcAnnexB(const std::vector<uint8_t>& record);

  // The picture size the first parameter set gives, cropping applied; 0 when it tells none.
  int Width() const noexcept { return m_width; }
  int Height() const noexcept { return m_height; }

  // One coded frame; the parameter sets go in front when `withParameterSets`. A length
  // running past the frame is E_INVALIDARG.
  std::vector<uint8_t> Frame(const uint8_t* data, size_t size, bool withParameterSets) const;
  // Whether the frame holds an IDR slice, where decoding can start.
  bool StartsPicture(const uint8_t* data, size_t size) const;

 private:
  template <typename Visit>
  void ForEachNal(const uint8_t* data, size_t size, Visit visit) const;

  int m_lengthSize = 4;
  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_parameterSets;  // with start codes
};

}  // namespace telo::medialib
