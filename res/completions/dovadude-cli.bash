# bash completion for dovadude-cli
# The names that compgen prints, one a line, that name a file or folder: a name that holds a line
# break comes out in pieces, and a piece that names nothing is not offered.
_dovadude_cli_existing() {
    local name
    COMPREPLY=()
    while IFS= read -r name; do
        [[ -e ${name/#\~/$HOME} || -L ${name/#\~/$HOME} ]] && COMPREPLY+=("$name")
    done
}
_dovadude_cli() {
    local cur prev command i
    COMPREPLY=()
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD-1]}"
    command=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        case "${COMP_WORDS[i]}" in
            -*) ;;
            *) command="${COMP_WORDS[i]}"; break ;;
        esac
    done
    if [ -z "$command" ]; then
        if [[ "$cur" == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "-h --help --help-all -V --version" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "csv show json diff chart help" -- "$cur")
        fi
        return
    fi
    case "$prev" in
        -o|--output) _dovadude_cli_existing < <(compgen -f -- "$cur"); return ;;
        --out-dir) _dovadude_cli_existing < <(compgen -d -- "$cur"); return ;;
        --format)
            if [ "$command" = chart ]; then
                mapfile -t COMPREPLY < <(compgen -W "pdf png svg" -- "$cur")
            else
                mapfile -t COMPREPLY < <(compgen -W "viewer rfc4180 tsv" -- "$cur")
            fi
            return ;;
        --layout) mapfile -t COMPREPLY < <(compgen -W "rows tiles" -- "$cur"); return ;;
        --paper) mapfile -t COMPREPLY < <(compgen -W "a4 letter a3" -- "$cur"); return ;;
        --color) mapfile -t COMPREPLY < <(compgen -W "auto always never" -- "$cur"); return ;;
        --codepage) mapfile -t COMPREPLY < <(compgen -W "auto 874 932 936 949 950 1250 1251 1252 1253 1254 1255 1256 1257 1258" -- "$cur"); return ;;
        --sort)
            mapfile -t COMPREPLY < <(compgen -W "name description color dithering grayscale pen virtual screening linetype adaptive lineweight end join" -- "$cur")
            return ;;
        --style|--columns|--where|--dpi) return ;;
    esac
    local options="-h --help --codepage"
    case "$command" in
        csv) options+=" -o --output --out-dir --format --raw-text --where --sort" ;;
        show) options+=" --style --columns --where --sort --table --no-pager --color" ;;
        diff) options+=" --json -q --brief --verbose -r --recursive --color" ;;
        chart) options+=" -o --output --format --paper --dpi --style --where --layout --group" ;;
        help) mapfile -t COMPREPLY < <(compgen -W "csv show json diff chart" -- "$cur"); return ;;
    esac
    if [[ "$cur" == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [ "$command" = diff ]; then
        _dovadude_cli_existing < <(compgen -f -- "$cur")
    else
        _dovadude_cli_existing < <(compgen -f -X '!*.[cCsS][tT][bB]' -- "$cur"; compgen -d -- "$cur")
    fi
}
complete -o filenames -F _dovadude_cli dovadude-cli
