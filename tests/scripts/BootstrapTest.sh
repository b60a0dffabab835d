#!/usr/bin/env bash
# scripts/bootstrap against fake package tools first on the PATH: it asks dpkg once for the whole
# list, installs nothing when nothing is missing, and installs exactly what is missing (also a
# package dpkg has never heard of) and the locale when it is missing.
set -euo pipefail

bootstrap="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# dpkg-query: records its call; answers "installed" for every package named but those in
# $work/missing (not installed) and $work/unknown (left out of the answer, as dpkg does).
cat >"$work/bin/dpkg-query" <<FAKE
#!/usr/bin/env bash
echo "dpkg-query \$*" >>"$work/calls"
status=0
for name in "\$@"; do
  case "\$name" in -*) continue ;; esac
  if grep -qx "\$name" "$work/unknown" 2>/dev/null; then
    echo "dpkg-query: no packages found matching \$name" >&2
    status=1
  elif grep -qx "\$name" "$work/missing" 2>/dev/null; then
    echo "\$name not-installed"
  else
    echo "\$name installed"
  fi
done
exit \$status
FAKE
for tool in apt-get localedef; do
  printf '#!/usr/bin/env bash\necho "%s $*" >>"%s/calls"\n' "$tool" "$work" >"$work/bin/$tool"
done
printf '#!/usr/bin/env bash\n"$@"\n' >"$work/bin/sudo"
# locale: a long list after the German one, as on a machine with every locale made, so that a
# reader that stops at the first match cuts the writer off.
printf '#!/usr/bin/env bash\n[ -e "%s/no-locale" ] || echo de_DE.utf8\nyes C.utf8 | head -n 200000\n' \
  "$work" >"$work/bin/locale"
chmod +x "$work/bin/"*

source "$(dirname "$0")/Expect.sh"
run() {
  rm -f "$work/calls"
  touch "$work/calls"
  PATH="$work/bin:$PATH" bash "$bootstrap" >/dev/null
}
# Checks the calls of the last run.
expectCalls() {
  expect "$1" "$2" "$(cat "$work/calls")"
}
# The one query, with the whole list as the script names it.
query="dpkg-query -W -f=\${Package} \${db:Status-Status}\\n $(bash -c "
  source <(sed -n '/^packages=(/,/^)/p' '$bootstrap'); echo \"\${packages[*]}\"")"

run
expectCalls "nothing missing: one query, nothing installed" "$query"

printf 'cmake\nlibxcb1-dev\n' >"$work/missing"
run
expectCalls "two packages missing: both installed" "$query
apt-get update
apt-get install -y --no-install-recommends cmake libxcb1-dev"
rm "$work/missing"

echo ccache >"$work/unknown"
run
expectCalls "a package dpkg does not know: installed" "$query
apt-get update
apt-get install -y --no-install-recommends ccache"
rm "$work/unknown"

touch "$work/no-locale"
run
expectCalls "the locale missing: generated" "$query
localedef -i de_DE -f UTF-8 de_DE.UTF-8"

exit $((failures > 0))
