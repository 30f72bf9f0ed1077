#!/usr/bin/env bash
# Makes Talvane's release files from a clean clone of HEAD, checks them as a user would, and
# checks that two builds give the same bytes. docs/releasing.md says what each step does.
#
#   scripts/release.sh [--out DIR]       builds the seven release files and SHA256SUMS into dist/
#                                        (or DIR) from a clone of HEAD in a temporary folder;
#                                        refuses to run while tracked files have changes
#   scripts/release.sh --check [DIR]     checks dist/ (or DIR) with nothing else of a build tree:
#                                        the .deb in a fresh Debian 12 chroot, the Windows zip
#                                        under Wine, the ARM64 archive under qemu-aarch64, the page
#                                        in headless Chromium without a network, the R tarball in
#                                        an empty library, and SHA256SUMS (needs root)
#   scripts/release.sh --reproducible [DIR]
#                                        builds the files again from another clone, in another
#                                        folder, of the commit dist/ (or DIR) was built from
#                                        (its source archive says which), and compares them byte
#                                        for byte (builds dist/ from HEAD first when missing);
#                                        RELEASE_RECACHE=1: every compilation of the second
#                                        build done anew, none taken from ccache
#
# VERSION is project(talvane VERSION ...) of CMakeLists.txt. Set RELEASE_KEEP=1 to keep the
# temporary clone and build folders (their path is printed).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/cross/common.sh"

usage() {
    echo "usage: scripts/release.sh [--out DIR] | --check [DIR] | --reproducible [DIR]" >&2
    exit 2
}

mode=build
out="$root/dist"
case "${1:-}" in
    "") ;;
    --out) [ $# -eq 2 ] || usage; out="$2" ;;
    --check) [ $# -le 2 ] || usage; mode=check; out="${2:-$out}" ;;
    --reproducible) [ $# -le 2 ] || usage; mode=reproducible; out="${2:-$out}" ;;
    *) usage ;;
esac
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"

# The commit to build: HEAD, or RELEASE_COMMIT (which --reproducible sets to the commit the
# first build came from).
commit="$(git -C "$root" rev-parse --verify "${RELEASE_COMMIT:-HEAD}^{commit}")"
version=$(git -C "$root" show "$commit:CMakeLists.txt" |
    sed -n 's/^project(talvane VERSION \([0-9.]*\).*/\1/p')
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }
deb="talvane_${version}_amd64.deb"
windows_zip="talvane-cli-$version-windows-x86_64.zip"
aarch64_tar="talvane-cli-$version-linux-aarch64.tar.gz"
page="talvane-$version.html"
r_tarball="talvane_$version.tar.gz"
source_tar="talvane-$version-source.tar.gz"
release_files=("$deb" "$windows_zip" "$aarch64_tar" "$page" "$r_tarball" "$source_tar")
example=(--mean-x 100 --sd-x 15 --mean-y 50 --sd-y 10 --correlation 0.6 --n 30 --case-x 95
         --case-y 40)
# The example's report, as the x86-64 talvane-cli prints it: every release file's program must
# print these bytes.
expected_report="$root/tests/release/example_report.txt"

fail() {
    echo "release.sh: $*" >&2
    exit 1
}

# ---------------------------------------------------------------------------------------------
# Building

# Writes the archive $1 (.tar.gz) of the folder $3 under the folder $2: names sorted, every time
# SOURCE_DATE_EPOCH, owner and group 0, modes from the files' own (write for the owner alone,
# read for all, execute for all where the owner has it), gzip without a name or a time.
reproducible_tar() {
    local archive="$1" parent="$2" name="$3"
    chmod -R u+rwX,go+rX,go-w "$parent/$name"
    LC_ALL=C tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        --format=gnu \
        -C "$parent" -cf - "$name" | gzip -9 -n >"$archive"
}

# Writes the zip $1 of the folder $3 under the folder $2: names sorted, every time
# SOURCE_DATE_EPOCH (zip keeps the local time: TZ is UTC), no extra fields (-X: no owners or
# other times), no folder entries (-D).
reproducible_zip() {
    local archive="$1" parent="$2" name="$3"
    chmod -R u+rwX,go+rX,go-w "$parent/$name"
    find "$parent/$name" -exec env TZ=UTC touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    rm -f "$archive"
    (cd "$parent" && find "$name" -type f | LC_ALL=C sort |
        TZ=UTC zip -X -D -9 -q "$archive" -@)
}

