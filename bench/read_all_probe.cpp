// The host process of wine_read, built natively and for Windows over the reference media
// library: registers the modules, opens FILE and reads every picture and all the sound to
// the end as a player does (a picture, then a video frame's length of sound). Prints
// open_s, read_s and all_s (wall, the open included) with the counts as key=value lines;
// exits 1 with a message when something fails.
//   read_all_probe FILE
#include <cstdio>
#include <string>

#include "ComponentHost.h"
#include "HostReads.h"

namespace telo::bench {
namespace {

void Run(const std::string& path) {
  const ComponentHost host({TELO_SERVER_MODULE, TELO_MEDIALIB_MODULE});
  const ComPtr<ITeloVideoFileTemplate> file = host.CreateFileObject();
  const Stopwatch all;
  OpenTimed(*file.get(), path);
  VideoReads video(*file.get());
  SoundReads sound(*file.get());
  const Stopwatch watch;
  bool pictures = true, samples = true;
  while (pictures || samples) {
    if (pictures) pictures = video.Next();
    if (samples) samples = sound.Next();
  }
  PrintTimes("read", watch);
  PrintTimes("all", all);
  Print("frames", video.frames);
  Print("failed_frames", video.failed);
  Print("reads", sound.reads);
  Print("pcm_bytes", sound.pcmBytes);
}

}  // namespace
}  // namespace telo::bench

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_all_probe FILE\n");
    return 2;
  }
  try {
    telo::bench::Run(argv[1]);
    return 0;
  } catch (...) {
    std::fprintf(stderr, "read_all_probe: failed with 0x%08X\n",
                 static_cast<unsigned>(telo::CurrentExceptionToHResult()));
    return 1;
  }
}
