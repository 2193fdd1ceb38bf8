#include "medialib/reference/ReferenceAvcRecord.h"

#include "format/AvcConfiguration.h"
#include "format/NalUnits.h"

namespace telo::medialib {
namespace {

// Writes bits, most significant first, and the Exp-Golomb codes of parameter sets.
class BitWriter {
 public:
  void Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) Bit((value >> i) & 1);
  }
  void Golomb(uint32_t value) {
    const uint64_t coded = uint64_t{value} + 1;
    int length = 0;
    while ((coded >> length) > 1) ++length;
    Bits(0, length);
    for (int i = length; i >= 0; --i) Bit(static_cast<uint32_t>(coded >> i) & 1);
  }
  // The stop bit and the zeros to the byte's end, then the payload escaped as NAL units
  // need it (00 00 0x -> 00 00 03 0x), behind the unit's header byte.
  std::vector<uint8_t> Unit(uint8_t header) {
    Bit(1);
    while (m_used != 0) Bit(0);
    std::vector<uint8_t> unit = {header};
    int zeros = 0;
    for (uint8_t byte : m_bytes) {
      if (zeros >= 2 && byte <= 3) {
        unit.push_back(3);
        zeros = 0;
      }
      unit.push_back(byte);
      zeros = byte == 0 ? zeros + 1 : 0;
    }
    return unit;
  }

 private:
  void Bit(uint32_t bit) {
    if (m_used == 0) m_bytes.push_back(0);
    m_bytes.back() = static_cast<uint8_t>(m_bytes.back() | bit << (7 - m_used));
    m_used = (m_used + 1) % 8;
  }
  std::vector<uint8_t> m_bytes;
  int m_used = 0;  // bits of the last byte written
};

std::vector<uint8_t> SequenceSet(int width, int height) {
  const uint32_t widthMbs = static_cast<uint32_t>(width + 15) / 16, heightMbs = static_cast<uint32_t>(height + 15) / 16;
  // Cropping counts pairs of pixels in 4:2:0.
  const uint32_t cropRight = (widthMbs * 16 - static_cast<uint32_t>(width)) / 2;
  const uint32_t cropBottom = (heightMbs * 16 - static_cast<uint32_t>(height)) / 2;
  BitWriter bits;
  bits.Bits(66, 8);    // Baseline
  bits.Bits(0xC0, 8);  // constraint_set0 and 1
  bits.Bits(30, 8);    // level 3
  bits.Golomb(0);      // seq_parameter_set_id
  bits.Golomb(0);      // log2_max_frame_num_minus4
  bits.Golomb(0);      // pic_order_cnt_type
  bits.Golomb(0);      // log2_max_pic_order_cnt_lsb_minus4
  bits.Golomb(1);      // max_num_ref_frames
  bits.Bits(0, 1);     // gaps_in_frame_num_value_allowed_flag
  bits.Golomb(widthMbs - 1);
  bits.Golomb(heightMbs - 1);
  bits.Bits(1, 1);  // frame_mbs_only_flag
  bits.Bits(1, 1);  // direct_8x8_inference_flag
  const bool crop = cropRight != 0 || cropBottom != 0;
  bits.Bits(crop ? 1 : 0, 1);
  if (crop) {
    for (uint32_t offset : {0u, cropRight, 0u, cropBottom}) bits.Golomb(offset);
  }
  bits.Bits(0, 1);  // vui_parameters_present_flag
  return bits.Unit(0x67);
}

std::vector<uint8_t> PictureSet() {
  BitWriter bits;
  bits.Golomb(0);   // pic_parameter_set_id
  bits.Golomb(0);   // seq_parameter_set_id
  bits.Bits(0, 2);  // CAVLC; bottom_field_pic_order_in_frame_present_flag
  bits.Golomb(0);   // num_slice_groups_minus1
  bits.Golomb(0);   // num_ref_idx_l0_default_active_minus1
  bits.Golomb(0);   // num_ref_idx_l1_default_active_minus1
  bits.Bits(0, 3);  // weighted_pred_flag, weighted_bipred_idc
  for (int i = 0; i < 3; ++i) bits.Golomb(0);  // pic_init_qp, pic_init_qs, chroma_qp_index_offset: 0
  bits.Bits(0b100, 3);  // deblocking_filter_control_present_flag only
  return bits.Unit(0x68);
}

}  // namespace

std::vector<uint8_t> ReferenceAvcRecord(int width, int height) {
  const std::vector<uint8_t> sps = SequenceSet(width, height), pps = PictureSet();
  return flv::MakeAvcConfiguration({sps.data(), sps.size()}, {pps.data(), pps.size()});
}

}  // namespace telo::medialib
