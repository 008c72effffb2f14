# fish itself reads the completion file: it must offer what completion_cases.txt wants.
#   fish --no-config completion_test.fish dovadude-cli.fish completion_cases.txt
source $argv[1]; or exit 1
set -l cases (string match -v -r '^#' <$argv[2]); or exit 1
set -l folder (mktemp -d); or exit 1
cd $folder; and touch a.ctb b.Stb 'Office 2026.ctb' notes.txt; and mkdir sub; or exit 1
# The words given, sorted, folders without their closing slash.
function sorted
    string replace -r '/$' '' -- $argv | sort
end
set -l failures 0
for line in $cases
    set -l words (string split -m1 '|' -- $line)
    set -l got (sorted (complete -C"$words[1]" | string replace -r '\t.*' ''))
    set -l wanted (sorted (string split -n ',' -- $words[2]))
    if test "$got" != "$wanted"
        echo "'$words[1]': got '"(string join , $got)"', wanted '"(string join , $wanted)"'"
        set failures (math $failures + 1)
    end
end
# A name that holds a line break is offered whole or not at all, never as pieces that name nothing.
mkdir broken; and cd broken; and touch 'line
break.ctb' whole.ctb; or exit 1
set -l offered (complete -C'dovadude-cli csv ' | string replace -r '\t.*' '')
for word in $offered
    if not test -e $word
        echo "'dovadude-cli csv ': offered '$word', which names nothing"
        set failures (math $failures + 1)
    end
end
contains whole.ctb $offered; or begin
    echo "'dovadude-cli csv ': whole.ctb missing"
    set failures (math $failures + 1)
end
cd /
rm -rf $folder
test $failures -eq 0
