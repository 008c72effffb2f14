#!/usr/bin/env bash
# The Windows installer under Wine, in the Windows lane's Wine session. Installs it as a
# administrator would (msiexec /i /qn), runs the installed dovadude-cli.exe on the fixtures
# (byte-equal to the Linux build's CSV), looks for the Start-menu shortcut and the entry in the
# list of installed programs, removes it (msiexec /x /qn) and compares the files and the
# installer's registry keys with what was there before. Then again over an older version: the
# list must hold one entry, with the newer version.
#
#   bash tests/package/install-msi.sh MSI OLDER_MSI LINUX_CLI
set -euo pipefail
cd "$(dirname "$0")/../.."
msi=$(realpath "$1")
older=$(realpath "$2")
linux_cli=$(realpath "$3")
fixtures=(tests/win32/fixtures/office-pens.stb fuzz/corpus/load/colour-3.ctb)
version_of() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductVersion" { print $2 }'; }
version=$(version_of "$msi")

build_dir="${DOVADUDE_WINDOWS_BUILD_DIR:-build-windows}"
# shellcheck source=../../scripts/wine-session.sh
source scripts/wine-session.sh
# Shortcuts stay inside Wine, out of this machine's own menus.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
work=$(mktemp -d)
# A failed check leaves the prefix as it found it too, for the next run.
finish() {
    local status=$?
    if [ "$status" -ne 0 ]; then
        for package in "$older" "$msi"; do
            msiexec /x "$package" >/dev/null 2>&1 || true
        done
    fi
    wine reg delete 'HKLM\Software\Classes\.ctb' /f >/dev/null 2>&1 || true
    rm -rf "$work"
    end_wine_session
}
trap finish EXIT

drive_c="$WINEPREFIX/drive_c"
program_dir="$drive_c/Program Files/Dezeziri/Dovadude"
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
msiexec() { wine msiexec "$1" "$(winepath -w "$2")" /qn; }
# The installer's traces: the files under C:\ (less the temporary folders) and the values under
# the list of programs and Windows Installer's own records, each with its key. The first use of
# msiexec in a new prefix creates Windows Installer's own empty keys and its cache folder
# C:\windows\Installer, which stay; a file left in that folder, or any value, still shows.
traces() {
    (cd "$drive_c" && find . -path ./windows/temp -prune -o -path './users/*/Temp' -prune \
        -o -path ./windows/Installer -o -print | LC_ALL=C sort)
    for key in "$uninstall" 'HKLM\Software\Classes\Installer' \
        'HKLM\Software\Microsoft\Windows\CurrentVersion\Installer' 'HKLM\Software\Dezeziri' \
        "${classes[@]}"; do
        wine reg query "$key" /s 2>/dev/null | tr -d '\r' |
            awk '/^HKEY_/ { key = $0; next } /^    / { print key ":" $0 }' || true
    done
}
# One line per entry of ours in the list of programs: version, publisher, icon.
entries() {
    wine reg query "$uninstall" /s 2>/dev/null | tr -d '\r' | awk -F'    ' '
        /^HKEY_/ { if (name == "Dovadude") print version "|" publisher "|" product; name = ""
                   product = $0; sub(/.*\\/, "", product) }
        $2 == "DisplayName" { name = $4 }
        $2 == "DisplayVersion" { version = $4 }
        $2 == "Publisher" { publisher = $4 }
        END { if (name == "Dovadude") print version "|" publisher "|" product }'
}
removed_cleanly() {
    traces >"$work/after"
    if ! diff "$work/before" "$work/after"; then
        echo "msiexec /x left the traces above"
        exit 1
    fi
}

# The file types' keys; .ctb already belongs to another program, as it may on a CAD machine.
classes=('HKLM\Software\Classes\.ctb' 'HKLM\Software\Classes\.stb'
    'HKLM\Software\Classes\Dezeziri.Dovadude.ctb' 'HKLM\Software\Classes\Dezeziri.Dovadude.stb')
wine reg add 'HKLM\Software\Classes\.ctb' /ve /d Other.PlotStyleTable /f >/dev/null 2>&1
reg_value() { # KEY NAME ("" for the default value): the value's text, or nothing
    local which=(/ve)
    [ -z "$2" ] || which=(/v "$2")
    wine reg query "$1" "${which[@]}" 2>/dev/null | tr -d '\r' |
        awk -F'    ' 'NF >= 4 { print $4; found = 1 } NF == 3 { found = 1 } END { exit !found }'
}
traces >"$work/before"

