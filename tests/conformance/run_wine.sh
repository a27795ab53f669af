#!/usr/bin/env bash
# Runs the Windows build of the conformance suite under Wine on a virtual X display:
#   run_wine.sh <conformance.exe> <wine prefix folder>
# The prefix is made on first use (wineboot, bounded); every step has a time limit.
set -u
exe=$1
prefix=$2
export WINEPREFIX=$prefix
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
export WINEARCH=win64
if [ ! -f "$prefix/system.reg" ]; then
  echo "== making the Wine prefix $prefix"
  rm -rf "$prefix"
  mkdir -p "$prefix"
  timeout 300 xvfb-run -a wineboot -i >/dev/null 2>&1
  timeout 60 wineserver -w 2>/dev/null
  if [ ! -f "$prefix/system.reg" ]; then
    echo "wineboot could not make the prefix $prefix"
    exit 1
  fi
fi
cd "$(dirname "$exe")" || exit 1
out=$(mktemp)
timeout -k 10 300 xvfb-run -a wine "$(basename "$exe")" 2>/dev/null | tr -d '\r' >"$out"
rc=${PIPESTATUS[0]}

cat "$out"
timeout 60 wineserver -k 2>/dev/null
# The run counts only when the suite printed its closing line.
if ! tail -n 1 "$out" | grep -Eq '^[0-9]+ passed, [0-9]+ failed$'; then
  echo "no closing line from the suite (exit code $rc)"
  rc=1
fi
rm -f "$out"
exit $rc
