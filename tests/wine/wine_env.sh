# Shared by the Wine test scripts: a fresh, quiet Wine prefix and small assertion helpers.
# Source it, then call wine_prefix_init <prefix folder>. Needs WINE (the wine program) set and
# Xvfb on the PATH.

FAILURES=0

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok:   $*"; }

# check <description> <command...>: runs the command and records a failure when it fails.
check() {
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# has_line <file> <exact line>: the file holds that line.
has_line() { grep -qxF -- "$2" "$1"; }

# wine_run <seconds> <program> <args...>: runs a Windows program under Wine, bounded in time.
wine_run() {
  local limit=$1; shift
  timeout -k 5 "$limit" "$WINE" "$@"
}

# start_xvfb: a private X server on a free display (chosen by the server itself, so that tests
# running side by side do not collide); sets DISPLAY. The server ends with the test.
XVFB_PID=""
start_xvfb() {
  local numfile=$WINEPREFIX/display
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  local i
  for i in $(seq 100); do
    [ -s "$numfile" ] && break
    sleep 0.1
  done
  if [ ! -s "$numfile" ]; then echo "FAIL: Xvfb did not start"; exit 1; fi
  export DISPLAY=":$(head -n1 "$numfile")"
}

# wine_cleanup: ends this prefix's Wine server and the X server this test started; after a
# passing run removes the prefix (several hundred megabytes), after a failing one keeps it.
TEST_PASSED=0
wine_cleanup() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  if [ "$TEST_PASSED" -eq 1 ] && [ -n "${WINEPREFIX:-}" ]; then
    timeout 30 wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  return 0
}

# wine_prefix_init <folder>: a new Wine prefix in <folder> with a 1024x768 virtual desktop, so that
# maximised windows and dialogs look as on a Windows desktop. Mono and Gecko are not installed.
wine_prefix_init() {
  export WINEPREFIX=$1
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  trap wine_cleanup EXIT
  start_xvfb
  if ! timeout -k 10 240 wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1; then
    echo "FAIL: wineboot did not finish; its output:"; cat "$WINEPREFIX/wineboot.log"
    exit 1
  fi
  # One server for the whole test: the programs start fast, and the virtual desktop stays up.
  wineserver -p
  wine_run 60 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine_run 60 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
    >/dev/null 2>&1
  DRIVE_C=$WINEPREFIX/drive_c
}

# finish: prints the summary and exits with the test's result.
finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  TEST_PASSED=1
  exit 0
}
