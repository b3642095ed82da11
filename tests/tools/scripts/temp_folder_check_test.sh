#!/usr/bin/env bash
# The temporary-folder check (leaves_no_temp_folder_test.sh) holds wherever the tree lives: with
# the tree in /tmp itself (a clone there, built there) the command it runs is still found and its
# files read, what the command leaves in the temporary folder still fails it, and the tree's own
# entry of /tmp is not counted as left. Argument: the check script.
set -u
CHECK=$1
TREE=$(mktemp -d /tmp/qvx-tree.XXXXXX)
trap 'rm -rf "$TREE"' EXIT
mkdir -p "$TREE/tests" "$TREE/build" "$TREE/bin"
cp "$CHECK" "$TREE/tests/check.sh"
echo seed >"$TREE/seed"
cat >"$TREE/bin/clean" <<'PROGRAM'
#!/bin/sh
d=$(mktemp -d) && rm -rf "$d" && cat "$1" >/dev/null
PROGRAM
cat >"$TREE/bin/messy" <<'PROGRAM'
#!/bin/sh
mkdir "${TMPDIR:-/tmp}/qvx-left-behind"
PROGRAM
cat >"$TREE/bin/failing" <<'PROGRAM'
#!/bin/sh
exit 3
PROGRAM
chmod +x "$TREE/bin/"*

fail=0
# name | program | whether the check passes | what its report holds
while IFS='|' read -r name program passes says; do
    out=$(cd "$TREE/build" && bash "$TREE/tests/check.sh" "$TREE/bin/$program" "$TREE/seed" 2>&1)
    status=$?
    if [ "$passes" = yes ] && [ $status != 0 ]; then
        echo "FAILED ($name): the check failed: $out"
        fail=1
    elif [ "$passes" = no ] && [ $status = 0 ]; then
        echo "FAILED ($name): the check passed"
        fail=1
    elif [ -n "$says" ] && [[ $out != *"$says"* ]]; then
        echo "FAILED ($name): the report lacks \"$says\": $out"
        fail=1
    fi
done <<'ROWS'
a program of a tree in /tmp that cleans up|clean|yes|
a program of a tree in /tmp that leaves a folder|messy|no|qvx-left-behind
a program of a tree in /tmp that fails|failing|no|status 3
ROWS
[ -e "$TREE/seed" ] || { echo "FAILED: the tree lost its files"; fail=1; }
exit $fail
