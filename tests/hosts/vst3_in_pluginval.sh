#!/usr/bin/env bash
# pluginval, the validator every plug-in maker runs, at its strictest on the built VST3 under a
# virtual display: cold and warm opening, the editor, audio at several rates and block sizes,
# state round trips, automation from two threads, parameter fuzzing, bus layouts.
#   vst3_in_pluginval.sh <path to "ZR Tarrow.vst3"> <source folder> <validator's build folder>
# The validator lives outside the repository: in $VORN_SHARED_TOOLS, else in shared/tools beside
# the source folder. Without it the test is skipped (exit 77), never passed.
# Its state checks restore only after moving a parameter other than the bypass, and this plug-in
# has no other: a restore that drops or changes a value shows in the state block's own tests,
# while one that crashes or hangs shows here.
set -euo pipefail

bundle="$1"
tools="${VORN_SHARED_TOOLS:-$2/../shared/tools}"
if [ ! -x "$tools/pluginval/build.sh" ]; then
    echo "SKIPPED: no pluginval in $tools (VORN_SHARED_TOOLS names the shared tools folder)"
    exit 77
fi
# Cached: builds only when the binary is missing (scripts/build-pluginval does it before the run).
mkdir -p "$(dirname "$3")"
validator="$(bash "$tools/pluginval/build.sh" "$3")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The plug-in writes its log and settings under the home folder: keep them away from the real one.
export HOME="$work" XDG_STATE_HOME="$work/.local/state" XDG_CONFIG_HOME="$work/.config"

# A fixed seed, so a failure can be repeated; a test's time limit allows for a loaded machine.
xvfb-run -a "$validator" --strictness-level 10 --random-seed 0x7a11 --timeout-ms 120000 \
    --validate-in-process --validate "$bundle"
