#!/usr/bin/env bash
# An idle station's cost: qvx --headless with N server channels online on the video server
# simulator (and a processing amplifier, a converter, a deck and a router configured, none of them
# shown), left alone for S seconds of the real clock. Prints the share of one core the station
# used, its wake-ups (event-loop waits) and the datagrams it sent, per second.
#
#   bench/idle_station.sh BUILD_DIR [CHANNELS=96] [SECONDS=60]
#
# BUILD_DIR holds apps/qvx and tools/qvx-sim (a release tree, e.g. build/run). CHANNELS "default"
# measures a station on a fresh home instead: an INI with no server channel sections (the default
# channels stand at addresses no server answers) and no devices. The station's card is
# 127.0.77.1 and the simulator serves on 127.0.77.2 (QVX_IDLE_ADDRESS and QVX_IDLE_SIM_ADDRESS),
# so a demo station on 127.0.0.1 can run beside it; every datagram stays on this computer
# (QVX_LOOPBACK_ONLY). QVX_IDLE_SETTLE: seconds left for the start-up before measuring (15);
# QVX_IDLE_PERF=FILE also records a perf profile of QVX_IDLE_PERF_SECONDS (20) into FILE.
# The wake-ups and datagrams are counted with perf (Debian: linux-perf) where this user may read
# the station's system-call counters (root, or kernel.perf_event_paranoid at -1 with tracefs
# that user may read); elsewhere the wake-ups are the station's voluntary context switches (/proc) and the
# datagrams are not counted ("n/a").
set -euo pipefail
usage() { awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; }
case "${1:-}" in
    -h|--help) usage; exit 0 ;;
    "") usage >&2; exit 2 ;;
esac
BUILD=$1
CHANNELS=${2:-96}
SECONDS_IDLE=${3:-60}
if [ ! -x "$BUILD/apps/qvx" ] || [ ! -x "$BUILD/tools/qvx-sim" ]; then
    echo "idle_station.sh: $BUILD holds no apps/qvx and tools/qvx-sim" >&2
    exit 2
fi
if ! [[ $CHANNELS =~ ^([0-9]+|default)$ ]] || { [ "$CHANNELS" != default ] && ((CHANNELS < 1 || CHANNELS > 96)); }; then
    echo "idle_station.sh: CHANNELS is 1..96 or default, not \"$CHANNELS\"" >&2
    exit 2
fi
if ! [[ $SECONDS_IDLE =~ ^[0-9]+$ ]] || ((SECONDS_IDLE < 1)); then
    echo "idle_station.sh: SECONDS is a whole number of seconds, not \"$SECONDS_IDLE\"" >&2
    exit 2
fi
export QVX_LOOPBACK_ONLY=1
STATION_ADDRESS=${QVX_IDLE_ADDRESS:-127.0.77.1}
SIM_ADDRESS=${QVX_IDLE_SIM_ADDRESS:-127.0.77.2}
HOME_DIR=$(mktemp -d /tmp/qvx-idle.XXXXXX)
SIM_PORT=$((41000 + RANDOM % 2000))
SIM_ARGS=()
if [ "$CHANNELS" = default ]; then
    printf '[Network_Settings]\r\nNetwork_Card_1_IP_Address=%s\r\n' "$STATION_ADDRESS" > "$HOME_DIR/QVX.INI"
