#!/bin/sh
# Inputs for the tool's tests, made by ffmpeg, with ffmpeg's own raw view of them:
#   clip.y4m     176x144, 30 fps, 2 s (60 pictures); clip.yuv the same pictures raw
#   tone48k.wav  48 kHz stereo 16-bit, 2 s;  tone11k.wav 11025 Hz mono 8-bit, 1 s
#   long.flv     640x480 H.263 and MP3, 60 s: long enough to watch and to interrupt
#   nellymoser.flv, speex.flv, screen.flv  1 s of codecs no platform library decodes
set -eu
out=$1
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -nostdin -v error -y "$@"; }
ff -f lavfi -i testsrc=size=176x144:rate=30 -t 2 -pix_fmt yuv420p clip.y4m
ff -i clip.y4m -f rawvideo -pix_fmt yuv420p clip.yuv
ff -f lavfi -i sine=frequency=500:sample_rate=48000 -t 2 -af 'pan=stereo|c0=c0|c1=c0' -c:a pcm_s16le tone48k.wav
ff -f lavfi -i sine=frequency=300:sample_rate=11025 -t 1 -ac 1 -c:a pcm_u8 tone11k.wav
ff -f lavfi -i testsrc=size=640x480:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t 60 \
  -c:v flv1 -b:v 2M -c:a libmp3lame -b:a 128k -ac 2 long.flv
ff -f lavfi -i sine=frequency=440:sample_rate=22050 -t 1 -c:a nellymoser -ac 1 nellymoser.flv
ff -f lavfi -i sine=frequency=440:sample_rate=16000 -t 1 -c:a libspeex -ac 1 speex.flv
ff -f lavfi -i testsrc=size=160x120:rate=10 -t 1 -c:v flashsv screen.flv
touch stamp
