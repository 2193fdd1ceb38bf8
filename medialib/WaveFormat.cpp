/*
 * Reads and writes wave format headers one byte at a time, so struct padding and the host's byte
 * order play no part. Reading takes in the fixed header and counts its extension without copying
 * it. Writing appends to the caller's vector; extraSize goes out as it stands, so it must already
 * count the extension appended next.
 */
#include "medialib/WaveFormat.h"

namespace telo::medialib {
namespace {

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The high half is cast before the shift, as 0x8000 or more shifted by 16 would not fit a signed
// int.
uint32_t Read32(const uint8_t* p) { return Read16(p) | static_cast<uint32_t>(Read16(p + 2)) << 16; }

void Append16(std::vector<uint8_t>* out, uint16_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}
void Append32(std::vector<uint8_t>* out, uint32_t value) {
  Append16(out, static_cast<uint16_t>(value));
  Append16(out, static_cast<uint16_t>(value >> 16));
}

}  // namespace

size_t WaveFormat::Read(const uint8_t* data, size_t size, WaveFormat* format) {
  *format = WaveFormat{};
  if (!data || size < kWaveFormatSize) return 0;
  WaveFormat read;
  read.formatTag = Read16(data);
  read.channels = Read16(data + 2);
  read.samplesPerSec = Read32(data + 4);
  read.avgBytesPerSec = Read32(data + 8);
  read.blockAlign = Read16(data + 12);
  read.bitsPerSample = Read16(data + 14);
  read.extraSize = Read16(data + 16);
  // Here size is at least 18, so the subtraction cannot wrap. With size 30, an extraSize of 12
  // passes and 30 is returned; 13 returns 0 with *format left at its defaults.
  if (read.extraSize > size - kWaveFormatSize) return 0;
  *format = read;
  return kWaveFormatSize + read.extraSize;
}

void WaveFormat::AppendTo(std::vector<uint8_t>* out) const {
  Append16(out, formatTag);
  Append16(out, channels);
  Append32(out, samplesPerSec);
  Append32(out, avgBytesPerSec);
  Append16(out, blockAlign);
  Append16(out, bitsPerSample);
  Append16(out, extraSize);
}

void Mp3WaveExtension::AppendTo(std::vector<uint8_t>* out) const {
  Append16(out, id);
  Append32(out, flags);
  Append16(out, blockSize);
  Append16(out, framesPerBlock);
  Append16(out, codecDelay);
}

void HeAacWaveExtension::AppendTo(std::vector<uint8_t>* out) const {
  Append16(out, payloadType);
  Append16(out, profileLevel);
  Append16(out, structType);
  Append16(out, reserved1);
  Append32(out, reserved2);
}

}  // namespace telo::medialib
