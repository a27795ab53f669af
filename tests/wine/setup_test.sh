#!/usr/bin/env bash
# The desktop setup program under Wine: runs setup.exe from a package folder in a fresh prefix with
# a stand-in Application Manager, drives its dialogs with the test driver and checks the dialogs'
# texts, the copied files, the progress bar, the Application Manager's command line and the end.
#
#   setup_test.sh <work folder> <setup.exe> <driver.exe> <appmgr.exe> <msghook.dll>
# Transcripts go to the work folder, with a screen shot of the title window behind the welcome
# box (setup-title.bmp; docs/setup-title.png is that shot, converted by bmp2png.py).
# It starts its own X server (Xvfb). WINE names the wine program.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"

WORK=$1 SETUP_EXE=$2 DRIVER_EXE=$3 APPMGR_EXE=$4 HOOK_DLL=$5
mkdir -p "$WORK"
wine_prefix_init "$WORK/prefix"

# --- the scene: Windows CE Services with the stand-in manager, a package, the tools ----------
CESVC_WIN='C:\Program Files\Windows CE Services'
CESVC=$DRIVE_C/Program\ Files/Windows\ CE\ Services
TARGET=$CESVC/HPC\ Applications/Ostrel
PKG=$DRIVE_C/pkg
TOOLS=$DRIVE_C/tools
APPMGR_KEY='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\CEAPPMGR.EXE'
mkdir -p "$CESVC" "$PKG" "$TOOLS"
cp "$APPMGR_EXE" "$CESVC/CEAPPMGR.EXE"
cp "$DRIVER_EXE" "$TOOLS/driver.exe"
cp "$HOOK_DLL" "$TOOLS/msghook.dll"
cp "$SETUP_EXE" "$PKG/Setup.exe"
echo "cabinet for MIPS" >"$PKG/Ostrel.HPC_MIPS.cab"
echo "cabinet for SH3" >"$PKG/Ostrel.HPC_SH3.cab"
echo "<html>help</html>" >"$PKG/Ostrel.htm"
printf '[CEAppManager]\r\nVersion = 1.0\r\n' >"$PKG/Ostrel.ini"
echo "not ours" >"$PKG/Other.cab"         # decoys: names outside the package patterns
echo "not ours" >"$PKG/Ostrel.txt"
echo "not ours" >"$PKG/readme.htm"
PACKAGE_FILES=(Setup.exe Ostrel.HPC_MIPS.cab Ostrel.HPC_SH3.cab Ostrel.htm Ostrel.ini)

export OSTREL_HOOK_LOG='C:\tools\hook.log'
HOOK_LOG=$TOOLS/hook.log
CMDLINE=$CESVC/cmdline.txt
EXPECTED_CMDLINE="\"$CESVC_WIN\\CEAPPMGR.EXE\" \"$CESVC_WIN\\HPC Applications\\Ostrel\\Ostrel.ini\""

LICENSE_START='  1001: OSTREL LICENCE AGREEMENT\n\n'
WELCOME='  1011: Wellcome to Brenvik Ostrel setup. Press "OK"  button to start installation on your device.'
TEXT_CANCELLED='  1002: Setup did not make changes to your desktop and device. You may install Ostrel later.'
TEXT_NO_APPMGR='  1002: Setup cannot find Application Manager to install the software on your device. Perhaps Windows CE services are not installed properly.'
TEXT_NO_PATH='  1002: Setup cannot find some system data necessary to install the software on your device. Perhaps Windows CE services are not installed properly.'

set_appmgr_path() {   # set_appmgr_path <value>: App Paths entry with that default value
  wine_run 60 reg delete "$APPMGR_KEY" /f >/dev/null 2>&1
  wine_run 60 reg add "$APPMGR_KEY" /ve /d "$1" /f >/dev/null 2>&1
}

