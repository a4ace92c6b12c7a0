#!/usr/bin/env bash
# Converts recordings that Debian ships (alsa-utils' spoken channel names, the freedesktop sound
# theme's chimes) to 16-bit mono WAV at 48 kHz, and judges the suggested threshold on them.
#   real_recordings.sh ENGINE_TESTS
set -euo pipefail
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
for f in /usr/share/sounds/alsa/Front_Center.wav /usr/share/sounds/alsa/Rear_Left.wav \
    /usr/share/sounds/freedesktop/stereo/{audio-channel-front-left,complete,alarm-clock-elapsed,phone-incoming-call}.oga; do
    name=$(basename "${f%.*}")
    sox "$f" -c 1 -b 16 "$folder/$name.wav" rate 48000
done
VORN_RECORDINGS="$folder" "$1" --gtest_filter='RealRecordings.*'
