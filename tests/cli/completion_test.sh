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
cd "$folder" && touch a.ctb b.Stb "Office 2026.ctb" notes.txt && mkdir sub || exit 1
# Whether two arrays, named, hold the same words in any order, folders without their closing slash.
same_words() {
    local -n one=$1 other=$2
    local -A first=() second=()
    local word
    for word in "${one[@]}"; do first[${word%/}]=1; done
    for word in "${other[@]}"; do second[${word%/}]=1; done
    [ ${#first[@]} -eq ${#second[@]} ] || return 1
    for word in "${!first[@]}"; do [ -n "${second[$word]:-}" ] || return 1; done
}
failures=0
while IFS='|' read -r words wanted; do
    read -r -a COMP_WORDS <<<"$words"
    [[ "$words" == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _dovadude_cli
    IFS=, read -r -a want <<<"$wanted"
    if ! same_words COMPREPLY want; then
        (IFS=,; echo "'$words': got '${COMPREPLY[*]}', wanted '$wanted'")
        failures=$((failures + 1))
    fi
done <<<"$cases"
# A name that holds a line break is offered whole or not at all, never as pieces that name nothing.
mkdir broken && cd broken && touch $'line\nbreak.ctb' whole.ctb || exit 1
for words in "dovadude-cli csv " "dovadude-cli diff " "dovadude-cli csv -o "; do
    read -r -a COMP_WORDS <<<"$words"
    COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _dovadude_cli
    for word in "${COMPREPLY[@]}"; do
        if [ ! -e "$word" ]; then
            echo "'$words': offered '$word', which names nothing"
            failures=$((failures + 1))
        fi
    done
    [[ " ${COMPREPLY[*]} " == *" whole.ctb "* ]] || { echo "'$words': whole.ctb missing"; failures=$((failures + 1)); }
done
exit $((failures > 0))