# run_case <name> <folder> <driver actions...>: a clean state, then setup.exe of <folder> (a
# Windows path) driven by the actions; the transcript goes to $WORK/<name>.txt.
run_case() {
  local name=$1 folder=$2; shift 2
  rm -rf "$CESVC/HPC Applications" "$CMDLINE" "$HOOK_LOG"
  echo "== $name"
  local started=$SECONDS
  # Output goes to files, not pipes: Wine's lingering helper processes would hold a pipe open.
  (cd "$TOOLS" && wine_run 120 driver.exe "$folder\\Setup.exe" "$folder" "$@") \
    >"$WORK/$name.raw" 2>"$WORK/$name.err"
  echo "   driver exit $?, $((SECONDS - started)) s"
  tr -d '\r' <"$WORK/$name.raw" >"$WORK/$name.txt"
  sed 's/^/   | /' "$WORK/$name.txt" | cut -c1-160
  OUT=$WORK/$name.txt
}

dialog_seen() { has_line "$OUT" "dialog $1"; }
no_folder_touched() { [ ! -e "$CESVC/HPC Applications" ]; }
appmgr_not_started() { [ ! -e "$CMDLINE" ]; }
cmdline_is_expected() { [ -f "$CMDLINE" ] && [ "$(cat "$CMDLINE")" = "$EXPECTED_CMDLINE" ]; }

# ended_at_first_tick: setup still ran when the manager's window went, and ended within one
# 5-second tick after that (with room for a slow machine, but short of a second tick).
ended_at_first_tick() {
  has_line "$OUT" "appmgr window gone, setup running 1" || return 1
  local ms
  ms=$(sed -n 's/^setup ended \([0-9]*\) ms after the appmgr window$/\1/p' "$OUT")
  [ -n "$ms" ] && [ "$ms" -le 9000 ]
}

package_copied() {
  local f
  for f in "${PACKAGE_FILES[@]}"; do
    cmp -s "$PKG/$f" "$TARGET/$f" || { echo "   not copied: $f"; return 1; }
  done
  [ "$(ls "$TARGET" | sort)" = "$(printf '%s\n' "${PACKAGE_FILES[@]}" | sort)" ]
}

# The progress dialog's texts, its range and step, and one step per copied file: 1 + 2 + 1 + 1.
progress_expected() {
  printf '%s\n' "progress text 1009 $CESVC_WIN\\HPC Applications\\Ostrel" \
    "progress text 1010 Copying distributive to:" "progress range 0 12" "progress step 1" \
    "progress stepit" "progress stepit" "progress stepit" "progress stepit" "progress stepit"
}
progress_as_expected() { [ -f "$HOOK_LOG" ] && diff <(progress_expected) "$HOOK_LOG"; }
no_progress_shown() { [ ! -s "$HOOK_LOG" ]; }

# --- a whole installation -------------------------------------------------------------------
set_appmgr_path "$CESVC_WIN\\CEAPPMGR.EXE"
export OSTREL_APPMGR_MS=7000   # longer than one tick: setup must keep waiting
run_case install 'C:\pkg' 'hook=C:\tools\msghook.dll' agree "shot=C:\\tools\\title.bmp" ok \
  appmgr exit
check "install: agreement dialog with caption and licence" \
  eval 'dialog_seen agreement && has_line "$OUT" "  caption: Ostrel" && grep -qF -- "$LICENSE_START" "$OUT"'
check "install: agreement button pressed is I Agree" has_line "$OUT" "  press: I Agree"
check "install: welcome text exact" has_line "$OUT" "$WELCOME"
check "install: package files copied into HPC Applications\\Ostrel, decoys left" package_copied
check "install: progress dialog texts, range 0..12, step 1, five steps" progress_as_expected
check "install: Application Manager command line" cmdline_is_expected
check "install: setup ended at the first tick after the CEAppMgr window went" ended_at_first_tick
check "install: exit code 1" has_line "$OUT" "exit 1"
check "install: no result dialog" eval '! dialog_seen result'
[ -f "$TOOLS/title.bmp" ] && cp "$TOOLS/title.bmp" "$WORK/setup-title.bmp"
check "install: screen shot of the title window taken" test -s "$WORK/setup-title.bmp"

export OSTREL_APPMGR_MS=1000

