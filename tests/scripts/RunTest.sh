#!/usr/bin/env bash
# scripts/run and scripts/build in a copy of the tree, with fake neighbours: run builds only what
# runs (the program, its render worker and the stand-in, each a target of the real build), hands
# the stand-in's address and its own arguments to the program, ends with the program's status and
# stops the stand-in; build hands the targets named to CMake, and builds everything without any.
set -euo pipefail

source_dir="$1"
build_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/tree/build/dev/src" \
  "$work/tree/build/dev/tests/support/standin" "$work/bin"
cp "$source_dir/scripts/run" "$source_dir/scripts/build" "$work/tree/scripts/"
printf '#!/usr/bin/env bash\n' >"$work/tree/scripts/bootstrap"
# CMake: records its call.
printf '#!/usr/bin/env bash\necho "cmake $*" >>"%s/calls"\n' "$work" >"$work/bin/cmake"
# The stand-in: says where it listens, then serves until it is stopped.
cat >"$work/tree/build/dev/tests/support/standin/orvane-standin" <<FAKE
#!/usr/bin/env bash
echo \$\$ >"$work/standin.pid"
echo http://127.0.0.1:1234
exec sleep 600
FAKE
# The program: records what it was given, and ends with a status of its own.
cat >"$work/tree/build/dev/src/orvane" <<FAKE
#!/usr/bin/env bash
echo "orvane \$* at \$ORVANE_SERVICE_URL" >>"$work/calls"
exit 3
FAKE
chmod +x "$work/bin/"* "$work/tree/scripts/"* "$work/tree/build/dev/src/orvane" \
  "$work/tree/build/dev/tests/support/standin/orvane-standin"

source "$(dirname "$0")/Expect.sh"
calls() {
  cat "$work/calls"
  rm -f "$work/calls"
}

status=0
PATH="$work/bin:$PATH" QT_QPA_PLATFORM=offscreen "$work/tree/scripts/run" --x "orvane://a" \
  >/dev/null 2>&1 || status=$?
expect "run: configures, builds what runs, starts the program against the stand-in" \
  "cmake --preset dev -Wno-dev
cmake --build --preset dev --target orvane orvane_render orvane-standin
orvane --x orvane://a at http://127.0.0.1:1234" "$(calls)"
expect "run: the program's status" 3 "$status"
if kill -0 "$(cat "$work/standin.pid")" 2>/dev/null; then
  expect "run: the stand-in stopped" stopped running
else
  expect "run: the stand-in stopped" stopped stopped
fi

# What run builds are targets of the real build.
if ninja -C "$build_dir" -t query orvane orvane_render orvane-standin >/dev/null 2>&1; then
  expect "run: its targets are the build's" yes yes
else
  expect "run: its targets are the build's" yes no
fi

touch "$work/tree/build/dev/build.ninja"
PATH="$work/bin:$PATH" "$work/tree/scripts/build" >/dev/null
expect "build: everything" "cmake --build --preset dev" "$(calls)"
PATH="$work/bin:$PATH" "$work/tree/scripts/build" dev orvane orvane_render >/dev/null
expect "build: the targets named" "cmake --build --preset dev --target orvane orvane_render" \
  "$(calls)"
PATH="$work/bin:$PATH" "$work/tree/scripts/build" asan >/dev/null
expect "build: another preset, configured first" "cmake --preset asan -Wno-dev
cmake --build --preset asan" "$(calls)"

exit $((failures > 0))
