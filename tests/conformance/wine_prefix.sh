# Sourced by the scripts that run our Windows programs under Wine (the conformance suite, the
# tour): the environment of a private 64-bit prefix, and make_wine_prefix PREFIX, which makes the
# prefix (wineboot on a private X server, bounded) and fails with a message when it could not.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
export WINEARCH=win64

make_wine_prefix() {
  local prefix=$1
  echo "== making the Wine prefix $prefix"
  rm -rf "$prefix"
  mkdir -p "$prefix"
  WINEPREFIX=$prefix timeout 300 xvfb-run -a -n $((200 + RANDOM % 400)) wineboot -i >/dev/null 2>&1
  WINEPREFIX=$prefix timeout 60 wineserver -w 2>/dev/null
  if [ ! -f "$prefix/system.reg" ]; then
    echo "wineboot could not make the prefix $prefix"
    return 1
  fi
}
