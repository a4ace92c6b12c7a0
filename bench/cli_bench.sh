#!/usr/bin/env bash
# Times zr-tarrow against the plain two-pass trim (bench/baseline), SoX's and ffmpeg's silence
# removers and a plain copy of the file, all in one run on the same generated recording of
# speech-like stereo (48 kHz, 24-bit), and on many short ones through export. Each figure is the
# median of several runs, with the peak memory of the largest; the ratios that matter follow.
#   bench/cli_bench.sh [build folder] [minutes] [runs] [short files]
#   (defaults: build, 60, 3, 200; the short files are 30 s each, 0 leaves them out)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "${1:-$here/build}")"
minutes="${2:-60}"
runs="${3:-3}"
shorts="${4:-200}"
tool="$build/app/zr-tarrow/zr-tarrow"
baseline="$build/bench/two_pass_trim"
analysis="$build/bench/analysis_bench"
for program in "$tool" "$baseline" "$analysis"; do
    [ -x "$program" ] || {
        echo "build it first: cmake --build $build --target zr-tarrow two_pass_trim analysis_bench"
        exit 1
    }
done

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
mkdir -p "$work/short" "$work/out"
if [ "$shorts" -gt 0 ]; then
    sox "$work/ten.wav" "$work/thirty.wav" repeat 2
    for i in $(seq -w 1 "$shorts"); do cp "$work/thirty.wav" "$work/short/take $i.wav"; done
fi
echo "input: $(soxi -D "$work/hour.wav") s, $(du -h "$work/hour.wav" | cut -f1), 48 kHz stereo 24-bit;" \
    "$shorts files of 30 s; median of $runs runs"
echo "load before: $(uptime | sed 's/.*load average/load average/')"

controls=(--mode all --threshold -40)
sox_effect=(silence -l 1 0.01 -40d -1 0.2 -40d)
ffmpeg_filter="silenceremove=start_periods=1:start_threshold=-40dB:stop_periods=-1:stop_duration=0.2:stop_threshold=-40dB"

