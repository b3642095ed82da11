#!/usr/bin/env bash
# Runs a command and fails when it ended badly or left anything in the temporary folder: a test
# or fuzz run cleans up the folders it makes. Where the kernel lets an ordinary user have a mount
# namespace of its own, the command runs with an empty /tmp of its own (so whatever it leaves
# there is seen, TMPDIR or not, and no other program's files are); else with TMPDIR set to an
# empty folder. Arguments: the command and its arguments.
#
# A tree that lives in /tmp itself (a clone there, its build beside it) stays in sight of the
# command: each entry of /tmp that holds the command, one of its arguments, the working folder or
# this script (whose tree holds the files the test environment names) is shown in the empty /tmp
# at its own place, and is not counted as left there.
set -u
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The entry of /tmp that a path lies in, as written and as its links resolve; nothing for a path
# elsewhere.
tmp_entries() {
    local p
    for p in "$(realpath -m -s -- "$1")" "$(realpath -m -- "$1")"; do
        case $p in /tmp/?*) p=${p#/tmp/}; echo "${p%%/*}" ;; esac
    done
}

if unshare -rm true 2>/dev/null; then
    where="/tmp"
    command_path=$(command -v -- "$1" || echo "$1")
    {
        tmp_entries "$command_path"
        for a in "${@:2}"; do [ -e "$a" ] && tmp_entries "$a"; done
        tmp_entries "$PWD"
        tmp_entries "${BASH_SOURCE[0]}"
    } | sort -u >"$WORK/shown"
    # The old /tmp stays the working folder while the empty one is mounted over it, so the entries
    # to show are reached by their names relative to it.
    unshare -rm bash -c 'shown=$0 here=$PWD
                         cd /tmp || exit 97
                         mount -t tmpfs qvx-test-tmp /tmp || exit 97
                         while IFS= read -r name; do
                             [ -n "$name" ] || continue
                             if [ -d "$name" ]; then mkdir "/tmp/$name"; else : >"/tmp/$name"; fi
                             mount --no-canonicalize --rbind "$name" "/tmp/$name" || exit 97
                         done <<<"$shown"
                         cd "$here" || exit 97
                         unset TMPDIR
                         "$@"; status=$?
                         ls -A /tmp | grep -vxF -e "$shown" >&3
                         exit $status' "$(cat "$WORK/shown")" "$@" >"$WORK/out" 2>&1 3>"$WORK/left"
    status=$?
else
    where="TMPDIR"
    mkdir "$WORK/tmp"
    TMPDIR="$WORK/tmp" "$@" >"$WORK/out" 2>&1
    status=$?
    ls -A "$WORK/tmp" >"$WORK/left"
fi
fail=0
if [ $status != 0 ]; then
    echo "FAILED: the command ended with status $status"
    tail -20 "$WORK/out"
    fail=1
fi
if [ -s "$WORK/left" ]; then
    echo "FAILED: the command left in $where: $(tr '\n' ' ' <"$WORK/left")"
    fail=1
fi
exit $fail
