// A CFLVFile3 about to write a file: the formats a host picks from the offered ones, the
// file it creates, and the file read back after closing.
#pragma once

#include <string>

#include "FlvFileView.h"
#include "support/ComponentHost.h"
#include "support/TempFile.h"
#include "support/TestCodec.h"

namespace telo::test {

// The offered audio formats' places: MP3, then AAC (tag 255).
constexpr LONG kOfferedMp3 = 2;
constexpr LONG kOfferedAac = 3;

class WritingFixture : public ComponentHost {
 protected:
  static constexpr LONG kWidth = 64;
  static constexpr LONG kHeight = 48;

  // Offered format `index`, given a size, rate and bit rate, handed to videoFormat; one
  // video track.
  void ChooseVideo(double frameRate, LONG index = 0, LONG bitRate = 300000);
  // The place of the offered video format of the FourCC; -1 when none is offered.
  LONG OfferedVideoIndex(DWORD fourCC);
  // The offered MP3 format (or the one at `index`) at `rate`, handed to audioFormat; one
  // audio track.
  void ChooseAudio(LONG rate, LONG channels = 2, LONG bits = 16, LONG bitRate = 96000, LONG index = kOfferedMp3);

  HRESULT Create();
  HRESULT WriteVideoAt(double time, double duration, bool discontinuity = false);
  // CloseFile, which must succeed, then the file as written.
  FlvFileView CloseAndRead();
  FlvFileView Read() const { return FlvFileView::Parse(output.Read()); }

  TempFile output{"out.flv"};
};

// A test compressor installed under `fourcc`, otherwise as the defaults make it.
CodecBehaviour CompressorFor(DWORD fourcc);

// The description of the thread's error object, taking it.
std::string TakeErrorDescription();

}  // namespace telo::test
