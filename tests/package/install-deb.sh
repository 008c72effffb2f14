#!/usr/bin/env bash
# Installs the Debian package for real, as a user would, uses what it installed, and purges it:
# apt-get install; dovadude-cli --version; xdg-mime knows the table types and that Dovadude opens
# them; the installed dovadude-cli writes the same CSV bytes as
# the build tree's; dovadude shows its window under Xvfb; man -l renders both pages; apt-get purge
# leaves no file behind. The machine is put back as it was (the package and whatever its install
# pulled in purged) even when a step fails. Needs root, or sudo.
#
#   bash tests/package/install-deb.sh DEB BUILD_TREE_CLI
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$(realpath "$1")
reference_cli=$(realpath "$2")
fixtures=(tests/win32/fixtures/office-pens.stb fuzz/corpus/load/colour-3.ctb)

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
apt_get() { DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -y -qq -o DPkg::Lock::Timeout=600 "$@"; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# Where a package's files and its leftovers would be; apt's and dpkg's own records change anyway.
listing() {
    find /usr /etc /opt /var/lib -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt \) -prune \
        -o -print 2>/dev/null | LC_ALL=C sort
}

if installed dovadude; then
    echo "dovadude is installed on this machine already: the round trip would change it, skipped."
    exit 0
fi
version=$(dpkg-deb -f "$deb" Version)
# What else the install will bring: it goes again at the end.
pulled=()
while read -r p; do
    installed "$p" || pulled+=("$p")
done < <(apt-get install -s "$deb" 2>/dev/null | awk '$1 == "Inst" && $2 != "dovadude" { print $2 }')

work=$(mktemp -d)
chmod 700 "$work"
restore() {
    set +e
    installed dovadude && apt_get purge dovadude >/dev/null
    local again=()
    for p in "${pulled[@]}"; do installed "$p" && again+=("$p"); done
    [ ${#again[@]} -gt 0 ] && apt_get purge "${again[@]}" >/dev/null
    rm -rf "$work"
}
trap restore EXIT

listing >"$work/before"
echo "-- apt-get install $(basename "$deb")${pulled[*]:+ (pulls in ${pulled[*]})}"
apt_get install "$deb" >/dev/null

echo "-- dovadude-cli --version"
[ "$(dovadude-cli --version)" = "dovadude-cli ${version%-*}" ] ||
    { echo "got '$(dovadude-cli --version)' for $version"; exit 1; }

echo "-- dovadude-cli csv"
for fixture in "${fixtures[@]}"; do
    name=$(basename "$fixture")
    LANG=C.UTF-8 LC_ALL= /usr/bin/dovadude-cli csv "$fixture" -o "$work/$name.installed.csv"
    LANG=C.UTF-8 LC_ALL= "$reference_cli" csv "$fixture" -o "$work/$name.build.csv"
    cmp "$work/$name.installed.csv" "$work/$name.build.csv"
done

echo "-- the file types"
# What a file manager asks: the type of a table, and the program that opens it.
for fixture in "${fixtures[@]}"; do
    type=$(xdg-mime query filetype "$fixture")
    case "$fixture" in
    *.ctb) [ "$type" = application/x-ctb-plot-style-table ] ;;
    *.stb) [ "$type" = application/x-stb-plot-style-table ] ;;
    esac || { echo "$fixture has the type '$type'"; exit 1; }
    opener=$(xdg-mime query default "$type")
    [ "$opener" = com.dezeziri.Dovadude.desktop ] || { echo "$type opens with '$opener'"; exit 1; }
    echo "$(basename "$fixture"): $type, opened by $opener"
done

echo "-- dovadude under Xvfb"
# The desktop entry's command is what a menu starts, with no file for its %f.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/com.dezeziri.Dovadude.desktop)
exec_line=${exec_line// %f/}
# shellcheck disable=SC2086
XDG_RUNTIME_DIR="$work" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    bash tests/package/window-caption.sh "Dezeziri Dovadude 1.2" $exec_line

echo "-- man -l"
for page in dovadude dovadude-cli; do
    MANWIDTH=80 man -l "/usr/share/man/man1/$page.1.gz" >"$work/$page.txt" 2>"$work/$page.err"
    grep -q "^ *$page - " "$work/$page.txt" || { echo "$page(1) did not render:"; cat "$work/$page.err"; exit 1; }
    [ ! -s "$work/$page.err" ] || { echo "$page(1) renders with warnings:"; cat "$work/$page.err"; exit 1; }
done

echo "-- apt-get purge dovadude"
dpkg -L dovadude >"$work/owned"
apt_get purge dovadude >/dev/null
listing >"$work/after"
# Files that other packages brought in meanwhile (what the install pulled in, or another install
# on this machine) are theirs.
left=()
while read -r path; do
    dpkg -S "$path" >/dev/null 2>&1 || left+=("$path")
done < <(LC_ALL=C comm -13 "$work/before" "$work/after")
gone=$(LC_ALL=C comm -23 "$work/before" "$work/after")
for fixture in "${fixtures[@]}"; do
    type=$(xdg-mime query filetype "$fixture")
    case "$type" in
    application/x-?tb-plot-style-table) echo "$fixture still has the type $type"; exit 1 ;;
    esac
done
if [ ${#left[@]} -gt 0 ] || [ -n "$gone" ]; then
    echo "the purge did not put the files back as they were:"
    [ ${#left[@]} -eq 0 ] || printf 'left behind: %s\n' "${left[@]}"
    [ -z "$gone" ] || sed 's/^/removed: /' <<<"$gone"
    exit 1
fi
echo "package files: $(grep -c . "$work/owned") listed by dpkg, none left after the purge"
