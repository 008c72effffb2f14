# Sourced by the Windows lane's scripts: a Wine prefix in the build folder, an Xvfb display and a
# running Wine server, all ended when the calling script exits. Needs $build_dir.

case "$build_dir" in
/*) export WINEPREFIX="$build_dir/wineprefix" ;;
*) export WINEPREFIX="$PWD/$build_dir/wineprefix" ;;
esac
export WINEDEBUG=-all
# Wine's thread locale, and with it the ANSI code page, follows these.
unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE
export LANG=C.UTF-8
# No Mono or Gecko: nothing here needs them, and their installers would wait for an answer.
export WINEDLLOVERRIDES="mscoree=;mshtml="

xvfb_pid=""
end_wine_session() {
    wineserver -k 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
}
trap end_wine_session EXIT

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$display_file")"
rm -f "$display_file"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    # Dialogs need real fonts, and windows must close without a window manager's consent.
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
fi
# A server and Wine's services that stay up for the whole session, started with their output
# elsewhere, so that no program run later leaves one behind holding a pipe (ctest's) open.
wineserver -p
wineboot >/dev/null 2>&1
