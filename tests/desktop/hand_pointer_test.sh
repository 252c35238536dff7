#!/usr/bin/env bash
# The hand pointer as a user sees it: the real window under a virtual X
# server, the pointer moved with the X server's own warps, and the image the
# server shows read back through XFIXES (x_pointer_probe).
#
#   hand_pointer_test.sh TESSAVANE X_POINTER_PROBE
#
# The hand shows over "Start Converting", stays over an option button it is
# brought to, and gives way to the default pointer over the window's
# background and the "Save Option" frame.
set -euo pipefail

# Points in the window's pixels (the form's twips / 15).
background="268 407"  # between the "Save Option" frame and "Start Converting"
start="268 424"       # "Start Converting"
option="100 310"      # "Save results to this folder:"
frame="408 382"       # inside "Save Option", beside the second option button

# Second stage, on the virtual display: start the window, probe, end it.
if [[ "${1:-}" == --on-display ]]; then
  app=$2 probe=$3 home=$4
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb "$app" &
  pid=$!
  "$probe" Tessavane $background $start $option $frame $option $start $background || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit 0
fi

app=$1 probe=$2
home=$(mktemp -d)
chmod 700 "$home"
trap 'rm -rf "$home"' EXIT
mapfile -t seen < <(xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --on-display "$app" "$probe" "$home" | awk '{print $3 " " $4}')
printf 'pointer: %s\n' "${seen[@]}"
if ((${#seen[@]} != 7)); then
  echo "FAIL: the probe read ${#seen[@]} pointers instead of 7"
  exit 1
fi
arrow=${seen[0]} hand=${seen[1]}
fail=0
expect() {  # index, wanted, what
  if [[ "${seen[$1]}" != "$2" ]]; then
    echo "FAIL: $3 (saw ${seen[$1]})"
    fail=1
  fi
}
[[ "$hand" != "$arrow" ]] || { echo "FAIL: the pointer over Start Converting is the default pointer"; fail=1; }
expect 2 "$hand" "the hand does not stay over the option button it was brought to"
expect 3 "$arrow" "the frame does not restore the default pointer"
expect 4 "$arrow" "the option button changed the default pointer"
expect 5 "$hand" "the hand does not come back over Start Converting"
expect 6 "$arrow" "the background does not restore the default pointer"
exit $fail
