#!/usr/bin/env bash
# The main job, end to end: sets the machine up (scripts/setup.sh), builds, then runs the
# sample host (examples/sample_host) twice under Wine on an Xvfb display of its own. Each
# run drives the host for a few seconds (clicks on the page's buttons, a drag of the
# caption, a call each way, a web control in a second window) and leaves screenshots;
# the second run shows the profile values the first one saved. Prints the folder.
#
#   scripts/demo.sh            screenshots in build/demo/shots (or $TESSARK_DEMO_DIR/shots)
#
# Wine runs with a prefix and a home of the demo's own (inside the build folder), and the
# script stops only the Xvfb and the Wine server it started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARK_BUILD_DIR:-$root/build}"
export TESSARK_BUILD_DIR="$build"
demo="${TESSARK_DEMO_DIR:-$build/demo}"
shots="$demo/shots"
run_bound_s=120
# The part of the 1920x1080 screen the sample's windows use.
crop="1220x560+0+20"

"$root/scripts/build.sh"

. "$root/scripts/display.sh"
export WINEPREFIX="$demo/wineprefix"
export HOME="$demo/home"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win32
mkdir -p "$HOME" "$shots"
rm -f "$shots"/*/*.png "$shots"/*/*.want "$demo"/report-*.txt

cleanup() {
  wineserver -k 2>/dev/null || true
  tessark_stop_display
}
trap cleanup EXIT

tessark_start_display
if [ ! -f "$WINEPREFIX/.tessark-ready" ]; then
  echo "demo: creating the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  # No window manager runs on the demo's display: Wine draws the frames and captions of
  # the host's ordinary windows itself.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  wineserver -w || true
  touch "$WINEPREFIX/.tessark-ready"
fi

winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }

# Takes a screenshot whenever the host leaves "<name>.want" in the folder, until it ends.
serve_shots() {
  local folder="$1" pid="$2" want name
  while kill -0 "$pid" 2>/dev/null; do
    for want in "$folder"/*.want; do
      [ -e "$want" ] || continue
      name="${want%.want}"
      xwd -root -display "$DISPLAY" | convert xwd:- -crop "$crop" +repage "$name.tmp.png"
      mv "$name.tmp.png" "$name.png"
      rm -f "$want"
      echo "demo: screenshot $name.png"
    done
    sleep 0.1
  done
}

run_host() {
  local n="$1" folder="$shots/run-$1" report="$demo/report-$1.txt" pid rc=0
  mkdir -p "$folder"
  echo "demo: run $n of the sample host"
  wine "$build/bin/sample_host.exe" --drive --shots "$(winpath "$folder")" "$(winpath "$report")" </dev/null &
  pid=$!
  serve_shots "$folder" "$pid" &
  local server=$!
  for _ in $(seq $((run_bound_s * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "demo: the sample host did not end within ${run_bound_s} s" >&2
    kill "$pid" 2>/dev/null || true
    rc=1
  fi
  wait "$pid" || rc=$?
  wait "$server" 2>/dev/null || true
  [ -f "$report" ] && sed 's/^/demo:   /' "$report"
  return "$rc"
}

# The profile file and the cookie folder are the host's own data: start from none, so
# that the second run shows what the first one kept.
rm -rf "$WINEPREFIX/drive_c/users/"*/AppData/Roaming/TessarkSample \
       "$WINEPREFIX/drive_c/users/"*/"Application Data"/TessarkSample 2>/dev/null || true
status=0
run_host 1 || status=$?
run_host 2 || status=$?
echo "demo: screenshots in $shots"
ls -1 "$shots"/run-*/*.png 2>/dev/null | sed 's/^/demo:   /'
exit "$status"
