#!/usr/bin/env bash
# The device setup library's Windows DLL under Wine: the host loads it in a fresh prefix, calls
# its four hooks with chosen arguments and states, and its transcript must match the one below
# word for word (messages, results, the locale file, the InstDir value, the unloading pause).
#
#   devsetup_test.sh <work folder> <OstrelSetup.dll> <dllhost.exe>
# It starts its own X server (Xvfb). WINE names the wine program.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"

WORK=$1 DLL=$2 HOST=$3
mkdir -p "$WORK"
wine_prefix_init "$WORK/prefix"
mkdir -p "$DRIVE_C/tools"
cp "$DLL" "$DRIVE_C/tools/OstrelSetup.dll"
cp "$HOST" "$DRIVE_C/tools/dllhost.exe"

(cd "$DRIVE_C/tools" && wine_run 180 dllhost.exe 'C:\tools\OstrelSetup.dll') \
  >"$WORK/dllhost.raw" 2>"$WORK/dllhost.err"
echo "host exit $?"
tr -d '\r' <"$WORK/dllhost.raw" >"$WORK/dllhost.txt"

SUCCESS_BOX='  box "Ostrel Setup"
    text 1003: Ostrel Setup
    text 65535: successfully installed. Please restart your device by "Reset" button.
    press OK
  result 0'
FAILED_DATA='  box "Ostrel Setup"
    text 65535: Some installation data were not copied!\nPlease reinstall Ostrel.
    press OK
  result 1
  locale source: "locale data"
  locale target: missing
  InstDir: missing'
INSTDIR='  InstDir: type 1, 48 bytes, ends with NUL 1, "C:\Program Files\Ostrel"'

cat >"$WORK/expected.txt" <<END
export Install_Init: resolved
export Install_Exit: resolved
export Uninstall_Init: resolved
export Uninstall_Exit: resolved
Uninstall_Exit is Uninstall_Init: yes
call Install_Init(first call 1, previously installed 0)
  result 0
call Install_Init(first call 1, previously installed 1)
  box "Ostrel Setup"
    text 65535: Ostrel  is detected on your device. To update the current installation make sure Ostrel is closed.
    press OK
  result 0
call Install_Init(first call 0, previously installed 0)
  box "Ostrel Setup"
    text 65535: Not enough space to install Ostrel.
    press OK
  result 1
call Install_Init(first call 0, previously installed 1)
  box "Ostrel Setup"
    text 65535: Not enough space to install Ostrel.
    press OK
  result 1
call Install_Exit(1 failed file)
$FAILED_DATA
call Install_Exit(1 failed registry key)
$FAILED_DATA
call Install_Exit(1 failed registry value)
$FAILED_DATA
call Install_Exit(3 failed folders, 2 failed shortcuts)
$SUCCESS_BOX
  locale source: missing
  locale target: "locale data"
$INSTDIR
call Install_Exit(locale folder empty)
$SUCCESS_BOX
  locale source: missing
  locale target: missing
$INSTDIR
call Install_Exit(no locale folder)
$SUCCESS_BOX
  locale source: missing
  locale target: missing
$INSTDIR
call Install_Exit(subkey Ostrel missing)
  box "Ostrel Setup"
    text 65535: Can not save installation directory. Ostrel setup will be terminated.
    press OK
  result 1
  locale source: missing
  locale target: "locale data"
  InstDir: no key
call Uninstall_Init
  result 0
call Uninstall_Exit
  result 0
unloading took at least one second: yes
END

if diff -u "$WORK/expected.txt" "$WORK/dllhost.txt"; then
  pass "host transcript matches: exports, messages, results, locale file, InstDir, unloading"
else
  fail "host transcript differs from the expected one (diff above)"
fi
finish
