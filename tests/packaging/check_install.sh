#!/usr/bin/env bash
# Installs a build tree into a throwaway prefix, as the README's
# `cmake --install BUILD --prefix ~/.local` does, and checks that every file
# named on the command line landed there, that the programs run from there and
# that none keeps an RPATH into the build tree.
# Usage: check_install.sh BUILD_DIR WORK_DIR FILE...   (FILE relative to the prefix)
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

[ $# -ge 3 ] || fail "usage: $0 BUILD_DIR WORK_DIR FILE..."
build=$(cd "$1" && pwd) work=$2
shift 2
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
for f in "$@"; do
  [ -f "$prefix/$f" ] || fail "cmake --install did not write $f"
done
for b in "$prefix"/bin/*; do
  if readelf -d "$b" | grep -E 'R(UN)?PATH'; then
    fail "installed $(basename "$b") keeps an RPATH"
  fi
done
"$prefix/bin/zrv7716-cli" --version >/dev/null || fail "the installed zrv7716-cli does not start"
# The installed command line finds its records module (LIBDIR/zrv7716/modules).
XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config \
  "$prefix/bin/zrv7716-cli" history --records "sqlite://$work/records.sqlite" >"$work/history.log" 2>&1 ||
  { cat "$work/history.log"; fail "the installed zrv7716-cli cannot read records"; }
# Nothing but what is named, so that a new file is a decision, not an accident.
extra=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "$@" | sort))
[ -z "$extra" ] || fail "cmake --install wrote files no one named: $extra"
echo "ok: cmake --install --prefix wrote the $# files named, without RPATH"
