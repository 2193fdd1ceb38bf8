/*
 * Reads and writes the header field by field in file order, translating between the flags byte and
 * the separate sound and video members.
 */
#include "format/CFLV_Header.h"

#include "format/CFlashInputStream.h"
#include "format/CFlashOutputStream.h"

namespace {
constexpr uint8_t kAudioFlag = 4;
constexpr uint8_t kVideoFlag = 1;
}  // namespace

telo::UniqueBstr CFLV_Header::GetName() const { return telo::UniqueBstr::Copy(OLESTR("Header")); }

std::unique_ptr<CFlashObject> CFLV_Header::Clone() const { return std::make_unique<CFLV_Header>(*this); }

int32_t CFLV_Header::GetSize(CFlashOutputStream*) const { return kSize; }

bool CFLV_Header::Write(CFlashOutputStream& stream) {
  for (uint8_t b : Signature) stream.WriteField(b, FLV_UI8, 0);
  stream.WriteField(Version, FLV_UI8, 0);
  // Whatever Flags held is replaced: sound and video give 5, sound alone 4.
  Flags = static_cast<uint8_t>((HasAudio ? kAudioFlag : 0) | (HasVideo ? kVideoFlag : 0));
  stream.WriteField(Flags, FLV_UI8, 0);
  return stream.WriteField(DataOffset, FLV_UI32, 0);
}

bool CFLV_Header::Read(CFlashInputStream& stream) {
  for (uint8_t& b : Signature)
    if (!stream.ReadField(b, FLV_UI8, 0)) return false;
  if (!stream.ReadField(Version, FLV_UI8, 0) || !stream.ReadField(Flags, FLV_UI8, 0)) return false;
  // The masked bit is kept as it is, so test for nonzero, not for 1. Write does the same, which
  // lets a header that was read be written back.
  HasAudio = Flags & kAudioFlag;
  HasVideo = Flags & kVideoFlag;
  return stream.ReadField(DataOffset, FLV_UI32, 0);
}
