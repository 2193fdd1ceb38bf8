#include "tools/flvtool/Usage.h"

namespace telo::flvtool {

const char kUsage[] = R"(usage: flvtool COMMAND ...

A host program for the TeloFLVFile3 COM server: it creates CFLVFile3 by its ProgID
and reads and writes FLV files through ITeloVideoFileTemplate only.

  info FILE [--json]
      The streams as the component reports them after OpenFile, and the file's
      onMetaData numbers and booleans. --json prints one JSON object:
      {"file", "video": null | {fourcc, width, height, frameRate, frames, durationMs,
      bitRate}, "audio": null | {formatTag, sampleRate, channels, bitsPerSample,
      durationMs, bitRate}, "metadata": null | {name: number | boolean}}.
      formatTag is the wave format tag of the file's sound, read from its first audio
      tag; the sample format is that of the decoded PCM.

  decode FILE [--frames DIR] [--wav OUT.wav] [--md5] [--from MS] [--to MS]
      Decodes through ReadVideo and ReadAudio, after Seek(--from) when given and up to
      --to. --frames writes DIR/frame_NNNNNN.png from 0 in delivery order; --wav writes
      the delivered PCM; --md5 prints "INDEX TIME_MS MD5" per picture, the MD5 of its
      packed YUV 4:2:0 planes (what ffmpeg -f framemd5 -pix_fmt yuv420p hashes).

  thumbs FILE -o SHEET.png [--count N] [--width W]
      A contact sheet of N pictures (default 12) at evenly spaced times, each reached
      with Seek, W pixels wide each (default 160).

  encode INPUT [INPUT2] -o OUT.flv [--fourcc H263|VP60|VP61|VP62] [--bitrate BPS]
         [--audio-bitrate BPS] [--rate FPS]
      Writes OUT.flv through the component: video from the first input that has it,
      sound from the first that has it (for example a .y4m and a .wav). The native
      build reads anything FFmpeg reads; the Windows build reads y4m and WAV files.
      Sound is brought to 11025, 22050 or 44100 Hz, mono or stereo, and written as
      MP3. VP6 needs an installed Video for Windows codec for that FourCC.
      Defaults: H263, 800000 bit/s video, 128000 bit/s sound, the input's frame rate.

  demo [DIR]
      Ten seconds of a moving test pattern and a tone written to DIR/demo.flv (default
      DIR: flvtool-demo), opened again and decoded: DIR/demo.wav, DIR/demo-sheet.png
      and a summary.

Before each command flvtool registers the two COM servers that lie beside it,
TeloFLVFile3 and medialib, by loading them and calling their DllRegisterServer. It
does not unregister them: natively the registry is the process's own and goes with
it; on Windows the entries stay in HKEY_CLASSES_ROOT (under Wine: in the prefix),
pointing at these modules, and are rewritten on every run.

Exit codes:
  0  success
  1  the component or the media library reported a failure; its description and
     HRESULT are printed
  2  the command line is wrong
  3  a file could not be read or written, or lacks what the command needs
  4  a server module beside flvtool is missing or would not register
)";

}  // namespace telo::flvtool
