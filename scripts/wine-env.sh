# Sourced: the Wine environment of one build folder ($1). Every Wine run of the build
# uses a prefix and a home inside it, never the user's own.
tessark_wine_env() {
  local build="$1"
  export WINEPREFIX="$build/wineprefix"
  export HOME="$build/home"
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  export WINEARCH=win32
  mkdir -p "$HOME"
}

# Creates the prefix once; parallel callers wait for the first.
tessark_wine_prefix() {
  local build="$1"
  tessark_wine_env "$build"
  [ -f "$WINEPREFIX/.tessark-ready" ] && return 0
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.tessark-ready" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w || true
      touch "$WINEPREFIX/.tessark-ready"
    fi
  ) 9>"$build/.wineprefix.lock"
}
