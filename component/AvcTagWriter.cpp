/*
 * Turns the frames of an H.264 encoder into FLV video tags. TakeConfiguration has to run before
 * the first Write, because that call sends the stored record out as the sequence header ahead of
 * its frame. Header, frames and the end-of-sequence tag all pass through WriteTag, which asks the
 * m_beforeTag callback first and records the time in m_lastTime. Write uses that time as the floor
 * for the next timestamp, and Finish reuses it for the closing tag.
 */
#include "component/AvcTagWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "component/ComponentFailure.h"
#include "component/FlvTagWriter.h"
#include "format/CFLV_TemplateData.h"
#include "format/CFLV_VideoData.h"
#include "format/FlvConstants.h"

namespace telo::component {

namespace {

using flv::Code;

constexpr size_t kPacketHeader = 4;  // packet type, 24-bit composition time

}  // namespace

void AvcTagWriter::TakeConfiguration(IEncoderInfo& encoder) {
  ComPtr<IUnknown> record;
  // Success codes other than S_OK, such as S_FALSE, also count as having no configuration.
  if (encoder.GetConfiguration(record.put()) != S_OK || !record) ThrowError(ComponentError::VideoFormatUnsupported);
  const auto data = record.Query<IMediaData>();
  BYTE* bytes = nullptr;
  LONG size = 0;
  ThrowIfFailed(data->get_Buffer(&bytes));
  ThrowIfFailed(data->get_DataSize(&size));
  if (!bytes || size < 1) ThrowError(ComponentError::VideoFormatUnsupported);
  m_configuration.assign(bytes, bytes + size);
}

bool AvcTagWriter::Write(ICompressedVideoFrame& frame) {
  BYTE* bytes = nullptr;
  LONG size = 0, key = 0;
  double presented = 0.0, decoded = 0.0;
  ThrowIfFailed(frame.get_Buffer(&bytes));
  ThrowIfFailed(frame.get_DataSize(&size));
  ThrowIfFailed(frame.get_KeyFrame(&key));
  ThrowIfFailed(frame.get_TimeStamp(&presented));
  // Without IDecodeTime the frame counts as decoded when it is presented.
  decoded = presented;
  ComPtr<IDecodeTime> decodeTime;
  if (SUCCEEDED(frame.QueryInterface(__uuidof(IDecodeTime), decodeTime.put_void())) && decodeTime)
    ThrowIfFailed(decodeTime->get_DecodeTime(&decoded));
  // Decode times never go back, and a frame is never decoded after it is presented.
  const double time = std::max(std::min(decoded, presented) + m_delay, m_lastTime);
  // With a delay of 80, a frame presented at 40 and decoded at -40 gets time 40, if the last tag
  // was no later, and composition 120 - 40 = 80. Both times are converted before the subtraction,
  // so rounding cannot pull the two apart.
  const int32_t composition =
      static_cast<int32_t>(FlvTagWriter::Timestamp(presented + m_delay)) - static_cast<int32_t>(FlvTagWriter::Timestamp(time));
  const uint8_t frameType = Code(key == 1 ? flv::FrameType::Key : flv::FrameType::Inter);
  // The header shares the first frame's timestamp. The flag is set only after it is written, so a
  // failed header is tried again with the next frame.
  if (!m_headerWritten) {
    if (!WriteTag(Code(flv::FrameType::Key), Code(flv::AvcPacketType::SequenceHeader), 0, m_configuration.data(),
                  m_configuration.size(), time))
      return false;
    m_headerWritten = true;
  }
  const size_t length = bytes && size > 0 ? static_cast<size_t>(size) : 0;
  return WriteTag(frameType, Code(flv::AvcPacketType::Nalu), composition, bytes, length, time);
}

bool AvcTagWriter::Finish() {
  if (!m_headerWritten) return true;
  // The end of the sequence is the file's last tag.
  if (m_beforeTag && !m_beforeTag(HUGE_VAL)) return false;
  // WriteTag calls m_beforeTag again, now with m_lastTime, after the call with infinity above.
  return WriteTag(Code(flv::FrameType::Key), Code(flv::AvcPacketType::EndOfSequence), 0, nullptr, 0, m_lastTime);
}

bool AvcTagWriter::WriteTag(uint8_t frameType, uint8_t packetType, int32_t composition, const BYTE* data, size_t size,
                            double time) {
  // Besides the data, the body holds the four packet bytes and one byte for frame type and codec.
  if (size > static_cast<size_t>(CFLV_TemplateData::kMaxDataSize) - kPacketHeader - 1) return false;
  if (m_beforeTag && !m_beforeTag(time)) return false;
  HeapBlock payload;
  if (!payload.Allocate(kPacketHeader + size)) ThrowError(ComponentError::Memory);
  BYTE* out = payload.get();
  out[0] = packetType;
  // The field is 24-bit two's complement: 80 is stored as 00 00 50 and -1 as FF FF FF. Negative
  // values arise when m_lastTime pushes the tag's time past the presentation time.
  const uint32_t cts = static_cast<uint32_t>(composition) & 0xFFFFFFu;
  out[1] = static_cast<BYTE>(cts >> 16);
  out[2] = static_cast<BYTE>(cts >> 8);
  out[3] = static_cast<BYTE>(cts);
  if (size > 0) std::memcpy(out + kPacketHeader, data, size);
  auto body = std::make_unique<CFLV_VideoData>();
  body->AttachPayload(out, static_cast<int32_t>(payload.size()));
  body->FrameType = frameType;
  body->CodecId = Code(flv::VideoCodecId::Avc);
  m_lastTime = time;
  return FlvTagWriter(m_stream).Write(std::move(body), flv::TagType::Video, time);
}

}  // namespace telo::component
