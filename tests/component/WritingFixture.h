// A CFLVFile3 about to write a file: the formats a host picks from the offered ones, the
// file it creates, and the file read back after closing.
#pragma once

#include <string>

#include "FlvFileView.h"
#include "support/ComponentHost.h"
#include "support/TempFile.h"
#include "support/TestCodec.h"

namespace telo::test {

class WritingFixture : public ComponentHost {
 protected:
  static constexpr LONG kWidth = 64;
  static constexpr LONG kHeight = 48;

  // Offered format `index`, given a size, rate and bit rate, handed to videoFormat; one
  // video track.
  void ChooseVideo(double frameRate, LONG index = 0, LONG bitRate = 300000);
  // The offered MP3 format at `rate`, handed to audioFormat; one audio track.
  void ChooseAudio(LONG rate, LONG channels = 2, LONG bits = 16, LONG bitRate = 96000);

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
