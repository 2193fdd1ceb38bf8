// The floor under the read benchmarks: libavformat demuxing the file and libavcodec
// decoding one stream (one thread), with no copy and no object around the frames. What
// ReadVideo and ReadAudio cost beyond this is the component's and the media library's.
//   decode_floor video|audio FILE   prints read_s, read_cpu_s, frames and samples as key=value lines
#include <cstdio>
#include <memory>
#include <string>

#include "Stopwatch.h"
#include "medialib/ffmpeg/AvOwners.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// avformat_close_input wants the address of the pointer: it closes the file, frees the context and
// nulls p, which is only the deleter's own copy.
struct InputDeleter {
  void operator()(AVFormatContext* p) const noexcept { avformat_close_input(&p); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;

using telo::medialib::av::CodecContextPtr;
using telo::medialib::av::FramePtr;
using telo::medialib::av::PacketPtr;

InputPtr OpenInput(const char* path) {
  AVFormatContext* opened = nullptr;
  // On failure libavformat frees the context itself and leaves the pointer null, so nothing needs
  // an owner until the open has succeeded.
  if (avformat_open_input(&opened, path, nullptr, nullptr) < 0) return nullptr;
  InputPtr input(opened);
  // Packets read ahead here are buffered and handed out again by av_read_frame, so probing costs
  // DecodeAll no frames.
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
  return input;
}

CodecContextPtr OpenDecoder(const AVStream& stream) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!codec) return nullptr;
  CodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) return nullptr;
  // Has to be set before avcodec_open2, which sets up the decoder's threads.
  context->thread_count = 1;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

struct Counts {
  long long frames = 0;
  long long samples = 0;
};

// Takes frames until the decoder wants another packet (EAGAIN) or has been flushed (EOF); another
// error gives false.
bool Drain(AVCodecContext& decoder, AVFrame& frame, Counts& counts) {
  int received;
  while ((received = avcodec_receive_frame(&decoder, &frame)) == 0) {
    ++counts.frames;
    // Counted per channel: a stereo frame of 1152 samples adds 1152. Video frames carry 0.
    counts.samples += frame.nb_samples;
    av_frame_unref(&frame);
  }
  return received == AVERROR(EAGAIN) || received == AVERROR_EOF;
}

bool DecodeAll(AVFormatContext& input, int index, AVCodecContext& decoder, Counts& counts) {
  const PacketPtr packet(av_packet_alloc());
  const FramePtr frame(av_frame_alloc());
  if (!packet || !frame) return false;
  while (av_read_frame(&input, packet.get()) >= 0) {
    const bool ours = packet->stream_index == index;
    // Every packet sent is followed by a full Drain, so the decoder has room for the next one.
    // Other streams' packets are read and dropped.
    const int sent = ours ? avcodec_send_packet(&decoder, packet.get()) : 0;
    // The decoder holds its own reference by now. Unreferencing also resets stream_index, which is
    // why `ours` is taken first.
    av_packet_unref(packet.get());
    if (sent < 0 || (ours && !Drain(decoder, *frame, counts))) return false;
  }
  // A null packet starts the flush, which brings out frames the decoder still holds back, such as
  // reordered pictures.
  return avcodec_send_packet(&decoder, nullptr) >= 0 && Drain(decoder, *frame, counts);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: decode_floor video|audio FILE\n");
    return 2;
  }
  const AVMediaType type = std::string(argv[1]) == "audio" ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO;
  const InputPtr input = OpenInput(argv[2]);
  // A failed open or a missing stream gives a negative index and so a null decoder; one check
  // below covers them all.
  const int index = input ? av_find_best_stream(input.get(), type, -1, -1, nullptr, 0) : -1;
  const CodecContextPtr decoder = index >= 0 ? OpenDecoder(*input->streams[index]) : nullptr;
  if (!decoder) {
    std::fprintf(stderr, "decode_floor: cannot open %s for decoding\n", argv[2]);
    return 1;
  }
  Counts counts;
  // Started after opening and probing, so the figures cover demuxing, decoding and the final
  // flush.
  const telo::bench::Stopwatch watch;
  if (!DecodeAll(*input, index, *decoder, counts)) {
    std::fprintf(stderr, "decode_floor: decoding failed\n");
    return 1;
  }
  const double wall = watch.Wall(), cpu = watch.Cpu();
  std::printf("read_s=%.6f\nread_cpu_s=%.6f\nframes=%lld\nsamples=%lld\n", wall, cpu, counts.frames, counts.samples);
  return 0;
}
