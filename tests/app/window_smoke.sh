#!/usr/bin/env bash
# Starts the real program with its SDL window under a virtual X server, takes a screenshot,
# asks the window to close and expects a clean end with exit code 0.
set -u
program_dir="$1"
work=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$program_dir"/. "$work"/

display=""
for n in $(seq 90 130); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X${display#:} ] && break; sleep 0.1; done

export DISPLAY="$display" ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
"$work/vumo" &
pid=$!
found=""
for _ in $(seq 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '("vumo" "vumo")'; then found=1; break; fi
  sleep 0.1
done
[ -n "$found" ] || { echo "the window did not appear"; kill -9 $pid; exit 1; }
# The window shows the program's background grey (208, 208, 208) once it has drawn; a busy
# machine may take a while to get there.
pixel=""
for _ in $(seq 100); do
  import -window root "$work/screen.png" 2>/dev/null
  pixel=$(convert "$work/screen.png" -format '%[pixel:p{400,300}]' info: 2>/dev/null)
  case "$pixel" in
    *208,208,208*|*"#D0D0D0"*|*gray\(208*|*grey\(208*) break ;;
  esac
  pixel="unexpected: $pixel"
  sleep 0.1
done
case "$pixel" in
  unexpected*) echo "the window did not show the background: $pixel"; kill -9 $pid; exit 1 ;;
esac
kill -TERM $pid
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "the program did not end"; kill -9 $pid; exit 1; fi
wait $pid
code=$?
[ $code -eq 0 ] || { echo "exit code $code"; exit 1; }
echo "window opened, drew and closed cleanly"
