#!/usr/bin/env bash
# The package guard against a list that holds CMake and ninja but no compiler: it must fail, report
# the C++ compiler, and pass CMake's own program (which that list does bring).
#   guard_reports_unlisted.sh <packages_test.sh> <build folder>
out=$(bash "$1" "$2" --packages "cmake ninja-build")
rc=$?
echo "$out"
failed=0
expect() {
  if ! grep -Eq "$1" <<<"$out"; then
    echo "MISSING: a line matching: $1"
    failed=1
  fi
}
expect '^FAIL: CMAKE_CXX_COMPILER = /'
expect '^ok: +CMAKE_COMMAND = /.* \(cmake\)$'
expect '^ok: +CMAKE_MAKE_PROGRAM = /.* \(ninja-build\)$'
if [ $rc -eq 0 ]; then
  echo "MISSING: a non-zero exit"
  failed=1
fi
[ $failed -eq 0 ] && echo "the guard reports the unlisted compiler"
exit $failed
