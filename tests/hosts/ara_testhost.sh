#!/usr/bin/env bash
# The ARA SDK's test host on the built VST3's module: it loads the plug-in as a DAW does and, built
# as Debug, checks every call the plug-in makes through the ARA interface.
#   ara_testhost.sh <case> <path to "ZR Tarrow.vst3"> <source folder> <build folder of the tools>
#                   <plain|thread> [render checker]
# <case>: groups      all twelve groups of tests, on the host's own signal (a pulsed sine)
#         recordings  all twelve groups on two recordings of speech with pauses, idling before
#                     the playback group so that the background analysis reads them meanwhile
#         render      playback after the background analysis has had time, on the two recordings,
#                     with saved defaults that cut the pauses too; the render must equal, sample
#                     for sample, the engine's own gate applied to them (the render checker)
# The host exits 0 whatever it logs: its log must name no API violation, assert or warning, and no
# sanitizer report. `thread` runs the host built under ThreadSanitizer; VORN_PRELOAD names a
# sanitizer runtime to load into the plain host first. The test host's sources live outside the
# repository: in $VORN_SHARED_TOOLS, else in shared/tools beside the source folder. Without them
# the test is skipped (exit 77), never passed.
set -euo pipefail

case="$1" bundle="$2" source="$3" toolsBuild="$4" flavour="$5" checker="${6:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tools="${VORN_SHARED_TOOLS:-$source/../shared/tools}"
if [ ! -x "$tools/ara-testhost/build.sh" ]; then
    echo "SKIPPED: no ARA test host in $tools (VORN_SHARED_TOOLS names the shared tools folder)"
    exit 77
fi
# Cached: builds only when missing (scripts/build-ara-testhost does it before the run).
if [ "$flavour" = plain ]; then
    bash "$source/scripts/build-ara-testhost" "$toolsBuild" > /dev/null
    host="$toolsBuild/tools/ara-testhost/bin/Debug/ARATestHost"
else
    bash "$source/scripts/build-ara-testhost" "$toolsBuild" "$flavour" > /dev/null
    host="$toolsBuild/tools/ara-testhost-$flavour/bin/Debug/ARATestHost"
fi

work="$(mktemp -d)"
cleanup() { [ -n "${KEEP:-}" ] && echo "kept $work" || rm -rf "$work"; }
trap cleanup EXIT
# The plug-in writes its log and reads its saved defaults under the home folder: keep them away
# from the real one.
export HOME="$work/home" XDG_STATE_HOME="$work/home/.local/state" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
# The host's own race on its flag that says rendering is done; nothing else.
export TSAN_OPTIONS="${TSAN_OPTIONS:-}:suppressions=$here/ara_testhost.tsan.supp"
# With a preloaded runtime no leak check at exit: the host keeps a second reference to the
# module's factory (an IPtr assigned the factory's own reference) and unloads the module first, so
# the leak shows without names; and stopping its threads at exit fails now and then. Leaks of the
# plug-in are checked by the instrumented programs that host it in process (vst3_host_tests).
[ -n "${VORN_PRELOAD:-}" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

# Two recordings of one rate and channel count (the host renders at the first one's): speech with
# pauses long enough to cut and quiet room noise throughout, so that a cut shows; the second with
# unequal channels.
recording() { # name, voice, text, sox remix and pad
    espeak-ng -w "$work/$1-voice.wav" -m -v "$2" "$3"
    sox -R "$work/$1-voice.wav" -r 48000 -e floating-point -b 32 "$work/$1-speech.wav" $4
    sox -R -n -r 48000 -c 2 -e floating-point -b 32 "$work/$1-room.wav" \
        synth "$(soxi -D "$work/$1-speech.wav")" whitenoise vol 0.002
    sox -R -m -v 1 "$work/$1-speech.wav" -v 1 "$work/$1-room.wav" -e floating-point -b 32 \
        "$work/$1.wav"
}
recordings() {
    recording a en 'A first clip of speech. <break time="700ms"/> Then more words.' \
        "remix 1 1 pad 0.6 0.8"
    recording b en-us 'Second clip. <break time="900ms"/> It says less.' "remix 1 1v0.5 pad 1 0.4"
    files=(-file "$work/a.wav" "$work/b.wav")
}

files=()
tests=()
case "$case" in
    groups) ;;
    recordings)
        recordings
        export ARA_TESTHOST_IDLE_MS=4000
        ;;
    render)
        recordings
        tests=(-test PlaybackRendering)
        mkdir -p "$XDG_CONFIG_HOME/Pelwick"
        printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<PROPERTIES>' \
            '  <VALUE name="all" val="1"/>' '  <VALUE name="threshold" val="-40.0"/>' \
            '</PROPERTIES>' > "$XDG_CONFIG_HOME/Pelwick/Vorn.settings"
        # The analysis starts after a quiet period of 2.5 s and takes moments; the render is exact
        # only once it is done.
        export ARA_TESTHOST_IDLE_MS="${VORN_ANALYSIS_WAIT_MS:-8000}"
        export ARA_TESTHOST_RENDER_RAW="$work/render.raw"
        ;;
    *)
        echo "unknown case $case"
        exit 2
        ;;
esac

module="$bundle/Contents/x86_64-linux/$(basename "$bundle" .vst3).so"
play() {
    local status=0
    env ${VORN_PRELOAD:+LD_PRELOAD="$VORN_PRELOAD"} \
        "$host" -vst3 "$module" "${tests[@]}" "${files[@]}" > "$work/host.log" 2>&1 || status=$?
    cat "$work/host.log"

    problems="$(grep -E 'ARA API violation|ARA_ASSERT|ARA_WARN|Sanitizer|runtime error:' "$work/host.log" || true)"
    if [ "$status" -ne 0 ] || [ -n "$problems" ]; then
        echo "FAILED: the host exited with $status$([ -n "$problems" ] && echo ', and logged:')"
        [ -n "$problems" ] && echo "$problems" | sort | uniq -c
        echo "--- the plug-in's log"
        cat "$XDG_STATE_HOME/Vorn/vorn.log" 2> /dev/null || true
        exit 1
    fi
    grep -q 'Render results' "$work/host.log" || { echo "FAILED: the host rendered nothing"; exit 1; }
}

play
if [ "$case" = render ]; then
    # A render whose only differences are clips played untouched came before the analysis had
    # finished on a busy machine: played again after a longer idle, twice at most.
    for attempt in 1 2 3; do
        status=0
        "$checker" "$work/render.raw" --threshold -40 --all-silences "$work/a.wav" "$work/b.wav" ||
            status=$?
        [ "$status" = 0 ] && break
        if [ "$status" = 3 ] && [ "$attempt" -lt 3 ]; then
            export ARA_TESTHOST_IDLE_MS=$((ARA_TESTHOST_IDLE_MS * 3))
            echo "the analysis had not finished when the host played; again after $ARA_TESTHOST_IDLE_MS ms"
            play
            continue
        fi
        echo "--- the plug-in's log"
        cat "$XDG_STATE_HOME/Vorn/vorn.log"
        exit 1
    done
fi
echo "clean: no API violation, assert, warning or sanitizer report"
