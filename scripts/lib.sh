# Shared by scripts/demo and scripts/test: install the Debian packages a build needs, then configure
# and build it with its progress in view.
#
#   build DIR [cmake options...]   installs the packages that a build with these options needs (the
#                                  sections of cmake/packages.txt they turn on), configures DIR and
#                                  builds everything in it (only the targets in BUILD_TARGETS when
#                                  that is set); returns non-zero when a step fails, after printing
#                                  the error and where the full log is
#   run_ctest DIR [ctest options]  runs the tests of DIR; a failure sets STATUS=1 and goes on
#   packages_for [cmake options]   prints the packages a build with these options needs
#   need_packages PKG...           installs those of PKG that are not installed yet
#
# Every step keeps its whole output in a log (DIR/configure.log, DIR/build.log, build/packages.log).
# On a terminal one status line shows the step's latest line (ninja's "[done/total]" counter); in a
# log or CI every line is printed.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 2)
PACKAGE_FILE=$ROOT/cmake/packages.txt
STATUS=0
export NINJA_STATUS=${NINJA_STATUS:-"[%f/%t %es] "}

# cmake_bool VALUE: ON when CMake takes VALUE as true, else OFF.
cmake_bool() {
  case ${1^^} in
    ON | YES | Y | TRUE | 1) echo ON ;;
    *) echo OFF ;;
  esac
}

# option_default NAME: the default (ON or OFF) of the CMake option NAME, from its option() line.
option_default() {
  local name=$1 line
  line=$(grep -rhE --include=CMakeLists.txt --include='*.cmake' --exclude-dir=build --exclude-dir=.git \
           "^[[:space:]]*option\([[:space:]]*$name[[:space:]]" "$ROOT" | head -n1 || true)
  if [ -z "$line" ]; then
    echo "cmake/packages.txt: a section needs the option $name, but no option() of the CMake files declares it" >&2
    return 1
  fi
  line=${line##*\"}                      # what follows the help text: " ON)"
  line=${line%%)*}
  cmake_bool "${line//[[:space:]]/}"
}

# packages_for [cmake options...]: the packages, one a line, of the sections of cmake/packages.txt
# that a build configured with these -D options needs (unconditional sections, and those whose
# option is ON; an option not given has its default).
packages_for() {
  local -A given=()
  local arg
  for arg in "$@"; do
    if [[ $arg =~ ^-D([A-Za-z0-9_]+)(:[A-Za-z]+)?=(.*)$ ]]; then
      given[${BASH_REMATCH[1]}]=${BASH_REMATCH[3]}
    fi
  done
  local line first condition value on=1
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%%#*}
    read -r first condition _ <<<"$line"
    if [ -z "$first" ]; then
      continue
    elif [[ $first == \[*\] ]]; then
      on=1
      if [ -n "$condition" ]; then
        if [ -n "${given[$condition]+set}" ]; then
          value=${given[$condition]}
        else
          value=$(option_default "$condition") || return 1
        fi
        [ "$(cmake_bool "$value")" = ON ] || on=0
      fi
    elif [ $on -eq 1 ]; then
      echo "$first"
    fi
  done <"$PACKAGE_FILE" | awk '!seen[$0]++'
}

# show_time SECONDS: "3m07s".
show_time() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# status_line: prints each line of its input over the previous one, cut to the terminal's width.
status_line() {
  local cols line
  cols=$(tput cols 2>/dev/null || echo 80)
  while IFS= read -r line; do
    line=${line//$'\r'/}
    printf '\r\033[K%s' "${line:0:$((cols - 1))}"
  done
  printf '\r\033[K'
}

# run_watched LOG COMMAND...: runs COMMAND with its whole output in LOG, shown as a status line on
# a terminal and line by line elsewhere. Returns COMMAND's exit status.
run_watched() {
  local log=$1 rc errexit=0
  shift
  mkdir -p "$(dirname "$log")"
  [[ $- == *e* ]] && errexit=1
  set +e
  if [ -t 1 ]; then
    "$@" </dev/null 2>&1 | tee "$log" | status_line
  else
    "$@" </dev/null 2>&1 | tee "$log"
  fi
  rc=${PIPESTATUS[0]}
  [ $errexit -eq 1 ] && set -e
  return "$rc"
}

# need_packages PKG...: installs the Debian packages that are not installed yet (apt-get update once).
APT_UPDATED=0
need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo="" log=$ROOT/build/packages.log start=$SECONDS
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  local cmd="apt-get install -y -q --no-install-recommends ${missing[*]}"
  [ $APT_UPDATED -eq 0 ] && cmd="apt-get update -q && $cmd"
  echo "== installing ${#missing[@]} packages: ${missing[*]}"
  if ! run_watched "$log" $sudo env DEBIAN_FRONTEND=noninteractive sh -c "$cmd"; then
    tail -n 30 "$log" >&2
    echo "== installing the packages failed: the full log is $log" >&2
    return 1
  fi
  APT_UPDATED=1
  echo "== installed in $(show_time $((SECONDS - start)))"
}

# show_configure_errors LOG: CMake's errors from a configure log (its last lines when it has none).
show_configure_errors() {
  if grep -q '^CMake Error' "$1"; then
    sed -n '/^CMake Error/,$p' "$1" | head -n 80 >&2
  else
    tail -n 30 "$1" >&2
  fi
}

# show_build_errors LOG: each failed step of a ninja log with the compiler's messages (or ninja's
# own error when no step failed).
show_build_errors() {
  if grep -q '^FAILED: ' "$1"; then
    awk '/^FAILED: / { p = 1; n = 0 }
         /^\[[0-9]+\/[0-9]+/ || /^ninja: / { p = 0 }
         p && n++ < 150 { print }
         p && n == 150 { print "[...]" }' "$1" >&2
  else
    grep -E '^ninja: |error' "$1" | tail -n 20 >&2 || tail -n 20 "$1" >&2
  fi
}

# build DIR [cmake options...]: installs the packages these options need, configures DIR (a folder
# under the source tree) with ninja and builds everything in it (only the targets named in
# BUILD_TARGETS when that is set).
build() {
  local dir=$1
  shift
  local packages
  packages=$(packages_for "$@") || return 1
  need_packages $packages || return 1

  local log=$ROOT/$dir/configure.log start=$SECONDS
  echo "== configure $dir $*"
  if ! run_watched "$log" cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"; then
    show_configure_errors "$log"
    echo "== configuring $dir failed: the full log is $log" >&2
    return 1
  fi

  log=$ROOT/$dir/build.log
  echo "== build $dir ($JOBS jobs; log: $log)"
  if ! run_watched "$log" cmake --build "$ROOT/$dir" -j "$JOBS" ${BUILD_TARGETS:+--target $BUILD_TARGETS}; then
    show_build_errors "$log"
    echo "== the build of $dir failed: the full log is $log" >&2
    return 1
  fi
  echo "== built $dir in $(show_time $((SECONDS - start)))"
}

# run_ctest DIR [ctest options...]: runs the tests of DIR; when one fails, sets STATUS=1.
run_ctest() {
  local dir=$1
  shift
  local start=$SECONDS
  echo "== tests: $dir"
  if (cd "$ROOT/$dir" && ctest --output-on-failure -j "$JOBS" --timeout 600 "$@"); then
    echo "== tests of $dir passed in $(show_time $((SECONDS - start)))"
  else
    echo "== tests of $dir FAILED (log: $ROOT/$dir/Testing/Temporary/LastTest.log)" >&2
    STATUS=1
  fi
}
