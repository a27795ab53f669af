#!/usr/bin/env bash
# The tour of the handheld world under Wine, beside the emulator's:
#   run_wine_tour.sh <Windows build folder> <wine prefix folder> <run folder> <native ostrel_tour>
# 1. makes the Wine prefix on first use (wineboot, bounded) with a virtual desktop of the device's
#    size (640x240) for every program, as winecfg's "Emulate a virtual desktop" does;
# 2. links the prefix's drive o: to the device folder (<run>/device): Wine keeps its drives as
#    links in dosdevices/, and the platform layer's boot makes the drive that shows the device
#    folder the current one;
# 3. runs menu_walk_test.exe (the simulated user's menu walk on real menus, a slow menu too), then
#    ostrel_tour.exe under xvfb-run, time scale 1 (real time), with pictures after each
#    restore; turns the pictures into PNG files (netpbm) in <run>/pictures;
# 4. runs the emulator's tour (virtual clock) and prints both summaries side by side (also kept in
#    <run>/side_by_side.txt; Wine's own messages of the tour are in <run>/wine_stderr.txt).
# The test passes when the Wine tour restores every recorded field and its agent ends cleanly.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
win=$1
prefix=$2
run=$3
native=$4
source "$here/../conformance/wine_prefix.sh"
export WINEPREFIX=$prefix
started=$(date +%s)

if [ ! -f "$prefix/system.reg" ] || [ ! -f "$prefix/.ostrel-desktop" ]; then
  make_wine_prefix "$prefix" || exit 1
  # Every program of this prefix runs on a virtual desktop of the device's screen size.
  timeout 120 xvfb-run -a -n $((200 + RANDOM % 400)) sh -c '
    wine reg add "HKCU\\Software\\Wine\\Explorer" /v Desktop /d Ostrel /f &&
    wine reg add "HKCU\\Software\\Wine\\Explorer\\Desktops" /v Ostrel /d 640x240 /f' >/dev/null 2>&1
  timeout 60 wineserver -w 2>/dev/null
  touch "$prefix/.ostrel-desktop"
fi

rm -rf "$run"
mkdir -p "$run/device" "$run/pictures"
ln -sfn "$run/device" "$prefix/dosdevices/o:"
out=$run/wine_tour.txt
cd "$win" || exit 1
winfolder="Z:$(echo "$run/device" | tr / '\\')"
winpictures="Z:$(echo "$run/pictures" | tr / '\\')"
# The simulated user's menu walk alone first: every menu of the tour is walked by it.
echo "== the simulated user's menu walk (menu_walk_test.exe)"
timeout -k 10 300 xvfb-run -a -n $((200 + RANDOM % 400)) wine menu_walk_test.exe 2>/dev/null | tr -d '\r' | tee "$run/menu_walk.txt"
walk_rc=${PIPESTATUS[0]}
timeout 60 wineserver -k 2>/dev/null
for attempt in 1 2; do
  timeout -k 10 900 xvfb-run -a -n $((200 + RANDOM % 400)) -s "-screen 0 800x600x24" \
    wine ostrel_tour.exe --folder "$winfolder" --pictures "$winpictures" 2>"$run/wine_stderr.txt" | tr -d '\r' >"$out"
  rc=${PIPESTATUS[0]}
  grep -q '^Booting the handheld' "$out" && break
  echo "== the tour did not start (exit code $rc), attempt $attempt"
done
timeout 60 wineserver -k 2>/dev/null
rm -f "$prefix/dosdevices/o:"
cat "$out"
wine_seconds=$(( $(date +%s) - started ))

# Pictures: Windows bitmaps to PNG.
for bmp in "$run"/pictures/*.bmp; do
  [ -e "$bmp" ] || continue
  bmptopnm "$bmp" 2>/dev/null | pnmtopng >"${bmp%.bmp}.png" 2>/dev/null && rm -f "$bmp"
done
echo "== pictures: $(ls "$run"/pictures/*.png 2>/dev/null | wc -l) PNG files in $run/pictures"

echo "== the emulator's tour (virtual clock) for comparison"
native_out=$run/emulator_tour.txt
"$native" --scale 0.01 --folder "$run/emulator-device" >"$native_out" 2>&1
native_rc=$?
{
  python3 "$here/side_by_side.py" "$native_out" "$out"
  echo "== wine_tour: Wine tour and pictures took ${wine_seconds} s (emulator tour exit code $native_rc)"
} | tee "$run/side_by_side.txt"

# Passed only when the menu walk chose every item, and the Wine tour ran to its end with every
# field restored and a clean exit.
if [ "$walk_rc" -ne 0 ]; then
  echo "wine_tour FAILED: the menu walk (exit code $walk_rc)"
  exit 1
fi
if [ "$rc" -ne 0 ] || ! grep -Eq '^restore fidelity: ([0-9]+) of \1 fields restored' "$out"; then
  echo "wine_tour FAILED (exit code $rc)"
  exit 1
fi
exit 0
