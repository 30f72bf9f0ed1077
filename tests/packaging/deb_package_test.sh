#!/usr/bin/env bash
# Builds the Debian package from this build tree into a temporary folder and checks what a
# fresh machine needs: the run-time dependencies, both programs and a valid desktop entry.
# Usage: deb_package_test.sh <build folder>
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/talvane_*.deb)

fail() { echo "FAIL: $*"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=" $(sed -E 's/ \([^)]*\)//g; s/,//g' <<<"$depends") "
for package in qt6-qpa-plugins fonts-liberation libqt6widgets6 libqt6gui6 libqt6core6 \
               libqt6printsupport6 libqt6svg6 libstdc++6 libc6; do
    [[ "$names" == *" $package "* ]] || fail "Depends lacks $package"
done

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/talvane usr/bin/talvane-cli usr/share/applications/talvane.desktop \
            usr/share/icons/hicolor/scalable/apps/talvane.svg usr/share/doc/talvane/method.md \
            usr/share/doc/talvane/desktop.md usr/share/doc/talvane/command-line.md \
            usr/lib/talvane/libtalvane-plot.so; do
    [ -s "$work/root/$file" ] || fail "package lacks $file"
done
[ -x "$work/root/usr/bin/talvane" ] || fail "talvane is not executable"
desktop-file-validate "$work/root/usr/share/applications/talvane.desktop" ||
    fail "desktop entry refused"
grep -q '^Exec=talvane$' "$work/root/usr/share/applications/talvane.desktop" ||
    fail "desktop entry does not start talvane"
"$work/root/usr/bin/talvane-cli" --version | grep -q '^talvane-cli ' || fail "talvane-cli does not run"
# The licence, the notices and Debian's machine-readable copyright file.
for file in LICENSE THIRD-PARTY.md copyright; do
    [ -s "$work/root/usr/share/doc/talvane/$file" ] || fail "package lacks /usr/share/doc/talvane/$file"
done
head -1 "$work/root/usr/share/doc/talvane/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -q '^License: Expat$' "$work/root/usr/share/doc/talvane/copyright" ||
    fail "the copyright file does not name the MIT (Expat) licence"
# The desktop program prints the same version text without a window, and without a display.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$work/root/usr/bin/talvane" --version)" = \
  "$("$work/root/usr/bin/talvane-cli" --version | sed '1s/^talvane-cli /talvane /')" ] ||
    fail "talvane --version does not print talvane-cli's version text"
# talvane-cli links no Qt; it opens the plot drawing from where the package puts it.
if ldd "$work/root/usr/bin/talvane-cli" | grep -q libQt6; then
    fail "talvane-cli links Qt"
fi
"$work/root/usr/bin/talvane-cli" --mean-x 100 --sd-x 15 --mean-y 50 --sd-y 10 --correlation 0.6 \
    --n 30 --case-x 95 --case-y 40 --plot "$work/plot.png" >/dev/null ||
    fail "the packaged talvane-cli does not draw a plot"
[ "$(head -c 8 "$work/plot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "the packaged talvane-cli's plot is not a PNG"
echo "1 passed, 0 failed"