echo "-- msiexec /i $(basename "$msi")"
msiexec /i "$msi"
for exe in Dovadude.exe dovadude-cli.exe; do
    [ -f "$program_dir/$exe" ] || { echo "no $exe in Program Files\\Dezeziri\\Dovadude"; exit 1; }
done

echo "-- the installed dovadude-cli.exe"
for fixture in "${fixtures[@]}"; do
    name=$(basename "$fixture")
    wine "C:\\Program Files\\Dezeziri\\Dovadude\\dovadude-cli.exe" csv "$(winepath -w "$fixture")" \
        -o "$(winepath -w "$work/$name.windows.csv")"
    LANG=C.UTF-8 LC_ALL= "$linux_cli" csv "$fixture" -o "$work/$name.linux.csv"
    cmp "$work/$name.windows.csv" "$work/$name.linux.csv"
done

echo "-- the Start-menu shortcut"
# Windows puts a per-machine installation's shortcuts in the common Start menu; Wine puts them in
# the user's.
shortcut=$(find "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" \
    "$drive_c"/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs \
    -maxdepth 1 -name Dovadude.lnk 2>/dev/null | head -1)
[ -n "$shortcut" ] || { echo "no Dovadude.lnk in the Start menu"; exit 1; }
grep -qa 'Dovadude\.exe' "$shortcut" || { echo "Dovadude.lnk does not start Dovadude.exe"; exit 1; }

echo "-- the entry in the list of installed programs"
entries | tee "$work/entries"
IFS='|' read -r entry_version publisher product <"$work/entries"
[ "$(grep -c . "$work/entries")" -eq 1 ] && [ "$entry_version" = "$version" ] &&
    [ "$publisher" = Dezeziri ] || { echo "expected one entry: $version, Dezeziri"; exit 1; }
icon=$(wine reg query 'HKLM\Software\Classes\Installer\Products' /s | tr -d '\r' |
    awk -F'    ' '$2 == "ProductIcon" { print $4 }' | head -1)
[ -n "$icon" ] && [ -f "$(winepath -u "$icon")" ] || { echo "the entry has no icon: '$icon'"; exit 1; }
echo "$product: icon $icon"

echo "-- Open with: a ProgID for each extension, the existing default untouched"
for ext in ctb stb; do
    progid="Dezeziri.Dovadude.$ext"
    reg_value "HKLM\\Software\\Classes\\.$ext\\OpenWithProgids" "$progid" >/dev/null ||
        { echo "no $progid under .$ext\\OpenWithProgids"; exit 1; }
    command=$(reg_value "HKLM\\Software\\Classes\\$progid\\shell\\open\\command" "")
    [ "$command" = '"C:\Program Files\Dezeziri\Dovadude\Dovadude.exe" "%1"' ] ||
        { echo "$progid opens with '$command'"; exit 1; }
    echo "$progid: $command"
done
[ "$(reg_value 'HKLM\Software\Classes\.ctb' "")" = Other.PlotStyleTable ] ||
    { echo "the installer took the default of .ctb"; exit 1; }
[ -z "$(reg_value 'HKLM\Software\Classes\.stb' "")" ] ||
    { echo "the installer made itself the default of .stb"; exit 1; }

echo "-- msiexec /x"
msiexec /x "$msi"
removed_cleanly
for progid in Dezeziri.Dovadude.ctb Dezeziri.Dovadude.stb; do
    ! wine reg query "HKLM\\Software\\Classes\\$progid" >/dev/null 2>&1 ||
        { echo "msiexec /x left the key $progid"; exit 1; }
done

echo "-- $(basename "$older") ($(version_of "$older")), then $(basename "$msi")"
msiexec /i "$older"
msiexec /i "$msi"
entries | tee "$work/entries"
[ "$(cut -d'|' -f1 "$work/entries")" = "$version" ] ||
    { echo "expected one entry, for $version"; exit 1; }
msiexec /x "$msi"
removed_cleanly
wine reg delete 'HKLM\Software\Classes\.ctb' /f >/dev/null 2>&1
echo "installed, upgraded and removed without a trace"
