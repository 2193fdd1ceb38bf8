/*
 * Rewrites H.264 NAL units from length prefixes to start codes. The constructor parses the
 * configuration record once and keeps its parameter sets, already behind start codes, for Frame to
 * put in front on request. Frame and StartsPicture walk the data through the same ForEachNal, so
 * both throw for the same malformed lengths.
 */
#include "medialib/windows/AvcAnnexB.h"

#include "format/AvcConfiguration.h"
#include "platform/HResult.h"
#include "platform/win.h"

namespace telo::medialib {
namespace {

constexpr uint8_t kStartCode[] = {0, 0, 0, 1};
constexpr int kIdrSlice = 5;

void AppendNal(std::vector<uint8_t>& out, const uint8_t* nal, size_t size) {
  out.insert(out.end(), std::begin(kStartCode), std::end(kStartCode));
  out.insert(out.end(), nal, nal + size);
}

// The record's parameter sets from `offset`: a count (masked by countMask), then each
// set behind a 16-bit length. Moves offset past them.
void CopySets(const std::vector<uint8_t>& record, size_t& offset, uint8_t countMask, std::vector<uint8_t>& out) {
  if (offset >= record.size()) ThrowHResult(E_INVALIDARG);
  // The mask drops reserved bits that share the count's byte: 0xE1 & 0x1F is 1.
  const int count = record[offset++] & countMask;
  for (int i = 0; i < count; ++i) {
    if (record.size() - offset < 2) ThrowHResult(E_INVALIDARG);
    const size_t length = static_cast<size_t>(record[offset]) << 8 | record[offset + 1];
    offset += 2;
    if (record.size() - offset < length) ThrowHResult(E_INVALIDARG);
    AppendNal(out, record.data() + offset, length);
    offset += length;
  }
}

}  // namespace

AvcAnnexB::AvcAnnexB(const std::vector<uint8_t>& record) {
  flv::AvcConfiguration configuration;
  if (!flv::ParseAvcConfiguration(record.data(), record.size(), configuration)) ThrowHResult(E_INVALIDARG);
  m_lengthSize = configuration.nalLengthSize;
  m_width = configuration.width;
  m_height = configuration.height;
  size_t offset = 5;  // version, profile, compatibility, level, length size
  CopySets(record, offset, 0x1F, m_parameterSets);
  // Starts where the first call left offset, so the order of the two calls matters; this count
  // uses its whole byte.
  CopySets(record, offset, 0xFF, m_parameterSets);
}

template <typename Visit>
void AvcAnnexB::ForEachNal(const uint8_t* data, size_t size, Visit visit) const {
  size_t offset = 0;
  while (offset < size) {
    if (size - offset < static_cast<size_t>(m_lengthSize)) ThrowHResult(E_INVALIDARG);
    size_t length = 0;
    // Most significant byte first: 00 00 01 02 gives 258.
    for (int i = 0; i < m_lengthSize; ++i) length = length << 8 | data[offset++];
    if (size - offset < length) ThrowHResult(E_INVALIDARG);
    // Empty units are skipped, which lets StartsPicture read nal[0] unchecked.
    if (length > 0) visit(data + offset, length);
    offset += length;
  }
}

std::vector<uint8_t> AvcAnnexB::Frame(const uint8_t* data, size_t size, bool withParameterSets) const {
  std::vector<uint8_t> out;
  out.reserve(size + (withParameterSets ? m_parameterSets.size() : 0) + 16);
  if (withParameterSets) out = m_parameterSets;
  ForEachNal(data, size, [&](const uint8_t* nal, size_t length) { AppendNal(out, nal, length); });
  return out;
}

bool AvcAnnexB::StartsPicture(const uint8_t* data, size_t size) const {
  bool idr = false;
  // The unit type is the low five bits of the first byte: 0x65 & 0x1F is 5.
  ForEachNal(data, size, [&](const uint8_t* nal, size_t) { idr = idr || (nal[0] & 0x1F) == kIdrSlice; });
  return idr;
}

}  // namespace telo::medialib
