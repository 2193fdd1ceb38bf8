#!/bin/sh
# Makes the write benchmarks' input: a minute of raw pictures and sound, as a host holds
# them before it writes: DIR/write.yuv (320x240 I420, 25 fps, 1500 pictures) and
# DIR/write.pcm (44.1 kHz stereo, 16-bit little-endian). Written under temporary names
# first, so an interrupted run leaves nothing half made.
set -eu
dir=$1
mkdir -p "$dir"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -t 60 -pix_fmt yuv420p -f rawvideo \
  "$dir/write.yuv.part"
ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100 -t 60 -ac 2 -f s16le "$dir/write.pcm.part"
mv "$dir/write.yuv.part" "$dir/write.yuv"
mv "$dir/write.pcm.part" "$dir/write.pcm"
