# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for lexorant

_lexorant()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    local languages="en fr es zh-CN zh-TW pt de ru it ja ko ar hi iw af sq be bg ca hr cs da nl
        et tl fi gl el hu is id ga lv lt mk ms mt no fa pl ro sr sk sl sw sv th tr uk vi cy yi"
    case $prev in
        --from | --to)
            mapfile -t COMPREPLY < <(compgen -W "$languages" -- "$cur")
            return
            ;;
        --endpoint)
            mapfile -t COMPREPLY < <(compgen -W "http://127.0.0.1:" -- "$cur")
            compopt -o nospace 2>/dev/null
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        local options="--help --version --translate --from --to --toggle --new-instance --tray
            --endpoint"
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    fi
}
complete -F _lexorant lexorant
