#!/usr/bin/env bash
# Checks the Debian package as it would be judged before it goes out: lintian (errors fail; the
# warnings are listed), and its desktop entry and AppStream metainfo as shipped.
#
#   bash tests/package/check-deb.sh dist/dovadude_<version>-1_amd64.deb
set -euo pipefail
deb="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "-- lintian"
status=0
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.txt" || true
[ "$status" -eq 0 ] || { echo "lintian failed ($status)"; exit 1; }

dpkg-deb -x "$deb" "$work/tree"
echo "-- desktop-file-validate"
desktop-file-validate "$work"/tree/usr/share/applications/*.desktop
echo "-- appstreamcli validate --no-net"
appstreamcli validate --no-net "$work"/tree/usr/share/metainfo/*.metainfo.xml
echo "-- Recommends: a platform theme that follows the desktop's colour scheme"
dpkg-deb -f "$deb" Recommends | grep -q 'qt6-gtk-platformtheme | qt6-xdgdesktopportal-platformtheme'
