#!/usr/bin/env bash
# The run command: korvanscan on the instrument's hardware when its sampling
# board is attached, else on the simulator.
#   scripts/run.sh [SCENARIO]        KORVAN_LANGUAGE=en for the English interface
#   KORVAN_USB=1 scripts/run.sh      the board as an emulated CH341 on a USB bus
#                                    (umockdev), reached through libusb as on the
#                                    instrument's hardware
# With a display the instrument's window comes up, ready to press "波形A".
# Without one it runs under Xvfb, presses "波形A" through the automation socket
# and writes a screenshot of the measured trace.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
scripts/setup-deps.sh
# Only what runs here: the application, the library it loads at run time and
# the simulator (the tests and benchmarks are scripts/test.sh's to build).
usb="${KORVAN_USB:-}"
if [ -n "$usb" ]; then
  scripts/build.sh korvanscan tarnixio korvansim korvansim-usb >/dev/null
else
  scripts/build.sh korvanscan tarnixio korvansim >/dev/null
fi
bin="$top/build/${KORVAN_PRESET:-default}/bin"
scenario="${1:-$top/simulator/scenarios/oilpaper-short-120m.ini}"

# The instrument's own hardware: the sampling board's CH341 bridge in parallel
# mode on the USB bus. Then korvanscan runs on it with the instrument's defaults.
board_attached() {
  local d
  for d in /sys/bus/usb/devices/*; do
    [ "$(cat "$d/idVendor" 2>/dev/null)" = 1a86 ] && [ "$(cat "$d/idProduct" 2>/dev/null)" = 5512 ] && return 0
  done
  return 1
}
if board_attached && [ -z "${KORVAN_SIMULATE:-}" ] && [ -z "$usb" ]; then
  home="$top/run/instrument"
  mkdir -p "$home"
  echo "Sampling board found: korvanscan on the hardware (folder $home; KORVAN_SIMULATE=1 forces the simulator)"
  exec "$bin/korvanscan" --home "$home" --fullscreen
fi

run="$top/run/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$run/home" "$run/sim" "$run/export"
# The language button names the other language: "中文" means the English interface.
case "${KORVAN_LANGUAGE:-zh}" in
  en) interface_setting="中文" ;;
  *) interface_setting="English" ;;
esac
cat >"$run/home/korvan.ini" <<INI
[系统设置]
显示界面=$interface_setting
自动关机=YES
鼠标移动光标线=YES
输出电缆5米长度系数=0
输出电缆30米长度系数=0
输出电缆50米长度系数=0
输出电缆长度= 5

[Devices]
SerialPort=$run/sim/panel
Board=$([ -n "$usb" ] && echo usb || echo "sim:$run/sim/board.sock")
PowerOff=exit
ExportRoot=$run/export
INI

pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

"$bin/korvansim" --dir "$run/sim" --scenario "$scenario" --seed 1 ${usb:+--usb} >"$run/sim.out" 2>"$run/sim.log" &
pids+=($!)
for _ in $(seq 100); do
  grep -qx ready "$run/sim.out" 2>/dev/null && break
  sleep 0.1
done
grep -qx ready "$run/sim.out" || { echo "korvansim did not start; see $run/sim.log" >&2; exit 1; }
# On the emulated USB bus only korvanscan gets the variables that show it
# (usb.env: umockdev's preload library and the testbed folder).
app_env=()
if [ -n "$usb" ]; then
  while IFS= read -r line; do app_env+=("$(eval "printf '%s' $line")"); done <"$run/sim/usb.env"
  echo "Board: an emulated CH341 on a USB bus, through libusb (${app_env[*]})"
fi

control="$run/control.sock"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "korvanscan on the simulator (scenario $scenario); run folder $run"
  env "${app_env[@]}" "$bin/korvanscan" --home "$run/home" --control "$control"
  exit 0
fi

echo "No display: running under Xvfb; run folder $run"
# Xvfb picks a free display itself and tells its number on fd 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$run/display" 2>"$run/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$run/display" ] && break
  sleep 0.1
done
[ -s "$run/display" ] || { echo "Xvfb did not start; see $run/xvfb.log" >&2; exit 1; }
DISPLAY=":$(cat "$run/display")" env "${app_env[@]}" "$bin/korvanscan" --home "$run/home" --control "$control" \
  >"$run/korvanscan.log" 2>&1 &
pids+=($!)
ctl() { python3 "$top/scripts/korvan_control.py" "$@"; }
ctl --wait-ready 30 "$control" "wait 500" >/dev/null
ctl "$control" "click cmdSelect(5)" "wait 4000" >/dev/null
ctl "$control" "screenshot $run/trace.png" >/dev/null
echo "Screenshot of the measured trace: $run/trace.png"
