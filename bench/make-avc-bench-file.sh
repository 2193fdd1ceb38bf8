#!/bin/sh
# Makes the H.264 read benchmark's file: ten minutes of 640x360 25 fps x264 High with
# B-frames and 44.1 kHz stereo AAC, and what ffprobe counts in it:
#   NAME.packets   "video N" / "audio N"
# Written under a temporary name first, so an interrupted run leaves nothing half made.
set -eu
flv=$1
name=${flv%.flv}
mkdir -p "$(dirname "$flv")"
ffmpeg -nostdin -v error -y \
  -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 \
  -t 600 -c:v libx264 -profile:v high -preset veryfast -b:v 1200k -g 50 -bf 3 -c:a aac -ac 2 -b:a 128k \
  -f flv "$flv.part"
ffprobe -v error -count_packets -show_entries stream=codec_type,nb_read_packets -of csv=p=0 "$flv.part" \
  | tr ',' ' ' > "$name.packets"
mv "$flv.part" "$flv"
