# fish completion for dovadude-cli
set -l commands csv show json diff chart help
# Plot style tables (any letter case) and folders, from fish's own file completion.
# A name that holds a line break comes out of complete -C in pieces: a piece that names nothing is
# not offered.
function __dovadude_cli_tables
    set -l token (commandline -ct)
    for candidate in (complete -C "__fish_command_without_completions $token" | string match -ri '^[^\t]*(?:/|\.[cs]tb)(?:\t.*)?$')
        set -l name (string replace -r '\t.*' '' -- $candidate)
        test -e (string replace -r '^~' $HOME -- $name); and printf '%s\n' $candidate
    end
end
complete -c dovadude-cli -f
complete -c dovadude-cli -n "not __fish_seen_subcommand_from $commands" -s h -l help -d 'Print help'
complete -c dovadude-cli -n "not __fish_seen_subcommand_from $commands" -l help-all -d 'Print the help of every command'
complete -c dovadude-cli -n "not __fish_seen_subcommand_from $commands" -s V -l version -d 'Print the version'
complete -c dovadude-cli -n "not __fish_seen_subcommand_from $commands" -a csv -d 'Write the CSV export of the list'
complete -c dovadude-cli -n "not __fish_seen_subcommand_from $commands" -a show -d 'Print the 13 columns of every plot style'
complete -c dovadude-cli -n "not __fish_seen_subcommand_from $commands" -a json -d 'Print the whole table as JSON'
complete -c dovadude-cli -n "not __fish_seen_subcommand_from $commands" -a diff -d 'Compare two tables or two folders'
complete -c dovadude-cli -n "not __fish_seen_subcommand_from $commands" -a chart -d 'Write a printable pen chart'
complete -c dovadude-cli -n "not __fish_seen_subcommand_from $commands" -a help -d 'List the commands'
complete -c dovadude-cli -n "__fish_seen_subcommand_from help" -a 'csv show json diff chart'
complete -c dovadude-cli -n "__fish_seen_subcommand_from csv show json diff chart" -s h -l help -d 'Print help'
complete -c dovadude-cli -n "__fish_seen_subcommand_from csv show json chart" -a '(__dovadude_cli_tables)'
complete -c dovadude-cli -n "__fish_seen_subcommand_from diff" -F
complete -c dovadude-cli -n "__fish_seen_subcommand_from csv chart" -s o -l output -r -F -d 'Write to OUT'
complete -c dovadude-cli -n "__fish_seen_subcommand_from csv" -l out-dir -x -a '(__fish_complete_directories)' -d 'Write each FILE to DIR'
complete -c dovadude-cli -n "__fish_seen_subcommand_from csv" -l format -x -a 'viewer rfc4180 tsv' -d 'Output format'
complete -c dovadude-cli -n "__fish_seen_subcommand_from csv" -l raw-text -d 'Texts as they are, no formula guard'
complete -c dovadude-cli -n "__fish_seen_subcommand_from csv show json diff chart" -l codepage -x -a 'auto 874 932 936 949 950 1250 1251 1252 1253 1254 1255 1256 1257 1258' -d 'Code page of the tables\' texts'
complete -c dovadude-cli -n "__fish_seen_subcommand_from show" -l style -x -d 'Only this style (name or colour number)'
complete -c dovadude-cli -n "__fish_seen_subcommand_from show" -l columns -x -d 'Only these columns'
complete -c dovadude-cli -n "__fish_seen_subcommand_from show" -l color -x -a 'auto always never' -d 'Colour the titles'
complete -c dovadude-cli -n "__fish_seen_subcommand_from show" -l table -d 'One aligned line per style'
complete -c dovadude-cli -n "__fish_seen_subcommand_from show" -l no-pager -d 'Write directly, without a pager'
complete -c dovadude-cli -n "__fish_seen_subcommand_from csv show" -l where -x -d 'Only the styles that match EXPR'
complete -c dovadude-cli -n "__fish_seen_subcommand_from csv show" -l sort -x -a 'name description color dithering grayscale pen virtual screening linetype adaptive lineweight end join' -d 'Order of a column (:desc descending)'
complete -c dovadude-cli -n "__fish_seen_subcommand_from diff" -l json -d 'Print the differences as JSON'
complete -c dovadude-cli -n "__fish_seen_subcommand_from diff" -s q -l brief -d 'Say only whether they differ'
complete -c dovadude-cli -n "__fish_seen_subcommand_from diff" -l verbose -d 'With folders: details of each differing file'
complete -c dovadude-cli -n "__fish_seen_subcommand_from diff" -s r -l recursive -d 'With folders: descend into subfolders'
complete -c dovadude-cli -n "__fish_seen_subcommand_from diff" -l color -x -a 'auto always never' -d 'Colour removed and added values'
complete -c dovadude-cli -n "__fish_seen_subcommand_from chart" -l format -x -a 'pdf png svg' -d 'Chart format'
complete -c dovadude-cli -n "__fish_seen_subcommand_from chart" -l paper -x -a 'a4 letter a3' -d 'Paper size'
complete -c dovadude-cli -n "__fish_seen_subcommand_from chart" -l dpi -x -d 'Resolution of PNG pages'
complete -c dovadude-cli -n "__fish_seen_subcommand_from chart" -l style -x -d 'Only this style (name or colour number)'
complete -c dovadude-cli -n "__fish_seen_subcommand_from chart" -l where -x -d 'Only the styles this filter matches'
complete -c dovadude-cli -n "__fish_seen_subcommand_from chart" -l layout -x -a 'rows tiles' -d 'A row or a tile per style'
complete -c dovadude-cli -n "__fish_seen_subcommand_from chart" -l group -d 'Alike styles share a row'
