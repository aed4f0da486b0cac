# bash completion for sstv. The options and their values are read from `sstv --help`, so that
# the completion knows every option the program has.

# "OPTION VALUE" lines of one form of the command (host, encode or decode); VALUE is empty for an
# option that takes none, alternatives as a|b, or a placeholder such as FILE or DIR.
_sstv_options() {
    local form=$2
    [[ $form == host ]] && form=
    "$1" $form --help 2>/dev/null | awk -v form="$2" '
        form == "host" && /sstv (en|de)code / { next }
        {
            for (i = 1; i <= NF; i++) {
                word = $i; gsub(/[][,]/, "", word)
                if (word !~ /^(--[a-z][a-z-]*|-[a-zA-Z])$/) continue
                value = $(i + 1); gsub(/[][,]/, "", value)
                print word, (value ~ /^-/ || value !~ /^[A-Z]|[|]/) ? "" : value
            }
        }'
}

# The forms of --input: the source names, and files after those that read one.
_sstv_inputs() {
    case $1 in
        lines:* | wav:* | pcm:*) compgen -f -P "${1%%:*}:" -- "${1#*:}" ;;
        serial:*) compgen -f -P serial: -- "${1#serial:}" ;;
        *) compgen -W "demo demo:L demo:M demo:H demo:C demo:K demo:X lines: wav: pcm: pcm:- audio
                       audio: serial:/dev/ttyS0 serial:/dev/ttyUSB0" -- "$1" ;;
    esac
}

_sstv() {
    # The words as typed: bash splits at = and :, which the values here contain.
    local line=${COMP_LINE:0:COMP_POINT}
    local -a words
    read -ra words <<<"$line"
    [[ $line == *[[:space:]] ]] && words+=("")
    local full=${words[-1]} prev=${words[-2]} form=host
    case ${words[1]} in encode | decode) form=${words[1]} ;; esac
    local typed=$full
    if [[ $full == --*=* ]]; then
        prev=${full%%=*}
        typed=${full#*=}
    fi

    local specs value
    specs=$(_sstv_options "${words[0]}" "$form")
    # The most telling description of the option's value: alternatives before a placeholder.
    value=$(awk -v option="$prev" '$1 == option && $2 != "" && (value == "" || $2 ~ /[|]/) {
        value = $2 } END { print value }' <<<"$specs")
    local -a found
    if [[ -n $value ]]; then
        case $value in
            # K alone among alternatives stands for the mode letters.
            *'|'*)
                [[ $value == K\|* ]] && value="L|M|H|C|K|X|${value#K|}"
                mapfile -t found < <(compgen -W "${value//|/ }" -- "$typed")
                ;;
            SOURCE) mapfile -t found < <(_sstv_inputs "$typed") ;;
            *DIR*) mapfile -t found < <(compgen -d -- "$typed") ;;
            *FILE* | IN* | OUT*) mapfile -t found < <(compgen -f -- "$typed") ;;
        esac
    elif [[ $typed == -* ]]; then
        mapfile -t found < <(compgen -W "$(awk '{ print $1 }' <<<"$specs" | sort -u)" -- "$typed")
    elif ((${#words[@]} == 2)); then
        mapfile -t found < <(compgen -W "encode decode /c" -- "$typed")
    elif [[ $form != host ]]; then
        mapfile -t found < <(compgen -f -- "$typed")
    fi

    # bash replaces only its own last word, the part after the last = or : of the typed one.
    local replaced=${COMP_WORDS[COMP_CWORD]}
    local before=${full%"$replaced"}
    COMPREPLY=()
    local candidate
    for candidate in "${found[@]}"; do
        [[ $full == --*=* ]] && candidate=${full%%=*}=$candidate
        COMPREPLY+=("${candidate#"$before"}")
    done
}
complete -o filenames -F _sstv sstv
