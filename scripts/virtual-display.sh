#!/usr/bin/env bash
# Sourced by the scripts that need an X display of their own (test.sh, screenshot.sh,
# compare-faces.sh, tests/package_test.sh): start_virtual_display SCREEN starts Xvfb with that
# screen ("1280x1024x24") on the first free display from :91, so that two of them never meet, and
# returns once it takes connections. It leaves $display (":N") and $xvfb (the process, for the
# caller to end).
start_virtual_display() {
  local number
  for number in $(seq 91 140); do
    [ -e /tmp/.X$number-lock ] || [ -e /tmp/.X11-unix/X$number ] || break
  done
  Xvfb :$number -screen 0 "$1" >/dev/null 2>&1 &
  xvfb=$!
  display=:$number
  for _ in $(seq 50); do
    [ -e /tmp/.X11-unix/X$number ] && return 0
    sleep 0.1
  done
}
