#!/usr/bin/env bash
# Runs a command and fails when it ended badly or left anything in the temporary folder: a test
# or fuzz run cleans up the folders it makes. Where the kernel lets an ordinary user have a mount
# namespace of its own, the command runs with an empty /tmp of its own (so whatever it leaves
# there is seen, TMPDIR or not, and no other program's files are); else with TMPDIR set to an
# empty folder. Arguments: the command and its arguments.
set -u
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
if unshare -rm true 2>/dev/null; then
    where="/tmp"
    unshare -rm bash -c 'mount -t tmpfs qvx-test-tmp /tmp || exit 97
                         unset TMPDIR
                         "$@"; status=$?
                         ls -A /tmp >&3
                         exit $status' _ "$@" >"$WORK/out" 2>&1 3>"$WORK/left"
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
