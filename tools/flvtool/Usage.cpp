/*
 * Holds the whole help text as one constant string, with no logic of its own. The text restates
 * facts that are defined in code elsewhere: its exit code table follows the ExitCode values, and
 * its thumbs synopsis follows the options that ThumbsCommand parses. Nothing here is generated
 * from those definitions, so a change to an option, a default or an exit code has to be carried
 * into the text by hand. The header is included for more than form, since its extern declaration
 * gives the constant external linkage.
 */
#include "tools/flvtool/Usage.h"

namespace telo::flvtool {

// A const object at namespace scope is local to its source file unless an earlier declaration says
// extern; without the one in Usage.h, other files could not link to this array. In the raw string,
// line breaks, indentation, quotes and backslashes stand exactly as typed, so the layout here is
// the layout of the text itself. It starts right after the opening parenthesis, which avoids a
// blank first line, and ends with a newline. A closing parenthesis directly followed by a double
// quote would end the literal early, so wording must avoid that pair.
const char kUsage[] = R"(usage: flvtool COMMAND ... [--quiet]

A host program for the TeloFLVFile3 COM server: it creates CFLVFile3 by its ProgID
and reads and writes FLV files through ITeloVideoFileTemplate, and asks
ITeloFLVFileEx what the opening passed over as damage.

When stderr is a terminal, a progress bar shows the opening of a file and the
pictures and sound done while decoding, thumbing and encoding; --quiet turns it
off. Ctrl-C stops a command at the next frame (an opening through the event's
Cancel) with exit code 130. Outputs appear under their names only when complete;
an interrupted encode closes its FLV properly and keeps it.

  info FILE [--json]
      The streams as the component reports them after OpenFile, the file's onMetaData
      numbers and booleans, and the stretches of damage the opening passed over.
      --json prints one JSON object:
      {"file", "video": null | {fourcc, width, height, frameRate, frames, durationMs,
      bitRate}, "audio": null | {formatTag, sampleRate, channels, bitsPerSample,
      durationMs, bitRate}, "metadata": null | {name: number | boolean},
      "damaged": [{offset, bytes}]} (empty when none).
      formatTag is the wave format tag the component gives the file's sound (255 for
      AAC); the sample format is that of the decoded PCM.

  decode FILE [--frames DIR] [--wav OUT.wav] [--md5] [--from MS] [--to MS]
      Decodes through ReadVideo and ReadAudio, after Seek(--from) when given and up to
      --to. --frames writes DIR/frame_NNNNNN.png from 0 in delivery order; --wav writes
      the delivered PCM; --md5 prints "INDEX TIME_MS MD5" per picture, the MD5 of its
      packed YUV 4:2:0 planes (what ffmpeg -f framemd5 -pix_fmt yuv420p hashes).
      A stream that delivers nothing, or pictures that fail to decode, end with
      exit code 1 and a line saying how many of how many failed; --wav then
      writes a valid WAV file of the sound delivered, or none.

  thumbs FILE -o SHEET.png [--count N] [--width W]
      A contact sheet of N pictures (default 12) at evenly spaced times, each reached
      with Seek, W pixels wide each (default 160). Fails when no picture decodes.

  encode INPUT [INPUT2] -o OUT.flv [--fourcc H263|VP60|VP61|VP62|AVC1]
         [--audio mp3|aac] [--bitrate BPS] [--audio-bitrate BPS] [--rate FPS]
      Writes OUT.flv through the component: video from the first input that has it,
      sound from the first that has it (for example a .y4m and a .wav). The native
      build reads anything FFmpeg reads; the Windows build reads y4m and WAV files.
      AVC1 is H.264. Sound is brought to mono or stereo at 11025, 22050 or 44100 Hz
      and written as MP3, or with --audio aac at 22050, 44100 or 48000 Hz as AAC.
      VP6 needs an installed Video for Windows codec for that FourCC.
      Defaults: H263 and mp3, 800000 bit/s video, 128000 bit/s sound, the input's
      frame rate.

  demo [DIR]
      Ten seconds of a moving test pattern and a tone written to DIR/demo.flv (default
      DIR: flvtool-demo), opened again and decoded: DIR/demo.wav, DIR/demo-sheet.png
      and a summary.

Before each command flvtool registers the two COM servers that lie beside it,
TeloFLVFile3 and medialib, by loading them and calling their DllRegisterServer. It
does not unregister them: natively the registry is the process's own and goes with
it; on Windows the entries stay in HKEY_CLASSES_ROOT (under Wine: in the prefix),
pointing at these modules, and are rewritten on every run.

decode, thumbs, encode and demo need a media library with codecs. The Windows
medialib.dll carries only the reference backend, which says it has none; there
these commands stop with exit code 1, and info works.

Exit codes (every message names the file it is about):
  0    success
  1    the component or the media library reported a failure (its description
       and HRESULT are printed), or decoding lost pictures or sound
  2    the command line is wrong
  3    a file does not exist or cannot be read or written (with the system's
       reason), or lacks what the command needs
  4    a server module beside flvtool is missing or would not register
  130  interrupted by Ctrl-C
)";

}  // namespace telo::flvtool
