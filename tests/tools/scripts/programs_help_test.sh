#!/usr/bin/env bash
# Every program's --help: exit status 0, its text on standard output (nothing on standard error),
# each of its options named, and the program by its own name rather than the path it was started
# by. Arguments: "PROGRAM|OPTION OPTION ..." one a program.
set -u
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail=0
for spec in "$@"; do
    program=${spec%%|*}
    options=${spec#*|}
    name=$(basename "$program")
    "$program" --help >"$WORK/out" 2>"$WORK/err" </dev/null
    status=$?
    problems=()
    [ $status = 0 ] || problems+=("exits $status")
    [ -s "$WORK/out" ] || problems+=("prints nothing on standard output")
    [ -s "$WORK/err" ] && problems+=("writes on standard error")
    grep -q -- "$name" "$WORK/out" || problems+=("does not name itself")
    grep -qF -- "$(dirname "$program")/" "$WORK/out" && problems+=("names the path it was started by")
    for option in $options --help; do
        grep -q -- "$option\b" "$WORK/out" || problems+=("does not list $option")
    done
    if [ ${#problems[@]} -gt 0 ]; then
        fail=1
        echo "FAILED: $name --help: $(IFS=';'; echo "${problems[*]}")"
        sed 's/^/  | /' "$WORK/out" "$WORK/err"
    fi
done
[ $fail = 0 ] && echo "$# programs print their help"
exit $fail
