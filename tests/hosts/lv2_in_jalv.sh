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
# Every client finds the server started here, or none: none starts one of its own.
export JACK_NO_START_SERVER=1

# The host's enabled port is the plug-in's bypass, inverted.
enabled_index="$(grep -A8 'lv2:designation lv2:enabled' "$bundle/dsp.ttl" | sed -n 's/.*lv2:index \([0-9]*\).*/\1/p')"
[ -n "$enabled_index" ] || { echo "no enabled port in dsp.ttl"; exit 1; }

# Periods of 2048 frames: with 512 the dummy server, not real-time, missed a cycle now and then on
# a loaded machine and the recording lost a stretch (once in the test run here).
jackd --no-realtime -d dummy -r 48000 -p 2048 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
pids+=("$jackd_pid")
# Waits are long enough for a machine whose cores are busy; each ends as soon as it can. The
# server is asked until it answers: jack_wait -w gives up at once when it meets a server still
# starting (status 0x21, seen with two test runs side by side).
for _ in $(seq 600); do
    jack_lsp > /dev/null 2>&1 && break
    kill -0 "$jackd_pid" 2> /dev/null || { echo "the JACK server ended:"; cat "$work/jackd.log"; exit 1; }
    sleep 0.2
done
jack_lsp > /dev/null 2>&1 || { echo "the JACK server did not start in 120 s:"; cat "$work/jackd.log"; exit 1; }

# 16-bit noise: every sample is exact as a float, and recorded as 32 bits it stays exact.
sox -R -n -r 48000 -c 2 -b 16 "$work/in.wav" synth 1 whitenoise vol 0.5

wait_for_port() {
    for _ in $(seq 1200); do
        jack_lsp | grep -qx "$1" && return 0
        sleep 0.1
    done
    echo "port $1 did not appear in 120 s"; return 1
}

run_once() { # $1: value of the enabled port, $2: take, $3: seconds to record
    local name="vornlv2$1$2"
    # jalv reads console commands; the fifo stays open while it runs.
    mkfifo "$work/console$1$2"
    stdbuf -oL jalv -x -n "$name" "$uri" < "$work/console$1$2" > "$work/jalv$1$2.log" 2>&1 &
    local jalv=$!
    pids+=("$jalv")
    exec 4> "$work/console$1$2"
    wait_for_port "$name:audio_out_2"
    # Read now: the log starts afresh once it grows past its limit, as many takes make it do.
    grep -q "plug-in created (build " "$XDG_STATE_HOME/Vorn/vorn.log" ||
        { echo "the plug-in logged no creation"; exit 1; }
    echo "set $enabled_index $1" >&4
    for _ in $(seq 1200); do
        grep -q "enabled = $1" "$work/jalv$1$2.log" && break
        sleep 0.1
    done
    grep -q "enabled = $1" "$work/jalv$1$2.log" ||
        { echo "jalv did not set the enabled port in 120 s"; exit 1; }

    jack_rec -f "$work/out$1$2.wav" -d "$3" -b 32 "$name:audio_out_1" "$name:audio_out_2" \
        > "$work/rec$1$2.log" 2>&1 &
    local rec=$!
    mkfifo "$work/go$1$2"
    sndfile-jackplay -w "$work/in.wav" < "$work/go$1$2" > "$work/play$1$2.log" 2>&1 &
    local play=$!
    exec 3> "$work/go$1$2"
    wait_for_port "jackplay:out_2"
    jack_connect jackplay:out_1 "$name:audio_in_1"
    jack_connect jackplay:out_2 "$name:audio_in_2"
    echo >&3
    exec 3>&-
    wait "$play" "$rec"
    exec 4>&-
    kill "$jalv" 2> /dev/null || true
}

# Finds the recording inside the output and compares every sample. Exits 3 when the output holds
# no fault but not all of the recording either: the player started so late that the recorder
# stopped first.
compare() {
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
    print("the output is silent")
    sys.exit(3)
start -= first
if start % 2 or start < 0:
    sys.exit("channels are out of step")
got = out[start:start + len(src)]
if got != src[:len(got)]:
    bad = next((i for i in range(len(got)) if got[i] != src[i]), 0)
    sys.exit(f"output differs from the input at sample {bad // 2}, channel {bad % 2}")
if len(got) != len(src):
    print(f"the recording ended {(len(src) - len(got)) // 2} frames before the input did")
    sys.exit(3)
print(f"{len(src) // 2} frames through unchanged")
PY
}

# A take that came through whole passes, even if the dummy server missed a cycle meanwhile. One
# that did not, in which the server missed a cycle (it logs an xrun) or the player started too
# late for the recorder, says nothing about the plug-in: it is played again, with a longer
# recording after a late one, four times at most, and the log says why.
for enabled in 1 0; do
    seconds=3
    for take in 1 2 3 4 5; do
        xruns="$(grep -ci xrun "$work/jackd.log" || true)"
        run_once "$enabled" "$take" "$seconds"
        status=0
        compare "$work/out$enabled$take.wav" || status=$?
        if [ "$status" = 0 ]; then
            continue 2
        elif [ "$(grep -ci xrun "$work/jackd.log" || true)" != "$xruns" ]; then
            echo "enabled=$enabled take $take: the JACK server reported an xrun; played again"
        elif [ "$status" = 3 ]; then
            echo "enabled=$enabled take $take: late for a $seconds s recording; played again"
            seconds=$((seconds * 2))
        else
            exit 1
        fi
    done
    echo "no whole take with enabled=$enabled in five"
    exit 1
done
echo "lv2 in jalv: passed"
