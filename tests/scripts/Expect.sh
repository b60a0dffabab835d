# Sourced by the script tests: one check, printed as ok or FAIL with what differed; `failures`
# counts the failed ones for the exit status.
failures=0
expect() {
  local name="$1" expected="$2" actual="$3"
  if [ "$actual" != "$expected" ]; then
    echo "FAIL $name"
    echo "  expected: $expected"
    echo "  actual:   $actual"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
