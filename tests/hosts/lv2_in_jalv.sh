#!/usr/bin/env bash
# Loads the LV2 build in jalv on JACK's dummy backend, plays a recording through it and checks
# that what comes out is the recording bit for bit, with the host's enabled port on and off.
#   lv2_in_jalv.sh <path to "ZR Tarrow.lv2">
set -euo pipefail

bundle="$1"
uri="https://www.orrelaudio.com/plugins/zr-tarrow"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    [ -n "${KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

# The plug-in writes its log under the home folder: keep it away from the real one.
export HOME="$work/home" XDG_STATE_HOME="$work/home/.local/state" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
export LV2_PATH="$(dirname "$bundle")"
export JACK_DEFAULT_SERVER="vorn-test-$$"
export JACK_NO_AUDIO_RESERVATION=1

# The host's enabled port is the plug-in's bypass, inverted.
enabled_index="$(grep -A8 'lv2:designation lv2:enabled' "$bundle/dsp.ttl" | sed -n 's/.*lv2:index \([0-9]*\).*/\1/p')"
[ -n "$enabled_index" ] || { echo "no enabled port in dsp.ttl"; exit 1; }

# Periods of 2048 frames: with 512 the dummy server, not real-time, missed a cycle now and then on
# a loaded machine and the recording lost a stretch (once in the test run here).
jackd --no-realtime -d dummy -r 48000 -p 2048 > "$work/jackd.log" 2>&1 &
pids+=($!)
timeout 10 jack_wait -w > /dev/null

# 16-bit noise: every sample is exact as a float, and recorded as 32 bits it stays exact.
sox -R -n -r 48000 -c 2 -b 16 "$work/in.wav" synth 1 whitenoise vol 0.5

wait_for_port() {
    for _ in $(seq 100); do
        jack_lsp | grep -qx "$1" && return 0
        sleep 0.1
    done
    echo "port $1 never appeared"; return 1
}

run_once() { # $1: value of the enabled port
    local name="vornlv2$1"
    # jalv reads console commands; the fifo stays open while it runs.
    mkfifo "$work/console$1"
    stdbuf -oL jalv -x -n "$name" "$uri" < "$work/console$1" > "$work/jalv$1.log" 2>&1 &
    pids+=($!)
    exec 4> "$work/console$1"
    wait_for_port "$name:audio_out_2"
    echo "set $enabled_index $1" >&4
    for _ in $(seq 50); do
        grep -q "enabled = $1" "$work/jalv$1.log" && break
        sleep 0.1
    done
    grep -q "enabled = $1" "$work/jalv$1.log" || { echo "jalv did not set the enabled port"; exit 1; }

    jack_rec -f "$work/out$1.wav" -d 3 -b 32 "$name:audio_out_1" "$name:audio_out_2" \
        > "$work/rec$1.log" 2>&1 &
    local rec=$!
    mkfifo "$work/go$1"
    sndfile-jackplay -w "$work/in.wav" < "$work/go$1" > "$work/play$1.log" 2>&1 &
    local play=$!
    exec 3> "$work/go$1"
    wait_for_port "jackplay:out_2"
    jack_connect jackplay:out_1 "$name:audio_in_1"
    jack_connect jackplay:out_2 "$name:audio_in_2"
    echo >&3
    exec 3>&-
    wait "$play" "$rec"
    exec 4>&-
}

compare() { # finds the recording inside the output and compares every sample
    python3 - "$work/in.wav" "$1" << 'PY'
import sys, wave, array
def frames(path, width, code):
    w = wave.open(path, "rb")
    assert w.getsampwidth() == width and w.getnchannels() == 2, path
    return array.array(code, w.readframes(w.getnframes()))
# A 16-bit sample read as a float and written as 32 bits is exactly the sample times 65536.
src = frames(sys.argv[1], 2, "h")
out = frames(sys.argv[2], 4, "i")
if any(v % 65536 for v in out):
    sys.exit("output holds values the input cannot have")
out = array.array("i", (v // 65536 for v in out))
first = next(i for i, v in enumerate(src) if v != 0)
start = next((i for i, v in enumerate(out) if v != 0), None)
if start is None:
    sys.exit("output is silent")
start -= first
if start % 2 or start < 0:
    sys.exit("channels are out of step")
got = out[start:start + len(src)]
if len(got) != len(src) or got != src:
    bad = next((i for i in range(min(len(got), len(src))) if got[i] != src[i]), len(got))
    sys.exit(f"output differs from the input at sample {bad // 2}, channel {bad % 2}")
print(f"{len(src) // 2} frames through unchanged")
PY
}

for enabled in 1 0; do
    run_once "$enabled"
    compare "$work/out$enabled.wav"
done
grep -q "plug-in created (build " "$XDG_STATE_HOME/Vorn/vorn.log"
echo "lv2 in jalv: passed"
