#!/usr/bin/env bash
# Runs the Windows build of the conformance suite under Wine on a virtual X display:
#   run_wine.sh <conformance.exe> <wine prefix folder>
# The prefix is made on first use (wineboot, bounded); every step has a time limit.
set -u
exe=$1
prefix=$2
source "$(dirname "${BASH_SOURCE[0]}")/wine_prefix.sh"
export WINEPREFIX=$prefix
if [ ! -f "$prefix/system.reg" ]; then
  make_wine_prefix "$prefix" || exit 1
fi
cd "$(dirname "$exe")" || exit 1
out=$(mktemp)
# Two virtual displays started at the same moment may pick the same number: start the search at a
# random display, and run once more if the suite did not start at all.
for attempt in 1 2; do
  timeout -k 10 420 xvfb-run -a -n $((200 + RANDOM % 400)) wine "$(basename "$exe")" 2>/dev/null | tr -d '\r' >"$out"
  rc=${PIPESTATUS[0]}
  grep -q '^conformance suite on' "$out" && break
  echo "== the suite did not start (exit code $rc), attempt $attempt"
done

cat "$out"
timeout 60 wineserver -k 2>/dev/null
# The run counts only when the suite printed its closing line.
if ! tail -n 1 "$out" | grep -Eq '^[0-9]+ passed, [0-9]+ failed$'; then
  echo "no closing line from the suite (exit code $rc)"
  rc=1
fi
rm -f "$out"
exit $rc
