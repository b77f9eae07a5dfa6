# Sourced by the benchmark scripts that need a display: start_virtual_display starts a virtual X
# server on a free display number, exports DISPLAY and stops the server when the script exits.
start_virtual_display() {
  local display="" n
  for n in $(seq 140 180); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "no free X display"; return 1; }
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  virtual_display_pid=$!
  trap 'kill $virtual_display_pid 2>/dev/null' EXIT
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X${display#:} ] && break; sleep 0.1; done
  export DISPLAY="$display"
}
