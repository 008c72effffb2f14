# zsh itself reads the completion file: an interactive zsh on a pseudo-terminal, with compinit
# and the file on its fpath, completes each line of completion_cases.txt at a TAB; a compadd in
# front of zsh's own records the candidates that match what was typed.
#   zsh -f completion_test.zsh _dovadude-cli completion_cases.txt
zmodload zsh/zpty || exit 1
setopt extended_glob
folder=$(mktemp -d) || exit 1
trap 'zpty -d shell 2>/dev/null; rm -rf $folder' EXIT
cases=(${(f)"$(<$2)"})
cases=(${cases:#\#*})
hits=$folder/hits
mkdir $folder/cases $folder/cases/sub && touch $folder/cases/{a.ctb,b.Stb,'Office 2026.ctb',notes.txt} || exit 1

zpty shell zsh -f -i || exit 1
# zsh drops what is typed before its line editor is ready: each step waits for DONE (typed D''ONE,
# so that only the output matches), leaves the output in $said, then waits for the prompt.
step() {
  zpty -w shell "${1:+$1; }print D''ONE"
  zpty -r shell said '*DONE*'
  zpty -r shell _ '*<PS>'
}
step "PS1='<P''S>'; unsetopt auto_list; fpath=(${(q)1:A:h} \$fpath); autoload -Uz compinit; compinit -u -D"
step "compadd() {
  if [[ \${(j: :)@} == (|* )-[OAD]* ]]; then builtin compadd \"\$@\"; return; fi
  local -a h; builtin compadd -O h \"\$@\"; print -rl -- \$h >> ${(q)hits}; builtin compadd \"\$@\"
}"
step "cd ${(q)folder}/cases"
step "[[ \$_comps[dovadude-cli] == _dovadude-cli ]] || print NOT''-REGISTERED"
[[ $said != *NOT-REGISTERED* ]] || { print "compinit registered no completion"; exit 1; }
failures=0
for line in $cases; do
  words=${line%%\|*}
  : >$hits
  zpty -w -n shell "$words"$'\t\C-u'
  step ""
  got=(${(ou)${(Q)${(f)"$(<$hits)"}}%/})
  wanted=(${(o)${(s:,:)line#*\|}})
  if [[ ${(j:,:)got} != ${(j:,:)wanted} ]]; then
    print -r -- "'$words': got '${(j:,:)got}', wanted '${(j:,:)wanted}'"
    (( failures++ ))
  fi
done
(( failures == 0 ))