# The README.txt of the program archives: $1 the platform's name, $2 the program's command.
program_readme() {
    cat <<EOF
talvane-cli $version for $1

Talvane compares one patient with a control sample: the Bayesian standardized and
unstandardized difference tests, the tests for a deficit and more, from summary statistics or
raw scores. talvane-cli is the command line; it needs nothing else installed.

Run it from this folder, for instance with the example of the documentation:

  $2 --mean-x 100 --sd-x 15 --mean-y 50 --sd-y 10 --correlation 0.6 --n 30 --case-x 95 --case-y 40

It prints the report: the p value, the point estimate of the percentage of controls with a
more extreme difference and its 95% limits. "$2 --help" lists every option.

LICENSE: Talvane's licence (MIT). THIRD-PARTY.md: what else the program holds, under which
licence.
EOF
}

# Rebuilds the .deb $1 that CPack made with dpkg-deb, reproducibly: CPack's control files kept,
# every file's time SOURCE_DATE_EPOCH, owner root, modes 755 for folders and programs and 644
# for the rest. (CPack 3.25 honours SOURCE_DATE_EPOCH already, but takes the modes from the
# umask and the files; this holds whatever CPack does.)
normalise_deb() {
    local deb="$1" tree
    tree="$(mktemp -d)"
    dpkg-deb -R "$deb" "$tree/root"
    find "$tree/root" -path "$tree/root/DEBIAN" -prune -o -type d -exec chmod 755 {} +
    find "$tree/root" -path "$tree/root/DEBIAN" -prune -o -type f -perm -u+x -exec chmod 755 {} +
    find "$tree/root" -path "$tree/root/DEBIAN" -prune -o -type f ! -perm -u+x -exec chmod 644 {} +
    chmod 755 "$tree/root/DEBIAN"
    find "$tree/root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    rm -f "$deb"
    dpkg-deb --root-owner-group -Zxz --build "$tree/root" "$deb" >/dev/null
    rm -rf "$tree"
}

# Rewrites the R source tarball $1 as R CMD build made it, but for the line Packaged: of
# DESCRIPTION (R writes the time and the user that built it), which says SOURCE_DATE_EPOCH and
# "talvane release", and the archive's own times, owners and order (reproducible_tar).
normalise_r_tarball() {
    local tarball="$1" tree packaged
    tree="$(mktemp -d)"
    tar -xzf "$tarball" -C "$tree"
    [ -f "$tree/talvane/DESCRIPTION" ] || fail "$tarball holds no talvane/DESCRIPTION"
    grep -q '^Packaged: ' "$tree/talvane/DESCRIPTION" ||
        fail "R CMD build wrote no Packaged: line into DESCRIPTION (what is there to normalise?)"
    packaged="$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S') UTC; talvane release"
    sed -i "s/^Packaged: .*/Packaged: $packaged/" "$tree/talvane/DESCRIPTION"
    reproducible_tar "$tarball" "$tree" talvane
    rm -rf "$tree"
}

# Builds talvane-cli (or, for wasm, the page) for a cross target with that target's script's
# packages, toolchain and settings (scripts/cross/TARGET.sh), into its build folder of the
# clone $1. Further arguments go to cmake.
build_cross() {
    local src="$1" target="$2" cmake_target="$3"
    shift 3
    (
        CROSS_DEFINE_ONLY=1
        source "$src/scripts/cross/$target.sh"
        cross_install "${CROSS_HOST_PACKAGES[@]}" "${packages[@]}"
        cross_find_runner || exit 1
        extra=()
        if declare -F cross_extra_cmake_args >/dev/null; then
            mapfile -t extra < <(cross_extra_cmake_args)
        fi
        mkdir -p "$build/staging"
        cross_stage_headers "$build/staging"
        cross_configure "$build" "$toolchain" "$build/staging" -DTALVANE_BUILD_TESTS=OFF \
            "${extra[@]}" "$@"
        cmake --build "$build" --target "$cmake_target" -j2 >"$build/build.log" 2>&1 ||
            { tail -40 "$build/build.log"; fail "the $target build of $cmake_target failed"; }
    )
}

