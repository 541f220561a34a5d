#!/bin/bash
# Remakes the pictures of the user manual (docs/manual/images) from the real program: it
# runs build/release/src/ui/app/quorvan on a virtual 1024 x 768 screen (Xvfb, with the
# openbox window manager), drives it with xdotool as a teacher would and takes each picture
# with ImageMagick's import. Run it after `make release`; it needs xvfb, openbox, xdotool
# and imagemagick (scripts/install-deps.sh installs them). Each step waits a bounded time.
#
#   scripts/manual-screenshots.sh [OUTPUT_FOLDER]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
program=${QUORVAN:-$here/build/release/src/ui/app/quorvan}
out=${1:-$here/docs/manual/images}
display=:${QUORVAN_SCREEN:-97}
[ -x "$program" ] || { echo "no program at $program: run make release first" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
cleanup() {
    # Only what this script started.
    for pid in ${app:-} ${wm:-} ${server:-}; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & server=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & wm=$!
sleep 1

# A profile of its own, as on a first start; value files in the scratch folder.
export XDG_CONFIG_HOME=$work/config
cd "$work"
"$program" >"$work/quorvan.log" 2>&1 & app=$!

# Each key on its own, the menus given time to open.
key() { for k in "$@"; do xdotool key "$k"; sleep 0.4; done; sleep 0.3; }
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 0.6; }
# Waits up to 15 s for a top-level window whose title holds the text (a patient's windows
# are inside the main window: the steps after opening one wait a while instead).
window() { timeout 15 xdotool search --sync --onlyvisible --name "$1" | head -1; }
shot() { sleep "${2:-0.5}"; import -window root "$out/$1.png"; echo "  $1.png"; }

window '^Quorvan' >/dev/null
echo "pictures into $out:"

# A scenario: File > New from Scenario..., the list, then the patient it makes.
key alt+f s
window 'New from Scenario' >/dev/null
key Down
shot scenario-dialog
key Return
sleep 2
shot patient-window

# Its Wiggers diagram running: the preset folds its form, the plot takes the window.
key alt+v p Return
sleep 1
click 420 521 # "Start Simulation", left in view by the graph window
key alt+w 2   # the graph window to the front again
shot wiggers-diagram 6

# The loop: the left ventricle's pressure against its volume.
key alt+v p Down Return
sleep 1
shot pv-loop 6

# A reference: the loop kept (right click on the plot, "Keep as Reference"), then the
# heart rate changed in the info bar and applied with "Refresh Parameters".
click 700 420 3
key k
click 18 174          # expand "Personal"
click 260 192         # the heart rate's value
click 260 192
key ctrl+a
xdotool type --delay 80 110
key Return
shot change-parameter 0.5
click 89 132          # "Refresh Parameters"
sleep 4
click 700 420 3       # "Fit to Curves": the loop at the new rate alone, on new axes
key f
shot loop-with-reference 3

# The settings form unfolded, and Save Image's choices.
click 365 160        # the fold button of the loop window's form
shot settings-form 1
click 700 420 3
key i
window 'Save Image' >/dev/null
shot save-image 0.5
key Escape

# Cascade and the Window menu.
key alt+w c
key alt+w
shot window-menu 0.5
key Escape

# This manual, as Help > User Manual (F1) shows it.
key F1
window 'User Manual' >/dev/null
shot help-window 1

# A lesson: the program started again with the shipped contractility lesson (settled,
# its windows beside the healthy reference), a prediction for each quantity of step 1,
# then Apply and Settle.
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
"$program" "$here/lessons/contractility.qlesson" >>"$work/quorvan.log" 2>&1 & app=$!
window '^Quorvan' >/dev/null
sleep 15
click 91 540         # ejection fraction: down
click 44 583         # end-systolic volume: up
click 44 626         # end-diastolic volume: up
click 90 653         # "Apply and Settle"
shot lesson-panel 5
echo "done"
