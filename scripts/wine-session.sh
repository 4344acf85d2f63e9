# Sourced: one Wine session of a build folder ($1) on an Xvfb display of its own: one
# server for the whole run instead of one per program, with Wine's own services and its
# desktop process started here, so that none of them holds a program's output open or is
# its child. tessark_end_wine_session stops only what this started.
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
. "$(dirname "${BASH_SOURCE[0]}")/display.sh"

tessark_start_wine_session() {
  local build="$1"
  TESSARK_SESSION_BUILD="$build"
  tessark_start_display
  tessark_wine_prefix "$build"
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
  # The keeper lives until tessark_end_wine_session's wineserver -k.
  rm -f "$build/.desktop-ready"
  wine "$build/bin/desktop_keeper.exe" "Z:$build/.desktop-ready" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 300); do [ -f "$build/.desktop-ready" ] && break; sleep 0.1; done
  [ -f "$build/.desktop-ready" ] || echo "wine-session: Wine's desktop did not come up in 30 s" >&2
}

tessark_end_wine_session() {
  tessark_wine_env "$TESSARK_SESSION_BUILD"
  wineserver -k 2>/dev/null || true
  tessark_stop_display
}
