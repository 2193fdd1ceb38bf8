// Measures MP3 sound by walking its frame headers, keeping running totals over every
// buffer of one file so that the opening code can trust its own duration, not the metadata.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CMP3Parser {
 public:
  // One MPEG audio frame header, read as a big-endian word.
  class CFrameHeader {
   public:
    virtual ~CFrameHeader() = default;

    void SetHeader(const uint8_t* bytes);  // reads four bytes
    // The one judge of a header: the sync bits, and no reserved version, layer, bit-rate index
    // (free format included), sampling index or emphasis.
    bool IsValid() const;
    int GetVersion() const;     // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5, 0 reserved
    int GetSampleRate() const;  // Hz; 0 for a reserved version or index
    int GetBitRate() const;     // kbit/s; 0 for index 0, index 15 or the reserved layer
    int GetPadding() const;     // the extra byte a padded frame carries

   private:
    uint32_t Field(int lowBit, int width) const { return (m_header >> lowBit) & ((1u << width) - 1); }

    // By version bits: 00 MPEG-2.5, 01 reserved, 10 MPEG-2, 11 MPEG-1.
    static constexpr std::array<int, 4> kVersions = {3, 0, 2, 1};
    static constexpr std::array<std::array<int, 4>, 4> kSampleRates = {{
        {11025, 12000, 8000, 0},
        {0, 0, 0, 0},
        {22050, 24000, 16000, 0},
        {44100, 48000, 32000, 0},
    }};
    // By the low version bit (1 MPEG-1, 0 the lower sampling rates), then the layer bits
    // (00 reserved, 01 Layer III, 10 Layer II, 11 Layer I), then the bit-rate index.
    using Row = std::array<int, 16>;
    static constexpr Row kNone = {};
    static constexpr Row kLowLayer23 = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr Row kLowLayer1 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
    static constexpr Row kLayer3 = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr Row kLayer2 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
    static constexpr Row kLayer1 = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
    static constexpr std::array<std::array<Row, 4>, 2> kBitRates = {{
        {kNone, kLowLayer23, kLowLayer23, kLowLayer1},
        {kNone, kLayer3, kLayer2, kLayer1},
    }};

    uint32_t m_header = 0;
  };

  CMP3Parser();

  void Reset();
  // Adds the frames found in one buffer to the totals; returns their duration in ms.
  double Scan(const uint8_t* buffer, size_t length);

  int32_t SampleRate = 0;   // Hz of the first frame since Reset; later frames must match it
  int32_t MpegVersion = 0;  // 1, 2 or 3 (MPEG-2.5), from that first frame
  int32_t BitRate = 0;      // bit/s: the first frame's, then the average over all bytes scanned
  int64_t TotalBytes = 0;
  double TotalDuration = 0.0;  // ms

 private:
  static constexpr size_t kHeaderSize = 4;

  bool Accepts() const;
  void Establish();
  uint64_t FrameLength() const;
  double FrameDuration() const;
  void UpdateBitRate();

  CFrameHeader m_header;  // reused for every position examined
};
