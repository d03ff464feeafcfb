#!/bin/bash
# After an install into /usr/local (made under a DESTDIR here), each shell finds
# tavrin-list's completion in its default set-up (no XDG_DATA_DIRS, no user files):
# the folder it was installed into is on the shell's own search path; the
# program finds its German catalogue. Then the uninstall script leaves exactly the
# folders that were there before.
# Usage: check-local-install.sh CMAKE_COMMAND BUILD_DIR SOURCE_DIR
set -u
cmake=$1 build=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
# What a Debian system has before the install (zsh-common and fish-common make the
# last two).
mkdir -p "$root/usr/local/bin" "$root/usr/local/share/man" "$root/etc/fish/completions" \
    "$root/usr/local/share/zsh/site-functions"
before=$(cd "$root" && find . | sort)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR=$root "$cmake" --install "$build" --prefix /usr/local >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
cp "$build/install_manifest.txt" "$work/install_manifest.txt"

# found SHELL FILE SEARCH_PATH...: FILE (under the DESTDIR) is in one of the folders.
found() {
    local shell=$1 file=$2
    shift 2
    [ -e "$root$file" ] || { fail "$shell: $file was not installed"; return; }
    local folder
    for folder in "$@"; do
        if [ "$folder" = "$(dirname "$file")" ]; then
            echo "ok   $shell finds $file (on its default path)"
            return
        fi
    done
    fail "$shell: $(dirname "$file") is not on its default path: $*"
}
home=$work/home
mkdir -p "$home"
if [ -f /usr/share/bash-completion/bash_completion ]; then
    mapfile -t path < <(env -u XDG_DATA_DIRS -u BASH_COMPLETION_USER_DIR HOME="$home" bash --norc -c '
        for dir in ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}; do echo "$dir"; done' |
        tr ':' '\n' | sed 's|$|/bash-completion/completions|')
    found bash /usr/local/share/bash-completion/completions/tavrin-list "${path[@]}"
    # The default it read is bash-completion's own.
    grep -q 'XDG_DATA_DIRS:-/usr/local/share:/usr/share' /usr/share/bash-completion/bash_completion ||
        fail "bash-completion's default data folders changed"
else
    echo "skip bash: bash-completion is not installed"
fi
if command -v zsh >/dev/null 2>&1; then
    mapfile -t path < <(env -u XDG_DATA_DIRS HOME="$home" zsh -f -c 'print -l $fpath')
    found zsh /usr/local/share/zsh/site-functions/_tavrin-list "${path[@]}"
else
    echo "skip zsh: not installed"
fi
if command -v fish >/dev/null 2>&1; then
    mapfile -t path < <(env -u XDG_DATA_DIRS -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" \
        fish -c 'string join \n $fish_complete_path')
    found fish /etc/fish/completions/tavrin-list.fish "${path[@]}"
else
    echo "skip fish: not installed"
fi

# The installed program finds its German catalogue beside it (../share/locale).
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    said=$(LANGUAGE=de LC_ALL=de_DE.UTF-8 "$root/usr/local/bin/tavrin-list" --show=x 2>&1 | head -n 1)
    if [ "$said" = "tavrin-list: ungültiges Argument 'x' für '--show'" ]; then
        echo "ok   the installed tavrin-list speaks German"
    else
        fail "the installed tavrin-list does not find its German catalogue: $said"
    fi
else
    echo "skip German: de_DE.UTF-8 is not generated (scripts/setup.sh test)"
fi

DESTDIR=$root PREFIX=/usr/local "$source/scripts/uninstall.sh" "$work/install_manifest.txt" ||
    fail "uninstall.sh failed"
after=$(cd "$root" && find . | sort)
if [ "$before" != "$after" ]; then
    fail "the uninstall left: $(comm -13 <(echo "$before") <(echo "$after") | tr '\n' ' ')"
else
    echo "ok   the uninstall left nothing of ours"
fi
((failures == 0)) || exit 1
echo "PASS"
