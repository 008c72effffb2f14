#!/usr/bin/env bash
# bash itself reads the completion file: it must register dovadude-cli and offer what
# completion_cases.txt wants.
#   completion_test.sh dovadude-cli.bash completion_cases.txt
set -u
source "$1" || exit 1
complete -p dovadude-cli >/dev/null || { echo "no completion registered"; exit 1; }
cases=$(grep -v '^#' "$2") || exit 1
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch a.ctb b.Stb notes.txt && mkdir sub || exit 1
sorted() { tr ' ' '\n' | sed 's,/$,,' | grep . | sort | tr '\n' ' '; }
failures=0
while IFS='|' read -r words wanted; do
    read -r -a COMP_WORDS <<<"$words"
    [[ "$words" == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _dovadude_cli
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sorted)
    if [ "$got" != "$(sorted <<<"$wanted")" ]; then
        echo "'$words': got '$got', wanted '$wanted'"
        failures=$((failures + 1))
    fi
done <<<"$cases"
exit $((failures > 0))