# Runs a command over the short files one process each, as one would with SoX or ffmpeg.
each_short() {
    local f
    for f in "$work"/short/*.wav; do
        "$@" "$f" "$work/out/$(basename "$f")"
    done
}
sox_one() { sox "$1" -b 24 "$2" "${sox_effect[@]}"; }
ffmpeg_one() {
    ffmpeg -nostdin -loglevel error -y -i "$1" -c:a pcm_s24le -af "$ffmpeg_filter" "$2"
}
export -f sox_one ffmpeg_one
export ffmpeg_filter
declare -a short_pairs=()
for f in "$work"/short/*.wav; do short_pairs+=("$f" "$work/out/$(basename "$f")"); done

# measure NAME COMMAND...: median wall seconds over the runs, peak resident memory in MB.
declare -A seconds memory
measure() {
    local name="$1"; shift
    local times=() peak=0 s kb
    for _ in $(seq "$runs"); do
        rm -rf "$work/out" "$work/zr" && mkdir -p "$work/out"
        /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" > /dev/null 2> "$work/err.txt" \
            || { echo "$name failed:"; cat "$work/err.txt"; exit 1; }
        read -r s kb < "$work/time.txt"
        times+=("$s")
        [ "$kb" -gt "$peak" ] && peak="$kb"
    done
    seconds[$name]="$(printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')"
    memory[$name]="$(( peak / 1024 ))"
    printf '%-34s %8.2f s %8d MB   (%s)\n' "$name" "${seconds[$name]}" "${memory[$name]}" "${times[*]}"
}

echo
echo "-- the hour"
measure "copy (cp)" cp "$work/hour.wav" "$work/out/copy.wav"
measure "baseline (two passes)" "$baseline" "${controls[@]:2}" --all "$work/hour.wav" "$work/out/base.wav"
measure "baseline first pass" "$baseline" "${controls[@]:2}" --all --first-pass-only "$work/hour.wav"
measure "zr-tarrow render" "$tool" render --quiet "${controls[@]}" -o "$work/out/zr.wav" "$work/hour.wav"
measure "zr-tarrow export" "$tool" export --quiet "${controls[@]}" --out-dir "$work/zr" "$work/hour.wav"
measure "zr-tarrow analyse" "$tool" analyse --quiet "${controls[@]}" "$work/hour.wav"
measure "plug-in analysis (in process)" "$analysis" --threshold -40 --all "$work/hour.wav"
measure "sox silence" sox "$work/hour.wav" -b 24 "$work/out/sox.wav" "${sox_effect[@]}"
measure "ffmpeg silenceremove" ffmpeg -nostdin -loglevel error -y -i "$work/hour.wav" \
    -c:a pcm_s24le -af "$ffmpeg_filter" "$work/out/ffmpeg.wav"

if [ "$shorts" -gt 0 ]; then
    echo
    echo "-- $shorts files of 30 s"
    measure "short: copy (cp)" cp -r "$work/short/." "$work/out/"
    measure "short: baseline (one process)" "$baseline" "${controls[@]:2}" --all "${short_pairs[@]}"
    # The same plain program over the files in one process per core, as the export runs them:
    # the floor for the short files on this machine.
    cores="$(nproc)"
    measure "short: baseline ($cores processes)" bash -c "cd '$work' && for f in short/*.wav; do
        printf '%s\\0%s\\0' \"\$f\" \"out/\${f#short/}\"; done |
        xargs -0 -n $((2 * ((shorts + cores - 1) / cores))) -P $cores '$baseline' ${controls[*]:2} --all"
    measure "short: zr-tarrow export" "$tool" export --quiet "${controls[@]}" --out-dir "$work/zr" \
        "$work"/short/*.wav
    measure "short: sox silence (a process each)" bash -c "$(declare -f each_short); work='$work'; each_short sox_one"
    measure "short: ffmpeg (a process each)" bash -c "$(declare -f each_short); work='$work'; each_short ffmpeg_one"
fi
echo "load after: $(uptime | sed 's/.*load average/load average/')"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }'; }
faster() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }
report() { # NAME BASELINE SOX FFMPEG
    local other
    other="$(faster "${seconds[$3]}" "${seconds[$4]}")"
    printf '%-24s %5sx the baseline (target within 2x), %5sx faster than sox/ffmpeg (target 3x), %4d MB (target < 256)\n' \
        "$1" "$(ratio "${seconds[$2]}" "${seconds[$1]}")" "$(ratio "${seconds[$1]}" "$other")" "${memory[$1]}"
}
echo
report "zr-tarrow render" "baseline (two passes)" "sox silence" "ffmpeg silenceremove"
report "zr-tarrow export" "baseline (two passes)" "sox silence" "ffmpeg silenceremove"
[ "$shorts" -gt 0 ] && report "short: zr-tarrow export" "short: baseline (one process)" \
    "short: sox silence (a process each)" "short: ffmpeg (a process each)"
if [ "$shorts" -gt 0 ]; then
    other="$(faster "${seconds[short: sox silence (a process each)]}" "${seconds[short: ffmpeg (a process each)]}")"
    echo "short files: the floor ($cores processes of the baseline) is $(ratio "${seconds[short: baseline ($cores processes)]}" "$other")x faster than sox/ffmpeg"
fi
echo "plug-in analysis: $(ratio "${seconds[baseline first pass]}" "${seconds[plug-in analysis (in process)]}")x the baseline's first pass (target within 1.5x)"
echo "zr-tarrow analyse: $(ratio "${seconds[baseline first pass]}" "${seconds[zr-tarrow analyse]}")x the baseline's first pass"
echo "zr-tarrow render: $(ratio "${seconds[copy (cp)]}" "${seconds[zr-tarrow render]}")x a plain copy"
