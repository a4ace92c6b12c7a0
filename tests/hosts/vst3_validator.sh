#!/usr/bin/env bash
# The VST3 SDK's validator, Steinberg's conformance tests for a VST3 module, on the built bundle:
# every one of its tests must pass.
#   vst3_validator.sh <path to "ZR Tarrow.vst3"> <source folder> <build folder of the tools>
# The validator's sources live outside the repository: in $VORN_SHARED_TOOLS, else in shared/tools
# beside the source folder. Without them the test is skipped (exit 77), never passed.
set -euo pipefail

bundle="$1" source="$2" toolsBuild="$3"
tools="${VORN_SHARED_TOOLS:-$source/../shared/tools}"
if [ ! -x "$tools/ara-testhost/build.sh" ]; then
    echo "SKIPPED: no VST3 validator in $tools (VORN_SHARED_TOOLS names the shared tools folder)"
    exit 77
fi
# Cached: builds only when missing (scripts/build-ara-testhost does it before the run).
bash "$source/scripts/build-ara-testhost" "$toolsBuild" > /dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The plug-in writes its log and settings under the home folder: keep them away from the real one.
export HOME="$work" XDG_STATE_HOME="$work/.local/state" XDG_CONFIG_HOME="$work/.config"

status=0
"$toolsBuild/tools/ara-testhost/bin/Debug/validator" "$bundle" > "$work/validator.log" 2>&1 || status=$?
cat "$work/validator.log"
grep -q 'Result: [0-9]* tests passed, 0 tests failed' "$work/validator.log" && [ "$status" -eq 0 ] || {
    echo "FAILED: the validator exited with $status"
    grep -E 'ERROR|Failed' "$work/validator.log" || true
    exit 1
}
