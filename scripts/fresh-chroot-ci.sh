#!/usr/bin/env bash
# Runs .ci/run as on a machine that never had the project's packages: a fresh Debian 12 chroot
# (debootstrap --variant=minbase bookworm) holding only a clone of this repository's HEAD, with
# /proc, /sys and /dev mounted, this machine's package sources and the certificate authorities
# it adds for its registries (/usr/local/share/ca-certificates), and NODE_EXTRA_CA_CERTS and
# SSL_CERT_FILE set as the real machines have them. Needs root and debootstrap (installed when
# missing). The chroot is made anew in ROOT (default /srv/talvane-ci-chroot) and left there
# for a look; its mounts are undone at the end.
# With --again, the chroot ROOT that an earlier run left is kept, with its packages and its
# compiler cache, and .ci/run runs in a new clone in a new folder: CI on a machine that has run
# it before, as for a later commit.
#   scripts/fresh-chroot-ci.sh [--again] [ROOT]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
again=0
if [ "${1:-}" = "--again" ]; then
    again=1
    shift
fi
root="${1:-/srv/talvane-ci-chroot}"
[ "$(id -u)" -eq 0 ] || { echo "fresh-chroot-ci.sh: needs root (debootstrap, chroot, mount)" >&2; exit 2; }
source "$here/scripts/cross/common.sh"
cross_install debootstrap git

unmount() {
    local point
    for point in dev sys proc; do
        if mountpoint -q "$root/$point"; then umount -R "$root/$point" || umount -lR "$root/$point"; fi
    done
}
trap unmount EXIT

unmount
if [ "$again" -eq 1 ]; then
    [ -x "$root/bin/bash" ] || { echo "fresh-chroot-ci.sh: --again: no chroot in $root" >&2; exit 2; }
    clone="/root/talvane-$(date +%s)"
else
    rm -rf "$root"
    debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$root.debootstrap.log" 2>&1 ||
        { tail -20 "$root.debootstrap.log"; exit 1; }
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
        rm -f "$root/etc/apt/sources.list"
    fi
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/" 2>/dev/null || true
    clone=/root/talvane
fi
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
git clone -q "$here" "$root$clone"

started=$(date +%s)
status=0
chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root CI=true TERM=dumb NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt \
    SSL_CERT_FILE=/etc/ssl/certs/ca-certificates.crt \
    /bin/bash -c "cd $clone && bash .ci/run" </dev/null || status=$?
echo "fresh-chroot-ci.sh: .ci/run exited $status after $(( $(date +%s) - started )) s"
exit "$status"