# Builds every release file from a clone of HEAD into the folder $1.
build_release() {
    local dist="$1" started
    started=$(date +%s)
    if [ -z "${RELEASE_COMMIT:-}" ] && [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
        git -C "$root" status --short --untracked-files=no >&2
        fail "tracked files have changes: commit them (the release is built from HEAD)"
    fi
    local work src
    export SOURCE_DATE_EPOCH
    SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct "$commit")"
    # Sorting, dates and R's messages the same whatever the caller's settings.
    export TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8
    umask 022
    work="$(mktemp -d "${TMPDIR:-/tmp}/talvane-release.XXXXXX")"
    if [ "${RELEASE_KEEP:-0}" = 1 ]; then
        echo "release.sh: the clone and its build folders stay in $work"
    else
        trap "rm -rf '$work'" EXIT
    fi
    src="$work/talvane"
    cross_step "clone $commit (version $version, time $SOURCE_DATE_EPOCH) into $src"
    git clone -q --no-hardlinks "$root" "$src"
    git -C "$src" checkout -q --detach "$commit"
    rm -rf "$dist"
    mkdir -p "$dist"
    cross_step_done

    # No absolute path of the clone reaches a binary: the source and build folders (both
    # under the clone) are "." in debug information and __FILE__. CXXFLAGS and LDFLAGS reach
    # CMake's first configuration of each build folder, beside the toolchain files' own flags.
    local map="-ffile-prefix-map=$src=."

    cross_step "the Debian package (talvane and talvane-cli, CPack, then dpkg-deb)"
    "$src/scripts/install-deps.sh"
    CXXFLAGS="$map" CFLAGS="$map" cmake -S "$src" -B "$src/build-release" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVANE_BUILD_TESTS=OFF -DTALVANE_BUILD_BENCH=OFF \
        >/dev/null
    cmake --build "$src/build-release" --target talvane talvane-cli talvane-plot -j2 \
        >"$src/build-release/build.log" 2>&1 ||
        { tail -40 "$src/build-release/build.log"; fail "the native build failed"; }
    cpack --config "$src/build-release/CPackConfig.cmake" -G DEB -B "$work/cpack" \
        >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "CPack failed"; }
    [ -f "$work/cpack/$deb" ] || fail "CPack made no $deb ($(ls "$work/cpack"))"
    cp "$work/cpack/$deb" "$dist/$deb"
    normalise_deb "$dist/$deb"
    cross_step_done

    cross_step "talvane-cli for Windows x86-64 (MinGW-w64, static)"
    # No link time in the PE header.
    CXXFLAGS="$map" CFLAGS="$map" LDFLAGS="-Wl,--no-insert-timestamp" \
        build_cross "$src" windows talvane-cli
    local exe="$src/build-windows/bin/talvane-cli.exe" dlls
    x86_64-w64-mingw32-strip "$exe"
    dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
    echo "   imports: $dlls"
    windows_dlls_are_system "$dlls" || fail "talvane-cli.exe imports more than Windows's own DLLs"
    local name="talvane-cli-$version-windows-x86_64"
    mkdir -p "$work/windows/$name"
    cp "$exe" "$src/LICENSE" "$src/THIRD-PARTY.md" "$work/windows/$name/"
    program_readme "Windows x86-64" "talvane-cli.exe" | sed 's/$/\r/' >"$work/windows/$name/README.txt"
    reproducible_zip "$dist/$windows_zip" "$work/windows" "$name"
    cross_step_done

    # The C++ run time linked in (src/cli/CMakeLists.txt), the C library the system's: glibc is
    # on every ARM64 Linux but Alpine's, and linking it in would bring its licence's terms.
    cross_step "talvane-cli for ARM64 Linux (the C++ run time linked in)"
    CXXFLAGS="$map" CFLAGS="$map" build_cross "$src" aarch64 talvane-cli
    name="talvane-cli-$version-linux-aarch64"
    mkdir -p "$work/aarch64/$name"
    aarch64-linux-gnu-strip -o "$work/aarch64/$name/talvane-cli" "$src/build-aarch64/bin/talvane-cli"
    local needed glibc
    needed="$(aarch64_needed "$work/aarch64/$name/talvane-cli")"
    echo "   needs: $needed"
    aarch64_needs_glibc_only "$needed" || fail "the ARM64 talvane-cli needs more than glibc: $needed"
    glibc="$(aarch64-linux-gnu-objdump -T "$work/aarch64/$name/talvane-cli" |
        grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -1)"
    cp "$src/LICENSE" "$src/THIRD-PARTY.md" "$work/aarch64/$name/"
    {
        program_readme "ARM64 (aarch64) Linux" "./talvane-cli"
        echo
        echo "It needs the GNU C library (glibc) $glibc or later, which the usual ARM64 Linux"
        echo "systems have, and nothing else."
    } >"$work/aarch64/$name/README.txt"
    reproducible_tar "$dist/$aarch64_tar" "$work/aarch64" "$name"
    cross_step_done

    cross_step "the offline page (Emscripten)"
    CXXFLAGS="$map" CFLAGS="$map" build_cross "$src" wasm talvane-web-page
    cp "$src/build-wasm/web/talvane.html" "$dist/$page"
    cross_step_done

    cross_step "the R source package (R CMD build, then Packaged: normalised)"
    (cd "$src" && scripts/r-package.sh --no-check >"$work/r-package.log" 2>&1) ||
        { tail -40 "$work/r-package.log"; fail "scripts/r-package.sh --no-check failed"; }
    cp "$src/r/build/$r_tarball" "$dist/$r_tarball"
    normalise_r_tarball "$dist/$r_tarball"
    cross_step_done

    cross_step "the source tree (git archive)"
    git -C "$src" archive --format=tar --prefix="talvane-$version/" "$commit" |
        gzip -9 -n >"$dist/$source_tar"
    (cd "$dist" && sha256sum "${release_files[@]}" >SHA256SUMS)
    cross_step_done
    echo "== release $version ($commit) in $dist, in $(($(date +%s) - started)) s:"
    (cd "$dist" && ls -l "${release_files[@]}" SHA256SUMS | awk '{ printf "   %10d  %s\n", $5, $9 }')
}

