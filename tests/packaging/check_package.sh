#!/usr/bin/env bash
# Checks the Debian package of the tool: its control fields and computed
# dependencies, its file list, lintian, and a headless start of the installed
# binary from a throwaway root.
# Usage: check_package.sh --build BUILD_DIR WORK_DIR   (package that build tree with cpack)
#        check_package.sh --deb FILE WORK_DIR          (check a package made elsewhere)
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }

[ $# -eq 3 ] || fail "usage: $0 --build BUILD_DIR WORK_DIR | --deb FILE WORK_DIR"
mode=$1 arg=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

case $mode in
  --build)
    build=$(cd "$arg" && pwd)
    # The install rules, as a user runs them into a prefix of their own.
    cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
      { cat "$work/install.log"; fail "cmake --install failed"; }
    for f in bin/zrv7716 bin/zrv7716-cli bin/zrv7716-sim share/applications/zrv7716.desktop \
             share/icons/hicolor/24x24/apps/zrv7716.png share/man/man1/zrv7716.1.gz \
             share/man/man1/zrv7716-cli.1.gz share/metainfo/zrv7716.metainfo.xml \
             lib/udev/rules.d/70-zrv7716-usb-serial.rules; do
      [ -f "$work/prefix/$f" ] || fail "cmake --install did not write $f"
    done
    for b in zrv7716 zrv7716-cli zrv7716-sim; do
      if readelf -d "$work/prefix/bin/$b" | grep -E 'R(UN)?PATH'; then
        fail "installed $b keeps an RPATH"
      fi
    done
    ok "cmake --install --prefix puts binaries, desktop entry, AppStream metadata, udev rule, icons and man pages in place, without RPATH"

    cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log"; fail "cpack failed"; }
    debs=("$work"/cpack/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
    deb=${debs[0]}
    ;;
  --deb)
    deb=$(cd "$(dirname "$arg")" && pwd)/$(basename "$arg")
    [ -f "$deb" ] || fail "no package $arg"
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "package: $deb"

# --- Control fields -------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zrv7716 ] || fail "Package is '$(field Package)'"
version=$(field Version)
arch=$(field Architecture)
[ -n "$version" ] || fail "no Version"
[ "$(basename "$deb")" = "zrv7716_${version}_${arch}.deb" ] || fail "file name $(basename "$deb") does not match $version/$arch"
[ "$(field Section)" = electronics ] || fail "Section is '$(field Section)'"
[ "$(field Maintainer)" = "Velquor <support@velquor.example>" ] || fail "Maintainer is '$(field Maintainer)'"
[ "$(field Homepage)" = "http://www.velquor.example" ] || fail "Homepage is '$(field Homepage)'"
[ "$(field Description | wc -l)" -ge 3 ] || fail "Description has no long part"

depends=$(field Depends)
echo "Depends: $depends"
# Every Qt library the binaries link to, with the version dpkg-shlibdeps worked out.
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6; do
  grep -Eq "(^|, )$lib \(>= [0-9][^)]*\)" <<<"$depends" || fail "Depends lacks a versioned $lib"
done
# Plugins are loaded at run time, out of dpkg-shlibdeps' sight: the package holding
# this system's xcb platform plugin must be a dependency of its own.
xcb=$(dpkg-query -S '*/qt6/plugins/platforms/libqxcb.so' 2>/dev/null | head -n1 | cut -d: -f1 || true)
if [ -n "$xcb" ]; then
  grep -Eq "(^|, )$xcb( |,|$)" <<<"$depends" || fail "Depends lacks $xcb, which holds libqxcb.so"
  ok "xcb platform plugin's package $xcb is a dependency"
fi
grep -q 'fonts-arphic-uming | fonts-noto-cjk' <<<"$(field Recommends)" || fail "Recommends lacks a CJK font"
ok "control fields and computed dependencies"

# --- Contents ------------------------------------------------------------------
dpkg-deb -c "$deb" >"$work/contents"
paths=$(awk '{print $6}' "$work/contents")
for f in usr/bin/zrv7716 usr/bin/zrv7716-cli usr/bin/zrv7716-sim usr/share/applications/zrv7716.desktop \
         usr/share/doc/zrv7716/copyright usr/share/doc/zrv7716/changelog.gz \
         usr/share/man/man1/zrv7716.1.gz usr/share/man/man1/zrv7716-cli.1.gz usr/share/man/man1/zrv7716-sim.1.gz \
         usr/share/metainfo/zrv7716.metainfo.xml usr/lib/udev/rules.d/70-zrv7716-usb-serial.rules; do
  grep -qx "./$f" <<<"$paths" || fail "package lacks /$f"
done
# The window's records store, which it loads on its first record.
grep -Eq '^\./usr/lib/([^/]+/)?zrv7716/modules/libzrv7716-records-sql\.so$' <<<"$paths" ||
  fail "package lacks the records module libzrv7716-records-sql.so"
for n in 24 32 48 64 128 256; do
  grep -qx "./usr/share/icons/hicolor/${n}x${n}/apps/zrv7716.png" <<<"$paths" || fail "package lacks the ${n}x${n} icon"