# --- "No" in the agreement ------------------------------------------------------------------
run_case no 'C:\pkg' no exit
check "no: agreement shown, No pressed" has_line "$OUT" "  press: No"
check "no: no welcome dialog" eval '! dialog_seen welcome'
check "no: no folder touched" no_folder_touched
check "no: Application Manager not started" appmgr_not_started
check "no: exit code 1" has_line "$OUT" "exit 1"

# --- "Cancel" in the welcome box ------------------------------------------------------------
run_case cancel 'C:\pkg' agree cancel result exit
check "cancel: result text" has_line "$OUT" "$TEXT_CANCELLED"
check "cancel: no folder touched, manager not started" eval 'no_folder_touched && appmgr_not_started'
check "cancel: exit code 1" has_line "$OUT" "exit 1"

# --- App Paths entries that setup cannot use: <case> <how the entry is made> <expected text>
LONG_NAME=$(printf 'L%.0s' $(seq 230))      # a folder whose package paths exceed MAX_PATH
LONG_DIR="C:\\$LONG_NAME"
mkdir -p "$DRIVE_C/$LONG_NAME"
long_dir_untouched() { [ -z "$(ls -A "$DRIVE_C/$LONG_NAME")" ]; }
while IFS='|' read -r name how text; do
  case $how in
    nokey)   wine_run 60 reg delete "$APPMGR_KEY" /f >/dev/null 2>&1 ;;
    novalue) set_appmgr_path "$CESVC_WIN\\CEAPPMGR.EXE"
             wine_run 60 reg delete "$APPMGR_KEY" /ve /f >/dev/null 2>&1
             wine_run 60 reg add "$APPMGR_KEY" /v Path /d "$CESVC_WIN" /f >/dev/null 2>&1 ;;
    *)       set_appmgr_path "$how" ;;
  esac
  run_case "$name" 'C:\pkg' agree ok result exit
  check "$name: result text" has_line "$OUT" "${!text}"
  check "$name: no folder touched, manager not started" \
    eval 'no_folder_touched && appmgr_not_started && long_dir_untouched'
  check "$name: exit code 1" has_line "$OUT" "exit 1"
done <<EOF
no-key|nokey|TEXT_NO_APPMGR
no-value|novalue|TEXT_NO_PATH
empty-value||TEXT_NO_PATH
short-value|C:\\mgr.exe|TEXT_NO_PATH
long-value|$LONG_DIR\\CEAPPMGR.EXE|TEXT_NO_PATH
EOF

# --- a second setup while one runs ----------------------------------------------------------
set_appmgr_path "$CESVC_WIN\\CEAPPMGR.EXE"
run_case second 'C:\pkg' second no exit
check "second: the second setup ended at once with 1 while the first ran" \
  has_line "$OUT" "second: exit 1, first running 1"
check "second: the first setup went on and ended normally" has_line "$OUT" "exit 1"

# --- setup started from its own target folder (named in other letter case) -------------------
rm -rf "$CESVC/HPC Applications"
mkdir -p "$TARGET"
for f in "${PACKAGE_FILES[@]}"; do cp -p "$PKG/$f" "$TARGET/$f"; done
BEFORE=$(cd "$TARGET" && ls -l --time-style=full-iso)
rm -f "$CMDLINE" "$HOOK_LOG"
echo "== from-target"
(cd "$TOOLS" && wine_run 120 driver.exe "$CESVC_WIN\\HPC Applications\\Ostrel\\Setup.exe" \
  'c:\program files\windows ce services\hpc applications\ostrel' \
  'hook=C:\tools\msghook.dll' agree ok exit) >"$WORK/from-target.raw" 2>&1
OUT=$WORK/from-target.txt
tr -d '\r' <"$WORK/from-target.raw" >"$OUT"
sed 's/^/   | /' "$OUT" | cut -c1-160
check "from-target: welcome shown, OK pressed" has_line "$OUT" "  press: OK"
check "from-target: nothing copied, no progress shown" \
  eval '[ "$BEFORE" = "$(cd "$TARGET" && ls -l --time-style=full-iso)" ] && no_progress_shown'
check "from-target: Application Manager started with the folder's Ostrel.ini" cmdline_is_expected
check "from-target: exit code 1" has_line "$OUT" "exit 1"

finish