# The shared libraries the ARM64 program $1 needs (its NEEDED entries), space-separated.
aarch64_needed() {
    aarch64-linux-gnu-readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' '
}

# True when every library named in $1 (space-separated) is glibc's.
aarch64_needs_glibc_only() {
    local library status=0
    for library in $1; do
        case "$library" in
            libc.so.6 | libm.so.6 | ld-linux-aarch64.so.1) ;;
            *) echo "   not glibc's: $library" >&2; status=1 ;;
        esac
    done
    return $status
}

# True when every DLL named in $1 (space-separated) is one of Windows's own.
windows_dlls_are_system() {
    local dll status=0
    for dll in $1; do
        case "${dll,,}" in
            kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | ws2_32.dll | bcrypt.dll | \
                shell32.dll | ole32.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
            *) echo "   not a Windows DLL: $dll" >&2; status=1 ;;
        esac
    done
    return $status
}

# ---------------------------------------------------------------------------------------------
# Checking, as a user would

if [ "$mode" = build ]; then
    build_release "$out"
    exit 0
fi

# The check's results: each line "ok ..." or "FAILED ...", printed again at the end.
results=()
passed() { results+=("ok      $1"); echo "   ok: $1"; }
failed() { results+=("FAILED  $1"); echo "   FAILED: $1"; }

# Compares the report file $2 with the expected report, under the name $1.
compare_report() {
    if cmp -s "$expected_report" "$2"; then
        passed "$1: the example's report, byte for byte"
    else
        failed "$1: the example's report differs from tests/release/example_report.txt"
        diff "$expected_report" "$2" | head -10 || true
    fi
}

cache=/var/cache/talvane-release

