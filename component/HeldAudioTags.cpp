/*
 * Writes each audio tag at once or keeps it as finished bytes in a queue, which empties from the
 * front as the video's timestamp moves up.
 */
#include "component/HeldAudioTags.h"

#include <cmath>
#include <utility>

#include "component/FlvTagWriter.h"
#include "format/MemorySink.h"

namespace telo::component {

bool HeldAudioTags::Add(std::unique_ptr<CFlashObject> body, double ms) {
  const uint32_t timestamp = FlvTagWriter::Timestamp(ms);
  const bool due = !m_following || (m_videoSeen && timestamp <= m_videoTimestamp);
  // A due tag still joins the queue when others wait there, as writing it directly would put it
  // ahead of older sound.
  if (due && m_held.empty()) return FlvTagWriter(m_file).Write(std::move(body), flv::TagType::Audio, ms);
  Held held{timestamp, {}};
  CFlashOutputStream memory(std::make_unique<MemorySink>(held.bytes));
  // Serialized now because the body only borrows its payload.
  if (!FlvTagWriter(memory).Write(std::move(body), flv::TagType::Audio, ms)) return false;
  memory.Close();
  m_heldBytes += held.bytes.size();
  m_held.push_back(std::move(held));
  while (m_heldBytes > kMaxBytes)
    if (!WriteFront()) return false;
  return true;
}

bool HeldAudioTags::VideoReaches(double ms) {
  if (std::isinf(ms) && ms > 0) {
    m_following = false;
    while (!m_held.empty())
      if (!WriteFront()) return false;
    return true;
  }
  const uint32_t timestamp = FlvTagWriter::Timestamp(ms);
  // The mark never goes back: video tags at 40, 120 and 80 leave it at 120.
  if (!m_videoSeen || timestamp > m_videoTimestamp) m_videoTimestamp = timestamp;
  m_videoSeen = true;
  while (!m_held.empty() && m_held.front().timestamp <= m_videoTimestamp)
    if (!WriteFront()) return false;
  return true;
}

bool HeldAudioTags::WriteFront() {
  Held front = std::move(m_held.front());
  m_held.pop_front();
  m_heldBytes -= front.bytes.size();
  return m_file.WriteBytes(front.bytes.data(), static_cast<DWORD>(front.bytes.size()));
}

}  // namespace telo::component
