/*
 * Builds FLV files that are broken in one chosen way, as bytes in memory, and lists them with the
 * answer that opening them should give. A maker takes the tags that RealTagsUntil cut from a real
 * file, changes or adds tags, and lets FlvBytes lay out the result. HostileCases stores the makers
 * as function pointers, so no file is built until a caller runs make. The file over 4 GiB stays
 * out of that table, because it is written piece by piece to disk and not held in memory.
 */
#include "hostile/HostileCorpus.h"

#include <algorithm>
#include <functional>

#include "hostile/DamagedCopy.h"
#include "platform/Resources.h"

namespace telo::hostile {

namespace {

constexpr uint8_t kAudio = 8;
constexpr uint8_t kVideo = 9;
constexpr uint8_t kScript = 18;
// 0x2F is 2 << 4 for MP3, 3 << 2 for 44 kHz, 1 << 1 for 16-bit and 1 for stereo.
constexpr uint8_t kMp3Stereo16 = 0x2F;  // MP3, 44 kHz, 16-bit, stereo
constexpr uint32_t kMp3Header = 0xFFFB9064;  // MPEG-1 Layer III, 128 kbit/s, 44100 Hz

// Copies the matching tags in file order and leaves the input alone, so one set of real tags can
// serve maker after maker.
std::vector<FlvTag> Only(const std::vector<FlvTag>& tags, std::initializer_list<uint8_t> types) {
  std::vector<FlvTag> kept;
  for (const FlvTag& tag : tags)
    if (std::find(types.begin(), types.end(), tag.type) != types.end()) kept.push_back(tag);
  return kept;
}

std::vector<FlvTag> Media(const std::vector<FlvTag>& real) { return Only(real, {kAudio, kVideo}); }

// Takes the tags by value, so the caller's list keeps its times. The order of the tags does not
// follow the new times, which is what lets a file run backwards.
std::vector<FlvTag> Restamped(std::vector<FlvTag> tags, const std::function<uint32_t(uint32_t)>& stamp) {
  for (FlvTag& tag : tags) tag.timestamp = stamp(tag.timestamp);
  return tags;
}

// The real script tags stay in front and the hostile one comes right after them, before sound and
// video. With one real script tag it is therefore the second, and the format tests look for it at
// index 1.
Bytes WithScriptFirst(const std::vector<FlvTag>& real, const Bytes& scriptBody) {
  return FlvBytes().Tags(Only(real, {kScript})).Tag(kScript, 0, scriptBody).Tags(Media(real)).Get();
}

Bytes HeaderOnly(const std::vector<FlvTag>&) {
  Bytes file = FlvBytes().Get();
  // Keeps the 9-byte FLV header and cuts the 4-byte previous-tag size that normally follows it.
  file.resize(9);
  return file;
}

Bytes NotFlv(const std::vector<FlvTag>&) {
  const std::string text = "This is a plain text file, not Flash Video at all.\r\n";
  Bytes out;
  // Twenty copies of 52 characters make 1040 bytes, far more than a header needs, so a refusal
  // comes from the content and not from a short file.
  for (int i = 0; i < 20; ++i) out.insert(out.end(), text.begin(), text.end());
  return out;
}

Bytes DataSizePastEnd(const std::vector<FlvTag>& real) {
  // The header claims 0xFFFFFF bytes, the most a 24-bit size can say, while one MP3 frame follows.
  // The tag must stay last, so that the file ends inside it.
  return FlvBytes().Tags(real).TagHeader(kAudio, 600, 0xFFFFFF, AudioBody(kMp3Stereo16, Mp3Frame(kMp3Header))).Get();
}

Bytes ZeroSizeTags(const std::vector<FlvTag>& real) {
  FlvBytes file;
  file.Tags(real);
  // The order matters: type 15 is unknown and gets passed over, and the empty video tag then ends
  // the tag walk. With video in front, the unknown tag would not be reached.
  for (uint8_t type : {uint8_t{15}, kVideo, kAudio, kScript}) file.Tag(type, 600, {});
  return file.Get();
}

Bytes ZeroSizeTagFirst(const std::vector<FlvTag>& real) { return FlvBytes().Tag(kAudio, 0, {}).Tags(real).Get(); }

Bytes Script64Deep(const std::vector<FlvTag>& real) {
  return WithScriptFirst(real, ScriptBody("onMetaData", amf::Nested(64)));
}

Bytes Script100000Deep(const std::vector<FlvTag>& real) {
  // A reader that calls itself for each level needs 100000 stack frames here, against 64 in the
  // case above.
  return WithScriptFirst(real, ScriptBody("onMetaData", amf::Nested(100000)));
}

// Counts of 2^32-1 over two entries: a reader that trusts the count before the bytes
// reserves or loops for ever.
Bytes EcmaCountMax(const std::vector<FlvTag>& real) {
  // "width" stands before the lying inner array, so one good entry can be read before the counts
  // run out. The inner array claims 2^32-1 values and holds two, so reading on runs into the bytes
  // of "height".
  const Bytes entries = Concat({amf::EntryName("width"), amf::Number(640), amf::EntryName("list"),
                                amf::StrictArray(0xFFFFFFFF, Concat({amf::Number(1), amf::Number(2)})),
                                amf::EntryName("height"), amf::Number(480)});
  return WithScriptFirst(real, ScriptBody("onMetaData", amf::EcmaArray(0xFFFFFFFF, entries)));
}

Bytes LyingStrings(const std::vector<FlvTag>& real) {
  // The first string claims 65535 bytes and the second 2^32-1, yet both hold three. The array's
  // own count of 3 is true, so the string lengths are the one lie in this tag.
  const Bytes entries = Concat({amf::EntryName("creator"), amf::LyingString(0xFFFF, "abc"), amf::EntryName("title"),
                                amf::LyingLongString(0xFFFFFFFF, "abc"), amf::EntryName("width"), amf::Number(320)});
  // Here the tag's name lies, not a value. It goes at the very end of the file, where 65535 bytes
  // from its start lie past the last byte.
  const Bytes lyingName = Concat({amf::LyingString(0xFFFF, "onMetaData"), amf::EcmaArray(0, {})});
  return FlvBytes()
      .Tag(kScript, 0, ScriptBody("onMetaData", amf::EcmaArray(3, entries)))
      .Tags(Media(real))
      .Tag(kScript, 600, lyingName)
      .Get();
}

Bytes AllTimestampsZero(const std::vector<FlvTag>& real) {
  return FlvBytes().Tags(Restamped(real, [](uint32_t) { return 0u; })).Get();
}

Bytes VideoTimestampsZero(const std::vector<FlvTag>& real) {
  // The header announces video alone, to match the sound tags left out.
  return FlvBytes(FlvBytes::kVideoFlag).Tags(Restamped(Only(real, {kVideo}), [](uint32_t) { return 0u; })).Get();
}

Bytes TimestampsBackwards(const std::vector<FlvTag>& real) {
  // Time 0 becomes 1000 and time 500 stays 500, so the times fall as the file goes on. The min
  // stops the unsigned subtraction from wrapping for times over 1000.
  return FlvBytes().Tags(Restamped(real, [](uint32_t t) { return 1000 - std::min(t, 1000u); })).Get();
}

// Half a second before the 32-bit wrap: the extended byte goes from FF to 00 mid-file.
Bytes ExtendedByteWraps(const std::vector<FlvTag>& real) {
  // The sum wraps modulo 2^32: time 255 becomes 0xFFFFFFFF and time 256 becomes 0.
  return FlvBytes().Tags(Restamped(real, [](uint32_t t) { return t + 0xFFFFFF00u; })).Get();
}

// The high four bits of a video body's first byte are the frame type, 1 for a key frame and 2 for
// an inter frame; the low four are the codec and stay. 0x12 becomes 0x22. The body must not be
// empty.
void SetFrameType(FlvTag& tag, uint8_t frameType) {
  tag.body[0] = static_cast<uint8_t>(frameType << 4 | (tag.body[0] & 0x0F));
}

Bytes KeyFrameOnlyAtEnd(const std::vector<FlvTag>& real) {
  std::vector<FlvTag> tags = real;
  FlvTag* last = nullptr;
  for (FlvTag& tag : tags) {
    if (tag.type != kVideo || tag.body.empty()) continue;
    SetFrameType(tag, 2);
    // Points into tags, which must not grow or shrink before the last video tag is turned back
    // into a key frame below.
    last = &tag;
  }
  if (last) SetFrameType(*last, 1);
  return FlvBytes().Tags(tags).Get();
}

Bytes Mp3Payloads1To4Bytes(const std::vector<FlvTag>&) {
  const Bytes header = Mp3Frame(kMp3Header);
  FlvBytes file(FlvBytes::kAudioFlag);
  uint32_t time = 0;
  // Sixteen tags from 0 to 390 ms. The step of 26 is the length of an MP3 frame, 1152 samples at
  // 44100 Hz, and the longest payload is a bare 4-byte frame header.
  for (int round = 0; round < 4; ++round)
    for (int length = 1; length <= 4; ++length, time += 26)
      file.Tag(kAudio, time, AudioBody(kMp3Stereo16, Bytes(header.begin(), header.begin() + length)));
  return file.Get();
}

// One frame in each of two large tags a millisecond apart: bytes over time overflows 32 bits.
Bytes Mp3HugeBitRate(const std::vector<FlvTag>&) {
  Bytes payload = Mp3Frame(0xFFFB1464);  // 32 kbit/s, 48000 Hz: the shortest frames
  // Two payloads of 163840 bytes over one millisecond make 327680 x 8 x 1000 = 2,621,440,000 bits
  // a second, above the signed 32-bit limit of 2,147,483,647.
  payload.resize(160 * 1024, 0);
  return FlvBytes(FlvBytes::kAudioFlag)
      .Tag(kAudio, 0, AudioBody(kMp3Stereo16, payload))
      .Tag(kAudio, 1, AudioBody(kMp3Stereo16, payload))
      .Get();
}

Bytes AudioDurationZero(const std::vector<FlvTag>&) {
  FlvBytes file(FlvBytes::kAudioFlag);
  // Bytes of 0x55 hold no MP3 sync word and the times are all 0, so neither the frames nor the
  // timestamps give a length.
  for (int i = 0; i < 4; ++i) file.Tag(kAudio, 0, AudioBody(kMp3Stereo16, Bytes(64, 0x55)));
  return file.Get();
}

// Runs three times through the payload lengths from 0 to maxLength, 40 ms apart, after the real
// sound. Time is 0 just once, so the first video tag alone is a key frame. A maxLength of 1 gives
// six tags, from 0 to 200 ms.
Bytes MediaWithVideoPayloads(const std::vector<FlvTag>& real, uint8_t codecId, size_t maxLength) {
  FlvBytes file;
  file.Tags(Only(real, {kAudio}));
  uint32_t time = 0;
  for (int round = 0; round < 3; ++round)
    for (size_t length = 0; length <= maxLength; ++length, time += 40)
      file.Tag(kVideo, time, VideoBody(time == 0 ? 1 : 2, codecId, Bytes(length, 0)));
  return file.Get();
}

Bytes Vp6Payloads0And1Bytes(const std::vector<FlvTag>& real) { return MediaWithVideoPayloads(real, 4, 1); }

// Codec 5 is VP6 with alpha: an adjustment byte and a 3-byte offset come before the picture, so 0
// to 3 bytes cannot hold them.
Bytes Codec5ShorterThan4Bytes(const std::vector<FlvTag>& real) { return MediaWithVideoPayloads(real, 5, 3); }

// The real file damaged at an inter frame past its middle; it opens without that frame.
template <Damage kind>
Bytes DamagedAtMiddle(const std::vector<FlvTag>& real) {
  // The file is laid out whole first, because the damage is done to bytes at an offset and not to
  // tags. As kind is a template argument, each kind is a plain function that fits the make
  // pointer.
  const Bytes file = FlvBytes().Tags(real).Get();
  return Damaged(file, kind, InterFrameNearMiddle(file)).bytes;
}

}  // namespace

const std::vector<HostileCase>& HostileCases() {
  // Built on the first call and kept until the program ends, so references to the cases stay good.
  // The names also serve as file names and as keys in the tests.
  static const std::vector<HostileCase> cases = {
      {"header_only", OpenOutcome::FormatError, HeaderOnly, true},
      {"not_flv", OpenOutcome::FormatError, NotFlv, true},
      {"data_size_past_end", OpenOutcome::Opens, DataSizePastEnd, true},
      {"zero_size_tags", OpenOutcome::Opens, ZeroSizeTags, true},
      {"zero_size_tag_first", OpenOutcome::Opens, ZeroSizeTagFirst, true},
      {"script_64_deep", OpenOutcome::Opens, Script64Deep, true},
      {"script_100000_deep", OpenOutcome::Opens, Script100000Deep, false},
      {"ecma_count_max", OpenOutcome::Opens, EcmaCountMax, true},
      {"lying_strings", OpenOutcome::Opens, LyingStrings, true},
      {"all_timestamps_zero", OpenOutcome::Opens, AllTimestampsZero, true},
      {"video_timestamps_zero", OpenOutcome::Opens, VideoTimestampsZero, true},
      {"timestamps_backwards", OpenOutcome::Opens, TimestampsBackwards, true},
      {"extended_byte_wraps", OpenOutcome::Opens, ExtendedByteWraps, true},
      {"key_frame_only_at_end", OpenOutcome::FormatError, KeyFrameOnlyAtEnd, true},
      {"mp3_payloads_1_to_4_bytes", OpenOutcome::Opens, Mp3Payloads1To4Bytes, true},
      {"mp3_huge_bit_rate", OpenOutcome::Opens, Mp3HugeBitRate, false},
      {"audio_duration_zero", OpenOutcome::Opens, AudioDurationZero, true},
      {"vp6_payloads_0_and_1_bytes", OpenOutcome::Opens, Vp6Payloads0And1Bytes, true},
      {"codec5_shorter_than_4_bytes", OpenOutcome::Opens, Codec5ShorterThan4Bytes, true},
      {"damaged_zeroed_header", OpenOutcome::Opens, DamagedAtMiddle<Damage::ZeroedHeader>, true},
      {"damaged_inserted_garbage", OpenOutcome::Opens, DamagedAtMiddle<Damage::InsertedGarbage>, true},
      {"damaged_lying_size", OpenOutcome::Opens, DamagedAtMiddle<Damage::LyingSize>, true},
      {"damaged_cut_in_half", OpenOutcome::Opens, DamagedAtMiddle<Damage::CutInHalf>, true},
  };
  return cases;
}

std::vector<FlvTag> RealTagsUntil(const Bytes& file, uint32_t untilMs) {
  std::vector<FlvTag> tags;
  // Goes through all the tags instead of stopping at the first late one, so an early tag stored
  // after a late one is kept. A tag at exactly untilMs is kept too.
  for (FlvTag& tag : ParseTags(file))
    if (tag.timestamp <= untilMs) tags.push_back(std::move(tag));
  return tags;
}

namespace {

// Seeks with a 64-bit offset, as the positions pass 4 GiB. A write past the end extends the file
// over the gap, and a short write counts as failure.
bool WriteAt(HANDLE file, const Bytes& bytes, int64_t at) {
  LARGE_INTEGER position;
  position.QuadPart = at;
  DWORD written = 0;
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) &&
         WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

Bytes WithoutFileHeader(Bytes file) {
  // 13 is the 9-byte header and the 4-byte previous-tag size after it. The file must have at least
  // that many bytes.
  file.erase(file.begin(), file.begin() + 13);
  return file;
}

}  // namespace

// Only the start of each filler is written: a script tag whose name and value are followed
// by holes up to its previous-tag size.
int WriteSparseOver4GiB(const std::string& path, const std::vector<FlvTag>& real) {
  const UniqueHandle file(
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return -1;
  const Bytes start = FlvBytes().Tags(real).Get();
  if (!WriteAt(file.get(), start, 0)) return -1;
  int64_t at = static_cast<int64_t>(start.size());
  constexpr uint32_t kFiller = 0xFFFFFF;
  const Bytes filler =
      WithoutFileHeader(FlvBytes().TagHeader(kScript, 0, kFiller, ScriptBody("padding", amf::Number(0))).Get());
  Bytes previous;
  // 11 bytes of tag header and 0xFFFFFF of data make 16777226, stored as 01 00 00 0A.
  AppendBigEndian(previous, 11 + kFiller, 4);
  int fillers = 0;
  // A filler moves on by 16777230 bytes, so 256 of them end 3584 bytes past 4 GiB. The real start
  // makes up the rest of the 4096, which puts the later media tags wholly beyond the mark.
  for (; at < (int64_t{1} << 32) + 4096; ++fillers) {
    if (!WriteAt(file.get(), filler, at)) return -1;
    at += 11 + kFiller;
    if (!WriteAt(file.get(), previous, at)) return -1;
    at += 4;
  }
  // A second later, so that the repeated tags follow the first half second in time as well as in
  // place. The script tags are left out, which keeps the script count at the real ones plus the
  // fillers.
  const auto later = Restamped(Media(real), [](uint32_t t) { return t + 1000; });
  return WriteAt(file.get(), WithoutFileHeader(FlvBytes().Tags(later).Get()), at) ? fillers : -1;
}

}  // namespace telo::hostile
