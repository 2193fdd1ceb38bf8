// Opening files made by the test and reading back what CFLVFile3 delivers, through its
// interface only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TeloMedia.h"
#include "support/ComponentHost.h"
#include "support/FlvBuilder.h"
#include "support/TempFile.h"

namespace telo::test {

// A delivered video frame as the reference decoder makes it: the FourCC it was given, the
// length and the bytes of the compressed frame.
struct Frame {
  bool present = false;
  double time = 0.0;
  double duration = 0.0;
  VARIANT_BOOL discontinuity = 0;
  DWORD fourcc = 0;
  std::vector<uint8_t> bytes;
};

// Delivered sound: the leading wave format header and the PCM bytes after it.
struct Sound {
  bool present = false;
  double time = 0.0;
  double duration = 0.0;
  VARIANT_BOOL discontinuity = 0;
  std::vector<uint8_t> header;
  std::vector<uint8_t> pcm;
};

class ReaderFixture : public ComponentHost {
 protected:
  // Writes the file and opens it; the file lives as long as the test.
  HRESULT Open(const FlvBuilder& flv);
  std::string Write(const std::vector<uint8_t>& bytes);
  HRESULT OpenPath(const std::string& path);

  Frame ReadFrame();
  Sound ReadSamples(LONG samples);
  Sound ReadDuration(double ms);
  double VideoTime();
  double AudioTime();
  double VideoDuration();
  double AudioDuration();

 private:
  std::vector<std::unique_ptr<TempFile>> m_files;
};

Frame FrameOf(IUnknown* delivered);
Sound SoundOf(IUnknown* delivered);

// Audio tag headers of the test files: 16-bit stereo PCM at 44.1 kHz unless told.
AudioHeader PcmAudio(uint8_t rate = 3, bool stereo = true, bool sixteenBits = true);

}  // namespace telo::test
