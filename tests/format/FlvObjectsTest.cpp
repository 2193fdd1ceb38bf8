// The file header, tags and their audio and video bodies, byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "format/CFLV_AudioData.h"
#include "format/CFLV_Header.h"
#include "format/CFLV_ScriptData.h"
#include "format/CFLV_TemplateData.h"
#include "format/CFLV_VideoData.h"
#include "format/CFlashInputStream.h"
#include "format/CFlashOutputStream.h"
#include "support/MemoryStreams.h"

using telo::OleString;
using Bytes = std::vector<uint8_t>;

namespace {

// The left operand is taken by value, so a chain such as header + body + padding builds one new
// buffer and leaves the operands as they were.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each byte is 7 above the one before, modulo 256: Pattern(3, 0x10) is 0x10, 0x17, 0x1E. As 7 and
// 256 share no factor, a value returns only after 256 bytes, so a dropped, repeated or shifted
// byte shows up in a comparison.
Bytes Pattern(size_t count, uint8_t seed) {
  Bytes b(count);
  for (size_t i = 0; i < count; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

// An 11-byte tag header with stream id 0.
Bytes TagHeader(uint8_t type, uint32_t dataSize, uint32_t timestamp) {
  // Both numbers are big-endian, but the timestamp's top byte follows its low three: 0x01001000 is
  // laid out as 00 10 00 01. A data size of 291 becomes 00 01 23.
  return {type,
          uint8_t(dataSize >> 16), uint8_t(dataSize >> 8), uint8_t(dataSize),
          uint8_t(timestamp >> 16), uint8_t(timestamp >> 8), uint8_t(timestamp), uint8_t(timestamp >> 24),
          0, 0, 0};
}

using Opened = telo::test::MemoryInput;

struct Written {
  bool ok = false;
  Bytes bytes;
};

// The object is not const because Write may change it: a file header stores its recomputed Flags.
// The bytes are copied out of the sink, so the result outlives it, and they are kept after a
// failed write too, which lets a test check that nothing was written.
Written WriteToMemory(CFlashObject& object) {
  telo::test::MemoryOutput sink;
  Written w;
  w.ok = object.Write(sink.out);
  w.bytes = sink.bytes;
  return w;
}

// Copied by length while the BSTR is still held, so the returned string does not depend on it.
OleString NameOf(const CFlashObject& object) {
  const telo::UniqueBstr name = object.GetName();
  return OleString(name.get(), name.length());
}

// Cuts each character down to one char, which is enough for the ASCII body names compared here.
std::string Narrow(const OleString& s) { return std::string(s.begin(), s.end()); }

enum class Kind { Audio, Video };

std::unique_ptr<CFLV_MediaData> NewMedia(Kind kind) {
  if (kind == Kind::Audio) return std::make_unique<CFLV_AudioData>();
  return std::make_unique<CFLV_VideoData>();
}

// Any object with a chosen name, to show that SetBody goes by the name alone.
class Named : public CFlashObject {
 public:
  // Only the pointer is kept, and clones share it, so the text must outlive the object and its
  // clones. The tests pass string literals.
  explicit Named(const OLECHAR* name) : m_name(name) {}
  telo::UniqueBstr GetName() const override { return telo::UniqueBstr::Copy(m_name); }
  std::unique_ptr<CFlashObject> Clone() const override { return std::make_unique<Named>(m_name); }
  int32_t GetSize(CFlashOutputStream*) const override { return 0; }
  bool Write(CFlashOutputStream&) override { return true; }
  bool Read(CFlashInputStream&) override { return true; }

 private:
  const OLECHAR* m_name;
};

}  // namespace

TEST(FlvHeader, ReadTakesAnySignatureAndStopsAfterNineBytes) {
  struct Case {
    Bytes bytes;
    bool ok;
    Bytes signature;
    // The two track fields hold the masked bit, not 0 or 1: flags 0x05 give hasAudio 4 and
    // hasVideo 1. In 0xFA both of those bits are clear while others are set, so both fields come
    // out 0.
    int version, hasAudio, hasVideo;
    uint32_t dataOffset;
  } cases[] = {
      {{0x46, 0x4C, 0x56, 0x01, 0x05, 0, 0, 0, 0x09}, true, {'F', 'L', 'V'}, 1, 4, 1, 9},
      {{'A', 'B', 'C', 0x07, 0xFA, 0, 0, 0, 0x20, 0xEE, 0xEE}, true, {'A', 'B', 'C'}, 7, 0, 0, 0x20},
      {{0x46, 0x4C, 0x56, 0x01, 0x04, 0, 0, 0, 0x09}, true, {'F', 'L', 'V'}, 1, 4, 0, 9},
      {{0x46, 0x4C, 0x56, 0x01, 0x05, 0, 0}, false, {}, 0, 0, 0, 0},  // data offset cut short
      {{0x46, 0x4C, 0x56, 0x01}, false, {}, 0, 0, 0, 0},               // no flags byte
      {{}, false, {}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    Opened f(c.bytes);
    CFLV_Header header;
    ASSERT_EQ(header.Read(f.in), c.ok);
    // After a failed read the fields are not checked, so the refused rows carry only placeholders.
    if (!c.ok) continue;
    EXPECT_EQ(Bytes(header.Signature.begin(), header.Signature.end()), c.signature);
    EXPECT_EQ(header.Version, c.version);
    EXPECT_EQ(header.HasAudio, c.hasAudio);
    EXPECT_EQ(header.HasVideo, c.hasVideo);
    EXPECT_EQ(header.DataOffset, c.dataOffset);
    // Read does not move on to DataOffset: the second row names 0x20 and has two bytes more, yet
    // the position stays at 9.
    EXPECT_EQ(f.in.Position, 9);
  }
}

TEST(FlvHeader, WriteRecomputesFlagsFromTracks) {
  struct Case {
    // Any nonzero value counts as a track and sets just its own bit: hasVideo 7 gives 0x01, and
    // hasAudio 1 and 4 both give 0x04.
    int32_t hasAudio, hasVideo;
    uint8_t flags;
  } cases[] = {{1, 1, 0x05}, {4, 0, 0x04}, {0, 7, 0x01}, {0, 0, 0x00}};
  for (const Case& c : cases) {
    CFLV_Header header;
    header.Flags = 0xFF;  // stale: Write must not trust it
    header.HasAudio = c.hasAudio;
    header.HasVideo = c.hasVideo;
    const Written w = WriteToMemory(header);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.bytes, Bytes({0x46, 0x4C, 0x56, 0x01, c.flags, 0, 0, 0, 0x09})) << c.hasAudio << "/" << c.hasVideo;
    // Write also stores the recomputed value in the object, replacing the stale 0xFF.
    EXPECT_EQ(header.Flags, c.flags);
  }
}

// The script row checks only the body made: its own parse decides the rest.
TEST(FlvTag, ReadCreatesTheBodyOfItsTypeOrSkipsTheData) {
  const Bytes scriptBody = {0x02, 0x00, 0x01, 'x', 0x05};  // name "x", null value
  struct Case {
    const char* what;
    Bytes bytes;
    // Without a value neither the result nor the position is compared, so the script row's
    // position of 0 is never used.
    std::optional<bool> ok;
    const char* body;  // expected body name, or none
    // The type is set only when it is a known one: type 15 and the empty file both leave the 99
    // put there before the read.
    int32_t tagType;
    uint32_t timestamp;
    int32_t dataSize;
    // A read ends right behind the tag's data: for the unknown type 11 + 20 = 31, with the four
    // bytes after it left unread.
    int64_t position;
  } cases[] = {
      {"audio, extended timestamp", TagHeader(8, 0x000123, 0x01001000) + Bytes{0x2F} + Pattern(290, 1), true,
       "Audio Data", 8, 0x01001000, 291, 11 + 291},
      {"video", TagHeader(9, 5, 0x40) + Bytes{0x12, 1, 2, 3, 4}, true, "Video Data", 9, 0x40, 5, 16},
      {"script", TagHeader(18, 5, 0) + scriptBody, std::nullopt, "Script Data", 18, 0, 5, 0},
      {"unknown type", TagHeader(15, 20, 7) + Pattern(20, 3) + Bytes{0, 0, 0, 31}, true, nullptr, 99, 7, 20, 31},
      {"type byte only", {0x08}, false, "Audio Data", 8, 0, 0, 1},
      {"empty file", {}, false, nullptr, 99, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Opened f(c.bytes);
    CFLV_TemplateData tag;
    tag.TagType = 99;  // shows which reads set it
    const bool ok = tag.Read(f.in);
    if (c.ok) {
      EXPECT_EQ(ok, *c.ok);
      EXPECT_EQ(f.in.Position, c.position);
    }
    EXPECT_EQ(tag.GetType(), c.tagType);
    EXPECT_EQ(tag.Timestamp, c.timestamp);
    EXPECT_EQ(tag.DataSize, c.dataSize);
    // With only the type byte present, Read fails but the body already exists, as it is made
    // before the size is read. Callers can therefore find a body in a tag whose read failed.
    ASSERT_EQ(tag.GetBody() != nullptr, c.body != nullptr);
    if (!c.body) continue;
    EXPECT_EQ(Narrow(NameOf(*tag.GetBody())), c.body);
    // The tag hands its data size to the body, which uses it as the bound of its own read.
    EXPECT_EQ(tag.GetBody()->DeclaredSize, c.dataSize);
  }
}

TEST(FlvTag, ReadingAgainDropsThePreviousBody) {
  Opened f(TagHeader(8, 3, 0) + Bytes{0x2F, 0xAA, 0xBB} + TagHeader(15, 2, 0) + Bytes{0, 0});
  CFLV_TemplateData tag;
  ASSERT_TRUE(tag.Read(f.in));
  ASSERT_NE(dynamic_cast<CFLV_AudioData*>(tag.GetBody()), nullptr);
  ASSERT_TRUE(tag.Read(f.in));
  // An unknown type removes the old body but keeps the old type, so after such a read GetType
  // still says 8. Only the missing body tells that the data was skipped.
  EXPECT_EQ(tag.GetBody(), nullptr);
  EXPECT_EQ(tag.GetType(), 8);
  // The two tags take 11 + 3 and 11 + 2 bytes, so the skipped data has been passed as well.
  EXPECT_EQ(f.in.Position, f.in.Length);
}

// Payloads are borrowed, as the writer attaches its frames: the bytes come out exactly,
// and the buffer survives the tag (a body freeing it would trip the sanitizer or the heap).
TEST(FlvTag, WriteProducesHeaderBodyAndSizeFromABorrowedPayload) {
  struct Case {
    Kind kind;
    uint32_t timestamp;
    // The size in the tag header is one more than this, for the body's header byte: 417 bytes give
    // 418, and 11 + 418 = 429 in all.
    size_t payload;
    Bytes head;  // the tag header and the body's header byte
  } cases[] = {
      {Kind::Audio, 0x01001000, 3, TagHeader(8, 4, 0x01001000) + Bytes{0x2F}},
      {Kind::Video, 0x00ABCDEF, 1, TagHeader(9, 2, 0x00ABCDEF) + Bytes{0x12}},
      {Kind::Audio, 0, 0, TagHeader(8, 1, 0) + Bytes{0x2F}},
      {Kind::Audio, 40, 417, TagHeader(8, 418, 40) + Bytes{0x2F}},  // GetSize 429
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    const Bytes frame = Pattern(c.payload, 0x10);
    const Bytes copy = frame;
    std::unique_ptr<CFLV_MediaData> body = NewMedia(c.kind);
    body->AttachPayload(c.payload ? frame.data() : nullptr, static_cast<int32_t>(c.payload));
    // A capacity of 0 marks a payload the body does not own.
    EXPECT_EQ(body->PayloadCapacity(), 0);
    {
      // The inner scope destroys the tag and its body before the frame is compared, so damage done
      // on destruction would show too.
      CFLV_TemplateData tag;
      tag.Timestamp = c.timestamp;
      // 18 is deliberately wrong for both kinds: the expected headers say 8 or 9, as the body's
      // name overrides the type passed in.
      tag.SetBody(std::move(body), 18);
      const Written w = WriteToMemory(tag);
      EXPECT_TRUE(w.ok);
      EXPECT_EQ(w.bytes, c.head + frame);
      // GetSize covers the tag header and the body only, and Write adds no trailing size field
      // behind them.
      EXPECT_EQ(tag.GetSize(nullptr), static_cast<int32_t>(w.bytes.size()));
    }
    EXPECT_EQ(frame, copy);
  }
}

TEST(FlvTag, WriteRefusesWhatTheTagHeaderCannotDescribe) {
  const Bytes huge(CFLV_TemplateData::kMaxDataSize, 0);  // with the header byte one over the 24-bit size
  struct Case {
    const char* what;
    const BYTE* payload;
    // -1 stands for no body at all, as 0 would be a valid empty payload.
    int32_t length;
  } cases[] = {
      {"no body", nullptr, -1},
      {"body over 24 bits", huge.data(), static_cast<int32_t>(huge.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFLV_TemplateData tag;
    if (c.length >= 0) {
      auto video = std::make_unique<CFLV_VideoData>();
      video->AttachPayload(c.payload, c.length);
      tag.SetBody(std::move(video), 9);
    }
    const Written w = WriteToMemory(tag);
    EXPECT_FALSE(w.ok);
    // The refusal must come before the first byte, or a failed write would leave half a tag in the
    // output.
    EXPECT_TRUE(w.bytes.empty());
  }
}

TEST(FlvTag, SetBodyTakesTheTypeFromTheBodyName) {
  struct Case {
    // A factory, not a ready object, since a unique_ptr could not be moved out of the const row.
    std::function<std::unique_ptr<CFlashObject>()> make;
    // The type passed in counts only when the name is not one of the three known ones: the file
    // header keeps 12. No body at all gives 18, whatever was passed.
    int32_t type;
    int32_t tagType;
  } cases[] = {
      {[] { return std::make_unique<CFLV_VideoData>(); }, 18, 9},
      {[] { return std::make_unique<CFLV_AudioData>(); }, 9, 8},
      {[] { return std::make_unique<CFLV_ScriptData>(); }, 8, 18},
      {[] { return nullptr; }, 8, 18},
      {[] { return std::make_unique<Named>(OLESTR("Audio Data")); }, 9, 8},
      {[] { return std::make_unique<Named>(OLESTR("audio data")); }, 9, 9},  // exact case only
      {[] { return std::make_unique<Named>(OLESTR("Video Data ")); }, 8, 8},
      {[] { return std::make_unique<CFLV_Header>(); }, 12, 12},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CFlashObject> body = c.make();
    // Taken before the move, which leaves the unique_ptr empty.
    CFlashObject* raw = body.get();
    CFLV_TemplateData tag;
    EXPECT_FALSE(tag.SetBody(std::move(body), c.type));  // nothing was attached before
    EXPECT_EQ(tag.GetType(), c.tagType) << (raw ? Narrow(NameOf(*raw)) : "no body") << " with " << c.type;
    EXPECT_EQ(tag.GetBody(), raw);
  }
}

TEST(FlvTag, SetBodyHandsTheReplacedBodyBack) {
  auto audio = std::make_unique<CFLV_AudioData>();
  CFLV_AudioData* audioRaw = audio.get();
  CFLV_TemplateData tag;
  tag.SetBody(std::move(audio), 8);

  // The old body comes back owned by the caller, so its address can still be compared safely, and
  // the stale 8 becomes 9 by the new body's name.
  std::unique_ptr<CFlashObject> previous = tag.SetBody(std::make_unique<CFLV_VideoData>(), 8);
  EXPECT_EQ(previous.get(), audioRaw);
  EXPECT_EQ(tag.GetType(), 9);

  CFlashObject* videoRaw = tag.GetBody();
  std::unique_ptr<CFlashObject> detached = tag.SetBody(nullptr, 8);
  EXPECT_EQ(detached.get(), videoRaw);
  EXPECT_EQ(tag.GetBody(), nullptr);
  EXPECT_EQ(tag.GetType(), 18);
}

TEST(FlvAudio, HeaderByteFieldsBothWays) {
  struct Case {
    uint8_t byte;
    // From the top the byte holds four bits of format, two of rate, one of size and one of type:
    // 0xB6 is 1011 01 1 0, so 11, 1, 1, 0.
    int32_t format, rate, size, type;
  } cases[] = {
      {0x2F, 2, 3, 1, 1}, {0x00, 0, 0, 0, 0}, {0xB6, 11, 1, 1, 0}, {0x59, 5, 2, 0, 1}, {0xFF, 15, 3, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    Opened f({c.byte});
    CFLV_AudioData audio;
    // The declared size includes the header byte, so 1 means no payload. With 0 the read would be
    // refused.
    audio.DeclaredSize = 1;
    ASSERT_TRUE(audio.Read(f.in));
    EXPECT_EQ(audio.SoundFormat, c.format);
    EXPECT_EQ(audio.SoundRate, c.rate);
    EXPECT_EQ(audio.SoundSize, c.size);
    EXPECT_EQ(audio.SoundType, c.type);

    CFLV_AudioData written;
    written.SoundFormat = c.format;
    written.SoundRate = c.rate;
    written.SoundSize = c.size;
    written.SoundType = c.type;
    EXPECT_EQ(WriteToMemory(written).bytes, Bytes{c.byte});
  }
}

TEST(FlvAudio, SetSampleRateKnowsFourRates) {
  struct Case {
    // The match is exact: 5500 is known but 5512 is not, and an unknown rate leaves SoundRate as
    // it was.
    int32_t hz, rate;
  } cases[] = {{5500, 0}, {11025, 1}, {22050, 2}, {44100, 3}, {5512, -1}, {48000, -1}, {0, -1}};
  for (const Case& c : cases) {
    CFLV_AudioData audio;
    audio.SoundRate = -1;  // unchanged rates keep this
    audio.SetSampleRate(c.hz);
    EXPECT_EQ(audio.SoundRate, c.rate) << c.hz;
  }
}

TEST(FlvVideo, HeaderByteSetsOnlyKnownFrameTypesAndCodecs) {
  struct Case {
    uint8_t byte;
    // Each half of the byte is judged alone, and an unknown value keeps the 3 or 5 set before the
    // read: 0x84 changes only the codec, 0x19 only the frame type, 0x08 neither. The read succeeds
    // all the same.
    int32_t frameType, codecId;
  } cases[] = {
      {0x84, 3, 4}, {0x19, 1, 5}, {0x27, 2, 7}, {0x12, 1, 2}, {0x08, 3, 5}, {0x31, 3, 5},
  };
  for (const Case& c : cases) {
    Opened f({c.byte});
    CFLV_VideoData video;
    video.FrameType = 3;
    video.CodecId = 5;
    video.DeclaredSize = 1;
    ASSERT_TRUE(video.Read(f.in));
    EXPECT_EQ(video.FrameType, c.frameType) << static_cast<int>(c.byte);
    EXPECT_EQ(video.CodecId, c.codecId) << static_cast<int>(c.byte);
  }
}

TEST(FlvVideo, WriteComposesTheHeaderByte) {
  struct Case {
    // For 0x13 the shift gives 0x130, and with codec 4 the low eight bits are 0x34.
    int32_t frameType, codecId;
    uint8_t byte;
  } cases[] = {{2, 4, 0x24}, {1, 2, 0x12}, {3, 5, 0x35}, {0x13, 4, 0x34}};  // the frame type kept to 8 bits
  for (const Case& c : cases) {
    CFLV_VideoData video;
    video.FrameType = c.frameType;
    video.CodecId = c.codecId;
    EXPECT_EQ(WriteToMemory(video).bytes, Bytes{c.byte}) << c.frameType << "/" << c.codecId;
  }
}

// Every case starts with a borrowed buffer attached; "untouched" means it is still the payload.
TEST(FlvPayload, DeclaredSizeBoundsTheRead) {
  struct Case {
    const char* what;
    Kind kind;
    Bytes file;
    // The buffer is sized by this, not by what the file holds: 10 declared means 9 payload bytes
    // and a capacity of 18, though only 4 bytes follow. The short payload still counts as success,
    // with its length cut to 4.
    int32_t declared;
    bool ok;
    bool untouched;
    Bytes payload;
    int32_t capacity;
  } cases[] = {
      {"header byte only", Kind::Audio, {0x2F}, 1, true, false, {}, 0},
      {"no room for the header byte", Kind::Audio, {0x2F, 0xAA}, 0, false, true, {}, 0},
      {"negative size", Kind::Video, {0x12, 0xAA}, -7, false, true, {}, 0},
      {"whole payload", Kind::Video, {0x12, 1, 2}, 3, true, false, {1, 2}, 4},
      {"file ends inside the payload", Kind::Audio, {0x2F, 1, 2, 3, 4}, 10, true, false, {1, 2, 3, 4}, 18},
      {"file ends before the header byte", Kind::Audio, {}, 5, false, true, {}, 0},
  };
  const Bytes borrowed = {0xEE, 0xEE, 0xEE};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Opened f(c.file);
    std::unique_ptr<CFLV_MediaData> body = NewMedia(c.kind);
    body->AttachPayload(borrowed.data(), 3);
    body->DeclaredSize = c.declared;
    EXPECT_EQ(body->Read(f.in), c.ok);
    EXPECT_EQ(body->PayloadCapacity(), c.capacity);
    // A read that fails at the header byte must leave the attached payload in place. Once that
    // byte is read the old payload is gone, even if the new one is empty.
    if (c.untouched) {
      EXPECT_EQ(body->Payload(), borrowed.data());
      EXPECT_EQ(body->PayloadLength(), 3);
    } else {
      ASSERT_EQ(body->PayloadLength(), static_cast<int32_t>(c.payload.size()));
      EXPECT_EQ(Bytes(body->Payload(), body->Payload() + body->PayloadLength()), c.payload);
    }
    // Reading must go into the body's own buffer and never into the borrowed one.
    EXPECT_EQ(borrowed, Bytes({0xEE, 0xEE, 0xEE}));
  }
}

TEST(FlvPayload, BufferGrowsToTwiceTheNeedAndIsReused) {
  struct Step {
    size_t payload;
    // Growth happens only when the payload does not fit: 100 makes 200, 50 fits, 300 makes 600,
    // and 600 just fits. The capacity never shrinks.
    int32_t capacity;
    bool reused;
  } steps[] = {{100, 200, false}, {50, 200, true}, {300, 600, false}, {600, 600, true}};
  Bytes file;
  for (const Step& s : steps) file = file + Bytes{0x2F} + Pattern(s.payload, static_cast<uint8_t>(s.payload));
  Opened f(file);
  CFLV_AudioData audio;
  const BYTE* previous = nullptr;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.payload);
    // The bodies lie back to back in the file, so this exact bound is what makes each read stop
    // where the next body starts.
    audio.DeclaredSize = static_cast<int32_t>(s.payload + 1);
    ASSERT_TRUE(audio.Read(f.in));
    EXPECT_EQ(audio.PayloadCapacity(), s.capacity);
    if (s.reused) {
      EXPECT_EQ(audio.Payload(), previous);  // after growth the heap may hand back the same address
    }
    EXPECT_EQ(Bytes(audio.Payload(), audio.Payload() + audio.PayloadLength()),
              Pattern(s.payload, static_cast<uint8_t>(s.payload)));
    previous = audio.Payload();
  }
}

// The original is changed and destroyed after cloning; the clone must still write the same bytes.
TEST(FlvClone, ClonesAreDeepAndIndependent) {
  struct Case {
    const char* what;
    // The frame belongs to the loop below, so borrowed payloads stay valid after the factory
    // returns and can be overwritten there.
    std::function<std::unique_ptr<CFlashObject>(Bytes& frame)> make;
  } cases[] = {
      {"header",
       [](Bytes&) {
         auto h = std::make_unique<CFLV_Header>();
         h->Signature = {{'A', 'B', 'C'}};
         h->Version = 3;
         h->HasAudio = 1;
         h->DataOffset = 0x1234;
         return h;
       }},
      {"tag with a payload it read",
       [](Bytes&) {
         Opened f(TagHeader(9, 4, 0x02000010) + Bytes{0x24, 7, 8, 9});
         auto tag = std::make_unique<CFLV_TemplateData>();
         // EXPECT, because ASSERT returns without a value and cannot be used in a lambda that
         // returns one.
         EXPECT_TRUE(tag->Read(f.in));
         return tag;
       }},
      {"tag with a borrowed payload",
       [](Bytes& frame) {
         auto audio = std::make_unique<CFLV_AudioData>();
         audio->SoundFormat = 1;
         audio->AttachPayload(frame.data(), static_cast<int32_t>(frame.size()));
         auto tag = std::make_unique<CFLV_TemplateData>();
         tag->Timestamp = 1234;
         tag->SetBody(std::move(audio), 8);
         return tag;
       }},
      {"bare body with a borrowed payload",
       [](Bytes& frame) {
         auto video = std::make_unique<CFLV_VideoData>();
         video->AttachPayload(frame.data(), static_cast<int32_t>(frame.size()));
         return video;
       }},
      {"tag without a body", [](Bytes&) { return std::make_unique<CFLV_TemplateData>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes frame = Pattern(40, 0x30);
    std::unique_ptr<CFlashObject> original = c.make(frame);
    const Written before = WriteToMemory(*original);
    std::unique_ptr<CFlashObject> clone = original->Clone();
    EXPECT_EQ(NameOf(*clone), NameOf(*original));

    const auto* tag = dynamic_cast<const CFLV_TemplateData*>(clone.get());
    const CFlashObject* body = tag ? tag->GetBody() : clone.get();
    // The cast gives null for a file header and for a tag without a body, which skips the check.
    if (const auto* media = dynamic_cast<const CFLV_MediaData*>(body)) {
      EXPECT_EQ(media->PayloadCapacity(), media->PayloadLength());  // owned, exactly sized
    }
    // A clone still sharing the frame would now write zeros, and one sharing the original's buffer
    // would read freed memory.
    std::fill(frame.begin(), frame.end(), 0);
    original.reset();
    const Written after = WriteToMemory(*clone);
    // Compared with the first write and not with true, since a tag without a body refuses to be
    // written and its clone must refuse as well.
    EXPECT_EQ(after.ok, before.ok);
    EXPECT_EQ(after.bytes, before.bytes);
  }
}