done
# Nothing but /usr: no configuration under /etc, no state under /var, and no
# set-id files, so nothing of the package needs root beyond installing it.
bad=$(grep -v -e '^\./$' -e '^\./usr/' <<<"$paths" || true)
[ -z "$bad" ] || fail "files outside /usr: $bad"
setid=$(awk '$1 ~ /^-.*[sS]/' "$work/contents")
[ -z "$setid" ] || fail "set-id files: $setid"
dpkg-deb -e "$deb" "$work/control"
for s in preinst postinst prerm postrm config; do
  [ ! -e "$work/control/$s" ] || fail "the package has a $s script"
done
ok "file list: binaries, desktop entry, AppStream metadata, udev rule, icons, man pages, copyright, changelog; nothing outside /usr"

# --- lintian -------------------------------------------------------------------
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian reports errors"; }
grep -v 'root privileges' "$work/lintian.log" || true
ok "lintian reports no errors"

# --- The installed files -------------------------------------------------------
root=$work/root
dpkg-deb -x "$deb" "$root"
for b in zrv7716 zrv7716-cli zrv7716-sim; do
  if readelf -d "$root/usr/bin/$b" | grep -E 'R(UN)?PATH'; then fail "$b has an RPATH"; fi
  file -b "$root/usr/bin/$b" | grep -q ', stripped' || fail "$b is not stripped"
done
desktop-file-validate "$root/usr/share/applications/zrv7716.desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=zrv7716' "$root/usr/share/applications/zrv7716.desktop" || fail "desktop entry does not start zrv7716"
grep -qx 'Icon=zrv7716' "$root/usr/share/applications/zrv7716.desktop" || fail "desktop entry names another icon"
# The AppStream id is the desktop entry's (tests/packaging/CMakeLists.txt says why
# it is not a reverse-DNS one).
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
    "$root/usr/share/metainfo/zrv7716.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "AppStream metadata does not validate"; }
fi
grep -qx 'SUBSYSTEM=="tty", SUBSYSTEMS=="usb", TAG+="uaccess"' "$root/usr/lib/udev/rules.d/70-zrv7716-usb-serial.rules" ||
  fail "the udev rule does not give the seat's user USB serial adapters"
for n in 24 32 48 64 128 256; do
  file -b "$root/usr/share/icons/hicolor/${n}x${n}/apps/zrv7716.png" | grep -q "^PNG image data, $n x $n," ||
    fail "the ${n}x${n} icon is not a $n×$n PNG"
done
# The command line runs without a display: no Qt Gui or Widgets among its libraries.
if readelf -d "$root/usr/bin/zrv7716-cli" | grep -E 'NEEDED.*libQt6(Gui|Widgets)'; then
  fail "zrv7716-cli links to Qt Gui or Widgets"
fi
ok "no RPATH, stripped, desktop entry and AppStream metadata valid, udev rule for USB serial adapters, icons of the right sizes; zrv7716-cli without Qt Gui"

# --- Starting the installed binaries -------------------------------------------
"$root/usr/bin/zrv7716-sim" --help >"$work/sim-help.txt" || fail "zrv7716-sim --help failed"
grep -q '^Usage: zrv7716-sim' "$work/sim-help.txt" || fail "zrv7716-sim --help prints no usage"
env -i PATH=/usr/bin:/bin HOME="$work" "$root/usr/bin/zrv7716-cli" --help >"$work/cli-help.txt" ||
  fail "zrv7716-cli --help failed"
grep -q '^Usage: zrv7716-cli' "$work/cli-help.txt" || fail "zrv7716-cli --help prints no usage"

# As an unprivileged user when we are root, so a start that needs root, or writes
# anywhere but the user's own folders, fails here.
home=$work/home
mkdir -p "$home/config" "$home/runtime"
chmod 700 "$home/runtime"
as_user=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  chmod 755 "$work"
  chown -R nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  if "${as_user[@]}" test -x "$root/usr/bin/zrv7716"; then
    echo "starting the tool as user nobody"
  else
    echo "note: user nobody cannot reach $root; starting the tool as root"
    as_user=()
    chown -R root:root "$home"
  fi
fi
touch "$work/started"
set +e
env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=offscreen QT_DEBUG_PLUGINS=1 \
    "${as_user[@]}" timeout -k 5 8 "$root/usr/bin/zrv7716" >"$work/run.log" 2>&1
rc=$?
set -e
if [ $rc -ne 124 ]; then
  tail -n 40 "$work/run.log"
  fail "the installed tool ended with $rc before the timeout (124 means it was still running)"
fi
grep -Eq 'libqoffscreen\.so" loaded library' "$work/run.log" ||
  { tail -n 40 "$work/run.log"; fail "the installed tool did not load the offscreen platform plugin"; }
changed=$(find "$root" -newer "$work/started" | head -n 5)
[ -z "$changed" ] || fail "running the tool changed installed files: $changed"
ok "the installed tool loads its platform plugin and is still running after 8 s"

echo "package checks passed: $deb"
