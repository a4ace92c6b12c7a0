#!/usr/bin/env bash
# Ardour 7, headless, through the shared tools' recipe: the LV2 and the VST3 on a stereo track,
# exported active, bypassed three ways, deactivated and with a gain change (which must differ),
# compared sample for sample with the recording; then saved with the bypass on, reloaded in a new
# process and checked again. The recipe makes a run in which Ardour itself failed (its export
# with the plug-in deactivated is not the recording either) again, at most twice, and this script
# makes a recipe that Ardour alone failed again, at most four times; a failed check of the plug-in
# fails the test at once, and so does a run that hangs.
#   ardour_recipe.sh <folder of the built plug-ins> <source folder>
# The recipe lives outside the repository: in $VORN_SHARED_TOOLS, else in shared/tools beside
# the source folder. Without it the test is skipped (exit 77), never passed.
set -euo pipefail

plugins="$1"
tools="${VORN_SHARED_TOOLS:-$2/../shared/tools}"
recipe="$tools/ardour/run_recipe.sh"
if [ ! -x "$recipe" ]; then
    echo "SKIPPED: no Ardour recipe in $tools (VORN_SHARED_TOOLS names the shared tools folder)"
    exit 77
fi

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# The recipe makes a run in which Ardour itself failed again, twice at most. On a busy machine
# Ardour fails more often (all three of a recipe's runs, now and then), and its command-line
# exporter hangs now and then (1 run in 40 measured) with the plug-in's own checks passed. Such a
# recipe is made again, four times at most (twice was not enough for one round in 20 with the cores
# held by other work: Ardour failed all three runs of three recipes in a row, exporting silence even
# with the plug-in deactivated), and Ardour's own failures are counted.
# On a busy machine the command-line exporter also starts some samples into the session now and
# then (16, in both formats; 2 runs in 36): its file is the recording moved earlier, otherwise
# exact, while the Lua tool's exports of the same saved session, reloaded in a new process, are the
# recording. The plug-in has no latency and sees its input only as it comes, so it cannot move
# sound earlier: when nothing else differs, that run is Ardour's too.
exported_early() { # the recipe's log, its compare log, the format: prints the samples moved
    local others moved
    others="$(grep '^!! ' "$1" | grep -v 'Ardour failed' || true)"
    [ "$others" = "!! $3: unexpected comparison result" ] || return 1
    grep -q 'control-gain.*DIFFERENT' "$2" || return 1
    [ "$(grep DIFFERENT "$2" | grep -cv -e control-gain -e "$3-cli-export")" = 0 ] || return 1
    local exact='best offset: max|diff| 0, 0 differ;'
    moved="$(sed -n "s/^$3-cli-export.*best offset -\([1-9][0-9]*\);.*$exact.*/\1/p" "$2")"
    [ -n "$moved" ] && echo "$moved"
}
for format in LV2 VST3; do
    ardour=0
    for attempt in 1 2 3 4 5; do
        status=0
        timeout -k 10 900 bash "$recipe" "$plugins" "$format" > "$log" 2>&1 || status=$?
        ardour=$((ardour + $(grep -c 'Ardour failed on attempt' "$log" || true)))
        work="$(sed -n '1s/^work folder: //p' "$log")"
        if [ "$status" = 0 ]; then
            rm -rf "$work"
            echo "$format in Ardour: passed; Ardour itself failed $ardour times"
            continue 2
        fi
        if [ "$attempt" -lt 5 ] && grep -q 'ardour7-export failed or hung (rc=124)' "$log"; then
            reason="Ardour's exporter hung"
        elif [ "$attempt" -lt 5 ] && grep -q "$format: Ardour failed on attempt 3" "$log"; then
            reason="Ardour itself failed in all three of the recipe's runs"
        elif [ "$attempt" -lt 5 ] &&
            moved="$(exported_early "$log" "$work/logs/$format-compare.log" "$format")"; then
            reason="Ardour's command-line export started $moved samples into the session"
        else
            tail -n 40 "$log"
            echo "$format in Ardour: FAILED; Ardour itself failed $ardour times"
            exit 1
        fi
        [ "$reason" != "Ardour itself failed in all three of the recipe's runs" ] &&
            ardour=$((ardour + 1))
        echo "$format in Ardour: $reason; the recipe once more"
        rm -rf "$work"
    done
done
