# Sourced: starts an Xvfb server of our own on a free display and exports DISPLAY.
# tessark_stop_display ends it.
tessark_start_display() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -ac >/dev/null 2>&1 &
  TESSARK_XVFB_PID=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  export DISPLAY=":$n"
}

tessark_stop_display() {
  if [ -n "${TESSARK_XVFB_PID:-}" ]; then
    kill "$TESSARK_XVFB_PID" 2>/dev/null || true
    wait "$TESSARK_XVFB_PID" 2>/dev/null || true
    TESSARK_XVFB_PID=""
  fi
}
