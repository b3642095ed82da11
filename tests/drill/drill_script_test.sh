#!/usr/bin/env bash
# scripts/drill -j: each seed's own status comes through (a seed the drill found failing is one
# FAILED seed, not a crash), a crash is told apart, and no more than J seeds run at a time. The
# seeds are a stand-in program: seed 2 fails its checks (status 1), seed 3 ends as a crash would
# (status 134), the others hold.
set -u
DRILL=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/build/drill" "$WORK/running"
cat >"$WORK/build/drill/qvx-drill" <<STANDIN
#!/usr/bin/env bash
seed=0
while [ \$# -gt 0 ]; do [ "\$1" = --seed ] && seed=\$2; shift; done
touch "$WORK/running/\$seed"
n=\$(ls "$WORK/running" | wc -l)
echo "\$n" >>"$WORK/at-once"
sleep 0.3
rm -f "$WORK/running/\$seed"
case \$seed in
    2) echo "seed 2: FAILED (1 s of processor time)"; echo "seed 2 FAILED (its stations' homes: x)"; exit 1 ;;
    3) echo "seed 3 crashed here"; exit 134 ;;
    *) echo "seed \$seed: held (1 s of processor time)"; echo "seed \$seed:"; exit 0 ;;
esac
STANDIN
chmod +x "$WORK/build/drill/qvx-drill"

fail=0
check() {   # description, then the test
    if ! eval "$2"; then echo "FAILED: $1"; fail=1; fi
}
QVX_DRILL_BUILD="$WORK/build" QVX_DRILL_NO_BUILD=1 "$DRILL" --hours 1 --seeds 5 -j 2 >"$WORK/out" 2>"$WORK/err"
status=$?
check "the run's status is 1 (a seed failed)" '[ $status = 1 ]'
check "seed 2 is a failed seed, not a crash" '! grep -q "seed 2 ended with status" "$WORK/err" && ! grep -q "seed 2 left no status" "$WORK/err"'
check "seed 2 printed its FAILED section" 'grep -q "^seed 2 FAILED" "$WORK/out"'
check "seed 3 ended with its own status" 'grep -q "seed 3 ended with status 134" "$WORK/err"'
check "no seed shows a status it did not end with" '! grep -q "status 3\b" "$WORK/err"'
check "held seeds say so" 'grep -q "^seed 1:$" "$WORK/out" && grep -q "^seed 5:$" "$WORK/out"'
check "five seeds ran" '[ $(wc -l <"$WORK/at-once") = 5 ]'
check "never more than two at a time" '[ $(sort -n "$WORK/at-once" | tail -1) -le 2 ]'
if [ $fail != 0 ]; then
    echo "--- stdout"; cat "$WORK/out"; echo "--- stderr"; cat "$WORK/err"
fi
exit $fail
