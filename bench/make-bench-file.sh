#!/bin/sh
# Makes the read-path benchmarks' file: an hour of 320x240 25 fps Sorenson H.263 with
# 44.1 kHz stereo MP3, about 240 MB and 228,000 tags, and what ffprobe counts in it:
#   NAME.packets   "video N" / "audio N"
# and a one-second file of the same kind beside it, DIR/warmup.flv.
# Written under a temporary name first, so an interrupted run leaves nothing half made.
set -eu
flv=$1
name=${flv%.flv}
mkdir -p "$(dirname "$flv")"
encode() { # seconds output
  ffmpeg -nostdin -v error -y \
    -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 \
    -t "$1" -c:v flv1 -b:v 400k -c:a libmp3lame -ac 2 -b:a 128k -f flv "$2"
}
encode 1 "$(dirname "$flv")/warmup.flv"
encode 3600 "$flv.part"
ffprobe -v error -count_packets -show_entries stream=codec_type,nb_read_packets -of csv=p=0 "$flv.part" \
  | tr ',' ' ' > "$name.packets"
mv "$flv.part" "$flv"