# The .deb installed by apt-get in a fresh Debian 12 (a copy of the bare minbase chroot, made
# once by debootstrap and kept in $cache), then its two programs run there.
check_deb_in_chroot() {
    local dist="$1" bare="$cache/bookworm-minbase.tar.gz" chroot
    [ "$(id -u)" -eq 0 ] || { failed "$deb in a fresh Debian 12: needs root (chroot)"; return; }
    cross_install debootstrap
    mkdir -p "$cache/archives/partial"
    if [ ! -f "$bare" ]; then
        echo "   debootstrap --variant=minbase bookworm, once (kept as $bare)"
        local fresh
        fresh="$(mktemp -d /var/tmp/talvane-debootstrap.XXXXXX)"
        debootstrap --variant=minbase bookworm "$fresh" http://deb.debian.org/debian \
            >"$fresh.log" 2>&1 || { tail -20 "$fresh.log"; failed "debootstrap"; return; }
        tar -C "$fresh" -czf "$bare.part" . && mv "$bare.part" "$bare"
        rm -rf "$fresh" "$fresh.log"
    fi
    chroot="$(mktemp -d /var/tmp/talvane-release-chroot.XXXXXX)"
    tar -C "$chroot" -xzf "$bare"
    cp /etc/resolv.conf "$chroot/etc/resolv.conf"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        cp /etc/apt/sources.list.d/debian.sources "$chroot/etc/apt/sources.list.d/"
        rm -f "$chroot/etc/apt/sources.list"
    fi
    mkdir -p "$chroot/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/*.crt "$chroot/usr/local/share/ca-certificates/" 2>/dev/null || true
    mount -t proc proc "$chroot/proc"
    mount --rbind /sys "$chroot/sys"
    mount --rbind /dev "$chroot/dev"
    # The downloaded packages are kept for the next check (the chroot itself is not).
    mount --bind "$cache/archives" "$chroot/var/cache/apt/archives"
    cp "$dist/$deb" "$chroot/root/"
    local status=0
    chroot "$chroot" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root TERM=dumb DEBIAN_FRONTEND=noninteractive /bin/bash -c "
        set -e
        cd /root
        if command -v update-ca-certificates >/dev/null; then update-ca-certificates >/dev/null; fi
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends ./$deb >apt.log 2>&1 || { tail -20 apt.log; exit 1; }
        cd /tmp
        talvane-cli ${example[*]} >/root/report.txt
        env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb talvane --version >/root/version.txt
        " </dev/null >"$chroot.log" 2>&1 || status=$?
    for point in var/cache/apt/archives dev sys proc; do
        if mountpoint -q "$chroot/$point"; then umount -R "$chroot/$point" || umount -lR "$chroot/$point"; fi
    done
    if [ "$status" -ne 0 ]; then
        tail -20 "$chroot.log"
        failed "$deb: apt-get install or the programs failed in the chroot (exit $status)"
    else
        passed "$deb: apt-get install ./$deb in a fresh Debian 12 (minbase) chroot"
        compare_report "talvane-cli installed from $deb" "$chroot/root/report.txt"
        if [ "$(head -1 "$chroot/root/version.txt")" = "talvane $version" ]; then
            passed "talvane --version there: $(head -1 "$chroot/root/version.txt")"
        else
            failed "talvane --version there printed '$(head -1 "$chroot/root/version.txt")', not 'talvane $version'"
        fi
    fi
    rm -rf "$chroot" "$chroot.log"
}

# The Windows zip unpacked into an empty folder, its talvane-cli.exe run there by Wine in a
# Wine prefix that holds nothing of Talvane's (made once, kept in $cache).
check_windows() {
    local dist="$1" work="$2" wine exe dlls
    cross_install wine64 binutils-mingw-w64-x86-64 unzip
    wine="$(cross_find_program wine64 wine64 /usr/lib/wine/wine64)" || { failed "no Wine"; return; }
    mkdir -p "$work/windows"
    (cd "$work/windows" && unzip -q "$dist/$windows_zip")
    exe="$work/windows/talvane-cli-$version-windows-x86_64/talvane-cli.exe"
    [ -f "$exe" ] || { failed "$windows_zip holds no talvane-cli-$version-windows-x86_64/talvane-cli.exe"; return; }
    local name
    for name in LICENSE THIRD-PARTY.md README.txt; do
        [ -s "$(dirname "$exe")/$name" ] || failed "$windows_zip holds no $name"
    done
    dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
    if windows_dlls_are_system "$dlls"; then
        passed "talvane-cli.exe imports Windows's own DLLs only: $dlls"
    else
        failed "talvane-cli.exe imports DLLs that a bare Windows lacks: $dlls"
    fi
    export WINEPREFIX="$cache/wine-prefix" WINEDEBUG=-all
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        "$wine" wineboot --init >/dev/null 2>&1 || true
    fi
    if (cd "$(dirname "$exe")" && env -u WINEPATH PATH=/usr/bin:/bin \
        bash "$root/scripts/cross/wine-run.sh" "$wine" talvane-cli.exe "${example[@]}" \
        >"$work/windows-report.txt"); then
        # Byte for byte, as scripts/cross.sh compares them: the program writes "\n", not "\r\n".
        compare_report "talvane-cli.exe under Wine, from $windows_zip" "$work/windows-report.txt"
    else
        failed "talvane-cli.exe under Wine failed"
    fi
    unset WINEPREFIX
}

