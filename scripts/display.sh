# Sourced: starts an Xvfb server of our own on a display it picks itself and exports
# DISPLAY. tessark_stop_display ends it.
tessark_start_display() {
  local fifo
  fifo=$(mktemp -u /tmp/tessark-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 7 -screen 0 1920x1080x24 -nolisten tcp -ac 7>"$fifo" >/dev/null 2>&1 &
  TESSARK_XVFB_PID=$!
  local n=""
  read -r -t 20 n <"$fifo" || true
  rm -f "$fifo"
  [ -n "$n" ] || { echo "display: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$n"
}

tessark_stop_display() {
  if [ -n "${TESSARK_XVFB_PID:-}" ]; then
    kill "$TESSARK_XVFB_PID" 2>/dev/null || true
    wait "$TESSARK_XVFB_PID" 2>/dev/null || true
    TESSARK_XVFB_PID=""
  fi
}
