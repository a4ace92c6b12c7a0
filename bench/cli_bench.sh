#!/usr/bin/env bash
# Times zr-tarrow against SoX's and ffmpeg's silence removers and a plain decode-and-encode
# copy, all in one run on the same generated hour of speech-like stereo (48 kHz, 24-bit), and
# prints each one's time and peak memory with the ratios that matter.
#   bench/cli_bench.sh [build folder] [minutes]   (defaults: build, 60)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
minutes="${2:-60}"
tool="$build/app/zr-tarrow/zr-tarrow"
[ -x "$tool" ] || { echo "build zr-tarrow first: cmake --build $build --target zr-tarrow"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.local/state"
mkdir -p "$HOME"

# Ten seconds of "speech": bursts of shaped noise and tone between pauses of varied length,
# over a faint noise floor, then repeated for the whole length.
sox -n -r 48000 -c 2 -b 24 "$work/phrase.wav" \
    synth 0.6 pinknoise tremolo 4 80 vol 0.4 : synth 0.35 sine 0 vol 0 : \
    synth 1.4 pinknoise tremolo 3 70 vol 0.35 : synth 0.9 sine 0 vol 0 : \
    synth 0.8 pinknoise tremolo 5 60 vol 0.4 : synth 0.25 sine 0 vol 0 : \
    synth 2.1 pinknoise tremolo 4 75 vol 0.3 : synth 1.6 sine 0 vol 0 : \
    synth 1.2 pinknoise tremolo 6 65 vol 0.4 : synth 0.8 sine 0 vol 0
sox -n -r 48000 -c 2 -b 24 "$work/floor.wav" synth 10 whitenoise vol 0.001
sox -m "$work/phrase.wav" "$work/floor.wav" "$work/ten.wav"
sox "$work/ten.wav" "$work/hour.wav" repeat $((minutes * 6 - 1))
echo "input: $(soxi -D "$work/hour.wav") s, $(du -h "$work/hour.wav" | cut -f1), 48 kHz stereo 24-bit"

# measure NAME COMMAND...: wall seconds and peak resident memory in MB.
declare -A seconds memory
measure() {
    local name="$1"; shift
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" > /dev/null 2> "$work/err.txt" \
        || { echo "$name failed:"; cat "$work/err.txt"; exit 1; }
    read -r s kb < "$work/time.txt"
    seconds[$name]="$s"
    memory[$name]="$(( kb / 1024 ))"
    printf '%-22s %8.2f s %8d MB\n' "$name" "$s" "${memory[$name]}"
}

measure "copy (sox decode+encode)" sox "$work/hour.wav" -b 24 "$work/copy.wav"
measure "zr-tarrow render" "$tool" render --quiet --mode all --threshold -40 -o "$work/zr.wav" "$work/hour.wav"
measure "sox silence" sox "$work/hour.wav" -b 24 "$work/sox.wav" silence -l 1 0.01 -40d -1 0.2 -40d
measure "ffmpeg silenceremove" ffmpeg -nostdin -loglevel error -y -i "$work/hour.wav" -c:a pcm_s24le \
    -af "silenceremove=start_periods=1:start_threshold=-40dB:stop_periods=-1:stop_duration=0.2:stop_threshold=-40dB" \
    "$work/ffmpeg.wav"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }'; }
fastest_other="${seconds[sox silence]}"
awk -v f="${seconds[ffmpeg silenceremove]}" -v s="$fastest_other" 'BEGIN { exit !(f < s) }' \
    && fastest_other="${seconds[ffmpeg silenceremove]}"
echo
echo "zr-tarrow speed-up over the faster of sox and ffmpeg: $(ratio "${seconds[zr-tarrow render]}" "$fastest_other")x (target at least 6x)"
echo "zr-tarrow time / plain copy: $(ratio "${seconds[copy (sox decode+encode)]}" "${seconds[zr-tarrow render]}")x"
echo "zr-tarrow peak memory: ${memory[zr-tarrow render]} MB; the clip is over the in-memory limit, so the allowance is 0 MB of cached audio (target: within 64 MB of that, beyond the tool's own base)"
