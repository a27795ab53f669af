#!/usr/bin/env bash
# The guard of the package lists. Every program, header, library and CMake package folder that the
# configured build found (the file paths in its CMake cache) must come, per dpkg, from a package
# that scripts/demo and scripts/test install for this build (the sections of cmake/packages.txt that
# its options turn on) or from one of those packages' dependencies (apt-cache, recursively).
# Otherwise the build works here only because someone installed that package by hand, and fails on
# a fresh machine.
#
#   packages_test.sh <build folder> [--packages "PKG ..."]
#     --packages  check against this list instead of the one cmake/packages.txt gives the build
#
# Prints a line per file ("ok:" or "FAIL:") and exits 1 when one fails.
set -u
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/lib.sh"   # packages_for, and ROOT (the source tree)
set +e

cache=$build/CMakeCache.txt
if [ ! -f "$cache" ]; then
  echo "FAIL: no CMake cache in $build"
  exit 1
fi

# The packages this build installs: given, or those of the sections the cache's options turn on.
if [ "${1:-}" = "--packages" ]; then
  listed=$2
  echo "packages (given): $listed"
else
  options=()
  for name in $(sed -n 's/^\[[^]]*\][[:space:]]*\([A-Za-z0-9_]\+\).*/\1/p' "$PACKAGE_FILE" | sort -u); do
    value=$(sed -n "s/^$name:[A-Z]*=//p" "$cache")
    [ -n "$value" ] && options+=("-D$name=$value")
  done
  if ! listed=$(packages_for "${options[@]}"); then
    echo "FAIL: cmake/packages.txt cannot be read for this build"
    exit 1
  fi
  listed=$(echo $listed)
  echo "build options: ${options[*]}"
  echo "packages (cmake/packages.txt): $listed"
fi

# Those packages and everything they depend on, as installed here.
declare -A covered=()
for p in $listed; do covered[$p]=1; done
while read -r p; do
  p=${p#<}; p=${p%>}; p=${p%%:*}
  [ -n "$p" ] && covered[$p]=1
done < <(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
           --no-breaks --no-replaces --no-enhances $listed 2>/dev/null | grep -v '^ ')

# The file paths of the cache: programs, headers and libraries (FILEPATH), the folders of CMake
# packages (<name>_DIR) and CMake's own programs; not those inside the source or build tree.
declare -A path_of=()
while IFS= read -r line; do
  name=${line%%:*}
  value=${line#*=}
  case $value in
    /*) ;;
    *) continue ;;
  esac
  case $value in
    *-NOTFOUND | "$ROOT" | "$ROOT"/* | "$build"/*) continue ;;
  esac
  path_of[$name]=$value
done < <(grep -E '^[A-Za-z0-9_.+-]+:FILEPATH=|^[A-Za-z0-9_]+_DIR:PATH=|^CMAKE_(COMMAND|CTEST_COMMAND):INTERNAL=' "$cache")

# The owning package of each path, per dpkg. A path no package owns may be a link (alternatives,
# merged /usr): its target is asked next, up to a few links deep. One dpkg call per round.
declare -A owner=() asked=()
for name in "${!path_of[@]}"; do asked[$name]=${path_of[$name]}; done
for round in 1 2 3 4 5 6; do
  [ ${#asked[@]} -eq 0 ] && break
  declare -A found=()
  while IFS= read -r line; do
    case $line in diversion*) continue ;; esac
    found[${line##*: }]=${line%: *}
  done < <(dpkg-query -S "${asked[@]}" 2>/dev/null)
  for name in "${!asked[@]}"; do
    p=${asked[$name]}
    if [ -n "${found[$p]:-}" ]; then
      owner[$name]=$(echo "${found[$p]}" | sed 's/:[a-z0-9_-]*//g; s/,//g')
      unset "asked[$name]"
    elif [ -L "$p" ]; then
      target=$(readlink "$p")
      [[ $target == /* ]] || target=$(dirname "$p")/$target
      asked[$name]=$(realpath -s "$target")
    elif [[ $p == /usr/* ]] && [ $round -eq 1 ]; then
      asked[$name]=${p#/usr}          # merged /usr: a package may own /bin/x for /usr/bin/x
    else
      unset "asked[$name]"
    fi
  done
  unset found
done

failures=0
count=0
for name in $(printf '%s\n' "${!path_of[@]}" | sort); do
  count=$((count + 1))
  path=${path_of[$name]}
  packages=${owner[$name]:-}
  if [ -z "$packages" ]; then
    echo "FAIL: $name = $path belongs to no Debian package: a fresh machine does not have it"
    failures=$((failures + 1))
    continue
  fi
  ok=""
  for p in $packages; do
    if [ -n "${covered[$p]:-}" ] || [ "$(dpkg-query -W -f='${Essential}' "$p" 2>/dev/null)" = yes ]; then
      ok=$p
      break
    fi
  done
  if [ -n "$ok" ]; then
    echo "ok:   $name = $path ($ok)"
  else
    echo "FAIL: $name = $path comes from $packages, which is neither among the packages installed for this build nor one of their dependencies: add it to the section of cmake/packages.txt for the builds that need it"
    failures=$((failures + 1))
  fi
done

# A guard that checked nothing would pass on any list.
for name in CMAKE_CXX_COMPILER CMAKE_MAKE_PROGRAM CMAKE_COMMAND; do
  if [ -z "${path_of[$name]:-}" ]; then
    echo "FAIL: the cache has no $name: this is not a configured build"
    failures=$((failures + 1))
  fi
done
echo "$count files checked, $failures failed"
[ $failures -eq 0 ]