# The ARM64 archive unpacked into an empty folder, its talvane-cli run by qemu-aarch64 with
# the target's glibc (-L /usr/aarch64-linux-gnu), which is all it may need.
check_aarch64() {
    local dist="$1" work="$2" qemu cli needed
    cross_install qemu-user file binutils-aarch64-linux-gnu libc6-arm64-cross
    qemu="$(cross_find_program qemu-aarch64 qemu-user)" || { failed "no qemu-aarch64"; return; }
    mkdir -p "$work/aarch64"
    tar -xzf "$dist/$aarch64_tar" -C "$work/aarch64"
    cli="$work/aarch64/talvane-cli-$version-linux-aarch64/talvane-cli"
    [ -x "$cli" ] || { failed "$aarch64_tar holds no executable talvane-cli-$version-linux-aarch64/talvane-cli"; return; }
    needed="$(aarch64_needed "$cli")"
    if file "$cli" | grep -q 'ARM aarch64.*dynamically linked' && aarch64_needs_glibc_only "$needed"; then
        passed "talvane-cli in $aarch64_tar: ARM aarch64, needs glibc alone ($needed)"
    else
        failed "talvane-cli in $aarch64_tar: $(file -b "$cli"), needs $needed"
    fi
    if (cd "$(dirname "$cli")" && "$qemu" -L /usr/aarch64-linux-gnu ./talvane-cli "${example[@]}" \
        >"$work/aarch64-report.txt"); then
        compare_report "talvane-cli under qemu-aarch64 -L /usr/aarch64-linux-gnu, from $aarch64_tar" \
            "$work/aarch64-report.txt"
    else
        failed "talvane-cli under qemu-aarch64 failed"
    fi
}

