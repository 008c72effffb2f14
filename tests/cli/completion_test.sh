#!/usr/bin/env bash
# bash itself reads the completion file: it must register dovadude-cli and offer what it should.
set -u
source "$1" || exit 1
complete -p dovadude-cli >/dev/null || { echo "no completion registered"; exit 1; }
failures=0
expect() { # expect "<words>" "<wanted>"
    read -r -a COMP_WORDS <<<"$1"
    [[ "$1" == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _dovadude_cli
    local got="${COMPREPLY[*]}"
    if [ "$got" != "$2" ]; then
        echo "'$1': got '$got', wanted '$2'"
        failures=$((failures + 1))
    fi
}
expect "dovadude-cli sh" "show"
expect "dovadude-cli d" "diff"
expect "dovadude-cli csv --format " "viewer rfc4180 tsv"
expect "dovadude-cli show --color a" "auto always"
expect "dovadude-cli diff --b" "--brief"
expect "dovadude-cli show --st" "--style"
cd "$(mktemp -d)" && touch a.ctb b.STB notes.txt && mkdir sub
expect "dovadude-cli json " "a.ctb b.STB sub"
exit $((failures > 0))
