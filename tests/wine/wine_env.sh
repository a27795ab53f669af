# Shared by the Wine test scripts: a fresh, quiet Wine prefix and small assertion helpers.
# Source it, then call wine_prefix_init <prefix folder>. Needs WINE (the wine program) set.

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

# wine_prefix_init <folder>: a new Wine prefix in <folder> with a 1024x768 virtual desktop, so that
# maximised windows and dialogs look as on a Windows desktop. Mono and Gecko are not installed.
wine_prefix_init() {
  export WINEPREFIX=$1
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  trap 'timeout 30 wineserver -k >/dev/null 2>&1 || true' EXIT
  if ! timeout -k 10 240 wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1; then
    echo "FAIL: wineboot did not finish; its output:"; cat "$WINEPREFIX/wineboot.log"
    exit 1
  fi
  timeout 60 wineserver -w || true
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
  exit 0
}