# The page copied alone into an empty folder and opened from there in headless Chromium, every
# request but the page's own refused (tests/web/release_page_check.mjs).
check_page() {
    local dist="$1" work="$2" chromium
    cross_install chromium nodejs
    command -v npm >/dev/null || cross_install npm
    chromium="$(cross_find_program chromium chromium)" || { failed "no Chromium"; return; }
    mkdir -p "$work/page"
    cp "$dist/$page" "$work/page/"
    if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
        (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    fi
    if node "$root/tests/web/release_page_check.mjs" "$work/page/$page" "$chromium" \
        >"$work/page-report.txt" 2>"$work/page.log"; then
        compare_report "$page in headless Chromium, offline" "$work/page-report.txt"
    else
        cat "$work/page.log"
        failed "$page in headless Chromium"
    fi
}

# The R tarball installed by R CMD INSTALL into an empty library, and bsdt() of the example:
# its extended p value and point estimate must be talvane-cli --json's texts, and its report
# talvane-cli --effect-size's (bsdt() reports the effect size too), both from the .deb's
# talvane-cli, unpacked.
check_r() {
    local dist="$1" work="$2" cli_json="$3" cli_report="$4"
    mkdir -p "$work/r-library"
    if ! MAKEFLAGS=-j2 R CMD INSTALL --library="$work/r-library" "$dist/$r_tarball" \
        >"$work/r-install.log" 2>&1; then
        tail -20 "$work/r-install.log"
        failed "R CMD INSTALL $r_tarball"
        return
    fi
    passed "R CMD INSTALL $r_tarball into an empty library"
    Rscript -e "
        library(talvane, lib.loc = '$work/r-library')
        x <- bsdt(case_x = 95, case_y = 40, mean_x = 100, sd_x = 15, mean_y = 50, sd_y = 10,
                  r = 0.6, n = 30)
        writeLines(c(x\$extended[['p_value']], x\$extended[['point_estimate']]),
                   '$work/r-values.txt')
        writeLines(x\$report, '$work/r-report.txt')" >"$work/r-run.log" 2>&1 ||
        { cat "$work/r-run.log"; failed "bsdt() of the example in R"; return; }
    local field want got
    for field in p_value point_estimate; do
        want="$(sed -n "s/^  \"$field\": \([-0-9.e]*\),\$/\1/p" "$cli_json")"
        got="$(sed -n "$([ $field = p_value ] && echo 1 || echo 2)p" "$work/r-values.txt")"
        if [ -n "$want" ] && [ "$want" = "$got" ]; then
            passed "bsdt()\$extended[[\"$field\"]] = $got, talvane-cli --json's"
        else
            failed "bsdt()\$extended[[\"$field\"]] = '$got', talvane-cli --json gives '$want'"
        fi
    done
    if cmp -s "$cli_report" "$work/r-report.txt"; then
        passed "bsdt()\$report in R, from $r_tarball: talvane-cli --effect-size's, byte for byte"
    else
        failed "bsdt()\$report in R differs from talvane-cli --effect-size's report"
        diff "$cli_report" "$work/r-report.txt" | head -10 || true
    fi
}

check_release() {
    local dist="$1" started work
    started=$(date +%s)
    [ -d "$dist" ] || fail "no $dist: scripts/release.sh builds it"
    work="$(mktemp -d "${TMPDIR:-/tmp}/talvane-release-check.XXXXXX")"
    trap "rm -rf '$work'" EXIT

    cross_step "SHA256SUMS"
    if (cd "$dist" && sha256sum -c --strict SHA256SUMS); then
        local listed
        listed="$(awk '{ print $2 }' "$dist/SHA256SUMS" | sed 's/^\*//' | sort | tr '\n' ' ')"
        if [ "$listed" = "$(printf '%s\n' "${release_files[@]}" | sort | tr '\n' ' ')" ]; then
            passed "sha256sum -c SHA256SUMS, over the six release files"
        else
            failed "SHA256SUMS lists $listed"
        fi
    else
        failed "sha256sum -c SHA256SUMS"
    fi
    cross_step_done

    cross_step "the expected report"
    # The committed report must be the golden JSON's report (tests/cli/golden/example.json).
    if python3 -c '
import json, sys
report = json.load(open(sys.argv[1]))["report"]
sys.exit(0 if "\n".join(report) + "\n" == open(sys.argv[2]).read() else 1)' \
        "$root/tests/cli/golden/example.json" "$expected_report"; then
        passed "tests/release/example_report.txt is the report of tests/cli/golden/example.json"
    else
        failed "tests/release/example_report.txt is not the report of tests/cli/golden/example.json"
    fi
    cross_step_done

    cross_step "$deb: its talvane-cli unpacked, then installed in a fresh Debian 12 chroot"
    mkdir -p "$work/deb"
    dpkg-deb -x "$dist/$deb" "$work/deb"
    (cd "$work" && deb/usr/bin/talvane-cli "${example[@]}" >deb-report.txt &&
        deb/usr/bin/talvane-cli "${example[@]}" --json >deb-example.json &&
        deb/usr/bin/talvane-cli "${example[@]}" --effect-size >deb-report-effect-size.txt) ||
        failed "the unpacked talvane-cli of $deb failed"
    compare_report "talvane-cli unpacked from $deb" "$work/deb-report.txt"
    # (With --effect-size, the report is the example's and then the effect size.)
    if [ "$(head -c "$(wc -c <"$expected_report")" "$work/deb-report-effect-size.txt")" = \
         "$(cat "$expected_report")" ] && grep -q 'Z-DCC' "$work/deb-report-effect-size.txt"; then
        passed "talvane-cli --effect-size unpacked from $deb: the example's report, then Z-DCC"
    else
        failed "talvane-cli --effect-size unpacked from $deb does not begin with the example's report"
    fi
    check_deb_in_chroot "$dist"
    cross_step_done

    cross_step "$windows_zip under Wine"
    check_windows "$dist" "$work"
    cross_step_done

    cross_step "$aarch64_tar under qemu-aarch64"
    check_aarch64 "$dist" "$work"
    cross_step_done

    cross_step "$page in headless Chromium"
    check_page "$dist" "$work"
    cross_step_done

    cross_step "$r_tarball in R"
    check_r "$dist" "$work" "$work/deb-example.json" "$work/deb-report-effect-size.txt"
    cross_step_done

    local failures
    failures=$(printf '%s\n' "${results[@]}" | grep -c '^FAILED' || true)
    echo "== release check of $dist, in $(($(date +%s) - started)) s: ${#results[@]} checks," \
        "$failures failed"
    printf '   %s\n' "${results[@]}"
    [ "$failures" -eq 0 ]
}