else {
    SIM_ARGS=(--pal)   # the station below runs PAL
    printf '[Network_Settings]\r\nNetwork_Card_1_IP_Address=%s\r\n' "$STATION_ADDRESS"
    printf '[General_Settings]\r\nVideo_Standard=PAL\r\n'
    for ((c = 0; c <= 96; c++)); do
        printf '[SV %d]\r\n' "$c"
        if ((c >= 1 && c <= CHANNELS)); then
            printf 'SV_IP_Address=%s\r\nSV_IP_Address_2=\r\nSV_Port=%d\r\nSV_Channel=%d\r\n' \
                "$SIM_ADDRESS" "$SIM_PORT" "$(( (c - 1) % 8 + 1 ))"
        else
            printf 'SV_IP_Address=\r\nSV_IP_Address_2=\r\n'
        fi
    done
    printf '[PROC 1]\r\nPROC_Label=Proc Amp 1\r\nPROC_IP_Address=%s\r\nPROC_Port=%d\r\nPROC_DCN_Number=5057201C\r\nPROC_Nic_Card=1\r\n' "$SIM_ADDRESS" $((SIM_PORT + 1))
    printf '[KV2 1]\r\nKV2_Label=Converter 1\r\nKV2_IP_Address=%s\r\nKV2_Port=%d\r\nKV2_DCN_Number=4B562002\r\nKV2_Type=1\r\nKV2_Nic_Card=1\r\n' "$SIM_ADDRESS" $((SIM_PORT + 2))
    printf '[VTR 1]\r\nVTR_Label=Deck 1\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=%s\r\nVTR_Port=%d\r\nVTR_Number=1\r\n' "$SIM_ADDRESS" $((SIM_PORT + 3))
} > "$HOME_DIR/QVX.INI"
fi

"$BUILD/tools/qvx-sim" --home "$HOME_DIR" --address "$SIM_ADDRESS" --port "$SIM_PORT" "${SIM_ARGS[@]}" >/dev/null 2>&1 &
SIM=$!
sleep 1
"$BUILD/apps/qvx" --home "$HOME_DIR" --headless >/dev/null 2>&1 &
QVX=$!
trap 'kill $QVX $SIM 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$HOME_DIR"' EXIT
sleep ${QVX_IDLE_SETTLE:-15}   # start-up, first polls and the periodic requests settle

[ -n "${QVX_IDLE_PERF:-}" ] && perf record -F 4000 -g -p "$QVX" -o "$QVX_IDLE_PERF" -- sleep "${QVX_IDLE_PERF_SECONDS:-20}" >/dev/null 2>&1
ticks() { awk '{print $14 + $15}' "/proc/$QVX/stat"; }
HZ=$(getconf CLK_TCK)
# Voluntary context switches of all the station's threads: each is a wait that blocked.
switches() { cat /proc/"$QVX"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }
EVENTS='syscalls:sys_enter_epoll_wait,syscalls:sys_enter_epoll_pwait,syscalls:sys_enter_sendto,syscalls:sys_enter_sendmsg'
PERF=0
if command -v perf >/dev/null && perf stat -x, -e "$EVENTS" -p "$QVX" -o /dev/null -- sleep 0.1 >/dev/null 2>&1; then
    PERF=1
else
    echo "idle_station.sh: perf cannot count the station's system calls here (not installed, or this user" \
        "may not read the kernel's counters: see the README): wake-ups from /proc, datagrams not counted" >&2
fi
before=$(ticks)
switches_before=$(switches)
start=$(date +%s.%N)
if [ "$PERF" = 1 ]; then
    perf stat -x, -e "$EVENTS" -p "$QVX" -o "$HOME_DIR/perf.txt" -- sleep "$SECONDS_IDLE"
else
    sleep "$SECONDS_IDLE"
fi
end=$(date +%s.%N)
after=$(ticks)
switches_after=$(switches)
awk -v b="$before" -v a="$after" -v hz="$HZ" -v s="$start" -v e="$end" -v f="$HOME_DIR/perf.txt" -v ch="$CHANNELS" \
    -v perf="$PERF" -v sw=$((switches_after - switches_before)) '
BEGIN {
    secs = e - s
    if (perf) {
        while ((getline line < f) > 0) {
            n = split(line, p, ",")
            if (n < 3) continue
            if (p[3] ~ /epoll/) waits += p[1]
            if (p[3] ~ /send/) sends += p[1]
        }
        sent = sprintf("%.1f", sends / secs)
    } else {
        waits = sw
        sent = "n/a"
    }
    printf "channels %s, %.1f s: %.2f%% of a core, %.1f wake-ups/s, %s datagrams sent/s\n",
           ch, secs, 100 * (a - b) / hz / secs, waits / secs, sent
}'
