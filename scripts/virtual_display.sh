# shellcheck shell=bash
# The one way the scripts start a virtual X server (sourced: the real-window tests, the benchmark
# scripts and the smoke run of the benchmarks that open windows). start_virtual_display starts
# Xvfb on a display that the server picks free itself and names (-displayfd), so that several runs
# may start at once: a number chosen by looking for lock files can be taken by another run in
# between. It exports DISPLAY and keeps the server's process in virtual_display_pid;
# stop_virtual_display ends the server and waits for it. The caller stops it (in its EXIT trap).
virtual_display_pid=""

start_virtual_display() {
  local named
  named=$(mktemp /tmp/vumo-display-XXXXXX)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$named" >/dev/null 2>&1 &
  virtual_display_pid=$!
  for _ in $(seq 100); do [ -s "$named" ] && break; sleep 0.1; done
  if [ ! -s "$named" ]; then
    rm -f "$named"
    stop_virtual_display
    echo "the virtual X server did not start"
    return 1
  fi
  DISPLAY=":$(head -1 "$named")"
  rm -f "$named"
  export DISPLAY
}

stop_virtual_display() {
  if [ -n "$virtual_display_pid" ]; then
    kill "$virtual_display_pid" 2>/dev/null
    wait "$virtual_display_pid" 2>/dev/null
  fi
  virtual_display_pid=""
}
