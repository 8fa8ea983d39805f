#!/bin/sh
# Runs the show: in a window when a display is there, otherwise headless,
# recording the run to out/ (a video and the frame log).
set -e
BUILD=${1:-build}
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
  exec "$BUILD/lumenf"
fi
mkdir -p out
echo "No display: recording the show to out/ (out/lumenflare.mp4, out/frames.tsv)"
# --autoplay writes the default configuration to C: when there is none and
# skips the setup's screens, so that nobody has to answer them. The whole
# run waits on the video encoders (one x264 per core, each taking a second
# of frames in turn): a fast x264 preset, unless LUMENF_VIDEO_PRESET already
# names one.
: "${LUMENF_VIDEO_PRESET:=ultrafast}"
export LUMENF_VIDEO_PRESET
status=0
# 640x480 (the show's 320x400 at 4:3, twice over): the encoder keeps up with
# the machine; --video's own default is 1280x960 for a sharper file.
"$BUILD/lumenf" --autoplay --headless --record out --video out/lumenflare.mp4 \
  --video-size 640x480 || status=$?
if [ "$status" = 0 ]; then
  echo "Recorded: out/lumenflare.mp4 ($(($(wc -l < out/frames.tsv) - 1)) frames in out/frames.tsv)"
else
  echo "The recording ended with status $status" >&2
fi
exit "$status"