if [ "$mode" = check ]; then
    check_release "$out"
    exit $?
fi

# ---------------------------------------------------------------------------------------------
# Two builds, byte for byte

# Prints which members of the two archives $1 and $2 (.deb, .zip, .tar.gz) differ.
archive_differences() {
    local a="$1" b="$2" tree side
    tree="$(mktemp -d)"
    for side in a b; do
        mkdir -p "$tree/$side"
        local file
        file="$([ $side = a ] && echo "$a" || echo "$b")"
        case "$file" in
            *.deb) dpkg-deb -R "$file" "$tree/$side" ;;
            *.zip) (cd "$tree/$side" && unzip -q "$file") ;;
            *.tar.gz) tar -xzf "$file" -C "$tree/$side" ;;
            *) cp "$file" "$tree/$side/" ;;
        esac
    done
    diff -r --brief "$tree/a" "$tree/b" | sed "s|$tree/||g; s/^/      /" | head -20 || true
    (cd "$tree/a" && find . -printf '%p %m %s\n' | sort) >"$tree/a.list"
    (cd "$tree/b" && find . -printf '%p %m %s\n' | sort) >"$tree/b.list"
    cmp -s "$tree/a.list" "$tree/b.list" || echo "      (the members' names, modes or sizes differ)"
    rm -rf "$tree"
}

reproduce() {
    local first="$1" second work started
    started=$(date +%s)
    if [ ! -f "$first/SHA256SUMS" ]; then
        "$root/scripts/release.sh" --out "$first"
    fi
    local built
    # (git get-tar-commit-id reads the header alone: gzip's broken pipe is no failure.)
    built="$({ gzip -dc "$first/$source_tar" 2>/dev/null || true; } | git get-tar-commit-id)" ||
        fail "$first/$source_tar names no commit"
    work="$(mktemp -d "${TMPDIR:-/tmp}/talvane-release-second.XXXXXX")"
    second="$work/dist"
    if [ "${RELEASE_RECACHE:-0}" = 1 ]; then
        echo "== a second build of $built, in another clone, every compilation done anew (CCACHE_RECACHE)"
        RELEASE_COMMIT="$built" CCACHE_RECACHE=1 "$root/scripts/release.sh" --out "$second"
    else
        echo "== a second build of $built, in another clone (compilations from the cache where it has them)"
        RELEASE_COMMIT="$built" "$root/scripts/release.sh" --out "$second"
    fi
    echo "== $first against $second"
    local file differ=0
    for file in "${release_files[@]}" SHA256SUMS; do
        if cmp -s "$first/$file" "$second/$file"; then
            printf '   same    %-45s %s\n' "$file" "$(sha256sum "$first/$file" | cut -c1-16)"
        else
            printf '   DIFFER  %-45s\n' "$file"
            [ "$file" = SHA256SUMS ] || archive_differences "$first/$file" "$second/$file"
            differ=$((differ + 1))
        fi
    done
    echo "== reproducibility: $differ of $((${#release_files[@]} + 1)) files differ" \
        "($(($(date +%s) - started)) s; the second build is in $second)"
    [ "$differ" -eq 0 ]
}

reproduce "$out"
