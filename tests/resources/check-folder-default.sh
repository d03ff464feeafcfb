#!/bin/sh
# The program is offered for folders but never becomes the default folder opener:
# with another file manager installed and no mimeapps.list anywhere, xdg-mime and
# GLib (gio mime, where installed) name the file manager, both when the program is installed beside it and when it is in a
# data folder searched first (/usr/local/share before /usr/share). The file manager
# is the real one where pcmanfm or thunar is installed, else a stand-in whose desktop
# id sorts after ours (or the desktop file given third). Exits 77 (skipped) without
# xdg-mime.
# Usage: check-folder-default.sh RESOURCES_DIR APP_ID [FILE_MANAGER.desktop]
set -u
resources=$1 app_id=$2 given=${3:-}
if ! command -v xdg-mime >/dev/null 2>&1; then
    echo "SKIP: xdg-mime is not installed (Debian: xdg-utils)"
    exit 77
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/local/applications" "$work/usr/applications" "$work/home" "$work/none"

manager=""
if [ -n "$given" ]; then
    cp "$given" "$work/usr/applications/"
    manager=$(basename "$given")
fi
for candidate in pcmanfm.desktop thunar.desktop; do
    if [ -z "$manager" ] && [ -f "/usr/share/applications/$candidate" ]; then
        cp "/usr/share/applications/$candidate" "$work/usr/applications/"
        manager=$candidate
        break
    fi
done
if [ -z "$manager" ]; then
    manager=zz-file-manager.desktop
    printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=File Manager' \
        'Exec=true %U' 'MimeType=inode/directory;' >"$work/usr/applications/$manager"
fi
echo "file manager: $manager"

status=0
query() {  # query DATA_DIRS: the default folder opener xdg-mime names
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        -u XDG_MENU_PREFIX HOME="$work/home" XDG_CONFIG_HOME="$work/none" \
        XDG_CONFIG_DIRS="$work/none" XDG_DATA_HOME="$work/none" XDG_DATA_DIRS="$1" \
        xdg-mime query default inode/directory
}
query_gio() {  # query_gio DATA_DIRS: the default folder opener GLib names
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        -u XDG_MENU_PREFIX HOME="$work/home" XDG_CONFIG_HOME="$work/none" \
        XDG_CONFIG_DIRS="$work/none" XDG_DATA_HOME="$work/none" XDG_DATA_DIRS="$1" \
        gio mime inode/directory | sed -n "s/^Default application for .*: //p"
}
mkdir -p "$work/bin"
for desktop in "$work/usr/applications/$manager" "$resources/$app_id.desktop"; do
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | head -n 1)
    case "$program" in
    */*) ;;
    *) [ -n "$program" ] && printf '#!/bin/sh\n' >"$work/bin/$program" && chmod +x "$work/bin/$program" ;;
    esac
done
for place in usr local; do
    rm -f "$work"/*/applications/"$app_id.desktop" "$work"/*/applications/mimeinfo.cache
    cp "$resources/$app_id.desktop" "$work/$place/applications/"
    # As the packages' triggers do; xdg-mime reads the cache first.
    if command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database "$work/local/applications" "$work/usr/applications"
    fi
    answer=$(query "$work/local:$work/usr")
    echo "program in $place, file manager in usr: xdg-mime query default inode/directory -> $answer"
    if [ "$answer" != "$manager" ]; then
        echo "FAIL: the default folder opener is not $manager"
        status=1
    fi
    # GLib leaves out programs whose Exec is not on PATH: stand-ins for both are.
    if command -v gio >/dev/null 2>&1; then
        answer=$(PATH="$work/bin:$PATH" query_gio "$work/local:$work/usr")
        echo "program in $place, file manager in usr: gio mime inode/directory -> $answer"
        if [ "$answer" != "$manager" ]; then
            echo "FAIL: GLib's default folder opener is not $manager"
            status=1
        fi
    fi
done

# Still offered for folders: through the file managers' action menus.
for offer in "$resources/file-manager-actions/$app_id.desktop" "$resources/kio-servicemenus/$app_id.desktop" \
    "$resources/nemo-actions/$app_id.nemo_action"; do
    if ! grep -Eq '^(MimeTypes?=inode/directory;|Extensions=dir;)$' "$offer"; then
        echo "FAIL: $offer does not offer the program for folders"
        status=1
    fi
done
[ $status -eq 0 ] && echo "PASS: offered for folders, never their default opener"
exit $status
