#!/usr/bin/env bash
# An idle station's cost: qvx (headless, or with its window: --window) with N server channels
# online on the video server simulator (and a processing amplifier, a converter, a deck and a
# router configured, none of them shown), left alone for S seconds of the real clock. Prints the share of one core the station
# used, its wake-ups (voluntary context switches of all its threads: waits that blocked; and the
# involuntary ones, beside), its calls of the event loop's wait (poll or epoll_wait, also those
# that did not block: Qt looks again without waiting after a handler posted work) and the
# datagrams it sent and received, per second, with the machine's load average at the end.
#
#   bench/idle_station.sh [--window | --views VIEWS] BUILD_DIR [CHANNELS=96] [SECONDS=60]
#   bench/idle_station.sh --states BUILD_DIR [CHANNELS=96] [SECONDS=60]
#   bench/idle_station.sh --prepare HOME [CHANNELS=96]
#
# --window measures the station as an operator runs it, with its main window open (no view opened,
# no input) on an X server of the bench's own (Xvfb, with the openbox window manager: both
# installed by scripts/install-deps), in place of --headless. --views VIEWS does the same with the
# operator logged in (xdotool types the default user's name and password into the login window)
# and these views open from the user's screen layout: "panel" (one channel panel, channel 1),
# "panels-qc" (twelve channel panels, channels 1-12, and the QC view), "segmenting" (the
# segmenting view on channel 1), "deck" (a VTR panel on deck 1) and "digitizing" (the digitizing
# view on deck 1). For "deck" and "digitizing" deck 1 is a tape deck on the device server brindle
# (on the station's address + 4), its deck simulator on a pseudo-terminal (BUILD_DIR then needs
# apps/brindle and tools/qvx-deck-sim), and the line gives brindle's share of a core and wake-ups
# beside the station's. --states measures the seven states an operator runs in turn (headless,
# window, panel, panels-qc, segmenting, deck, digitizing), one line each. --prepare only writes the home
# the measured station would get into the folder HOME (made when missing) and stops.
#
# BUILD_DIR holds apps/qvx and tools/qvx-sim (a release tree, e.g. build/run). CHANNELS "default"
# measures a station on a fresh home instead: an INI with no server channel sections (the default
# channels stand at addresses no server answers) and no devices. CHANNELS "full" measures the
# demo's whole home (scripts/run): 96 channels eight to a server, the QC channel on a server of its
# own, the processing amplifier, the converter, the device server brindle with a tape deck and a
# router on their pseudo-terminals, a UMD display, the alarm box and the external controller, each
# on its simulator (BUILD_DIR then needs the other simulators and brindle too); the station's
# device link binds port 891, which takes root or cap_net_bind_service. The station's card is
# 127.0.77.1 and the simulator serves on 127.0.77.2 (QVX_IDLE_ADDRESS and QVX_IDLE_SIM_ADDRESS),
# so a demo station on 127.0.0.1 can run beside it; every datagram stays on this computer
# (QVX_LOOPBACK_ONLY). QVX_IDLE_SETTLE: seconds left for the start-up before measuring (15);
# QVX_IDLE_PERF=FILE also records a perf profile of QVX_IDLE_PERF_SECONDS (20) into FILE.
# The waits and datagrams are counted with perf (Debian: linux-perf) where this user may read
# the station's system-call counters (root, or kernel.perf_event_paranoid at -1 with tracefs
# that user may read); elsewhere they are not counted ("n/a").
# The station's servers are simulators on this computer, so every home has Update_PC_Clock off (the
# station would set the computer's clock from theirs every 30 s), and as root the station runs
# without the right to set the clock at all where setpriv can take it away.
set -euo pipefail
usage() { awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; }
WINDOW=0
VIEWS=
PREPARE=
case "${1:-}" in
    -h|--help) usage; exit 0 ;;
    "") usage >&2; exit 2 ;;
    --window) WINDOW=1; shift ;;
    --views)
        case "${2:-}" in
            panel|panels-qc|segmenting|deck|digitizing) WINDOW=1 VIEWS=$2; shift 2 ;;
            *) echo "idle_station.sh: --views is panel, panels-qc, segmenting, deck or digitizing, not \"${2:-}\"" >&2; exit 2 ;;
        esac ;;
    --states)
        shift
        for state in headless window panel panels-qc segmenting deck digitizing; do
            case $state in
                headless) args=() ;;
                window) args=(--window) ;;
                *) args=(--views "$state") ;;
            esac
            printf '%-11s ' "$state"
            "$0" "${args[@]}" "$@"
        done
        exit 0 ;;
    --prepare)
        [ -n "${2:-}" ] || { usage >&2; exit 2; }
        PREPARE=$2; shift 2 ;;
esac
if [ -n "$PREPARE" ]; then
    BUILD=
    CHANNELS=${1:-96}
    SECONDS_IDLE=1
else
    [ -n "${1:-}" ] || { usage >&2; exit 2; }
    BUILD=$1
    CHANNELS=${2:-96}
    SECONDS_IDLE=${3:-60}
fi
if [ -z "$PREPARE" ] && { [ ! -x "$BUILD/apps/qvx" ] || [ ! -x "$BUILD/tools/qvx-sim" ]; }; then
    echo "idle_station.sh: $BUILD holds no apps/qvx and tools/qvx-sim" >&2
    exit 2
fi
if ! [[ $CHANNELS =~ ^([0-9]+|default|full)$ ]] || { [[ $CHANNELS =~ ^[0-9]+$ ]] && ((CHANNELS < 1 || CHANNELS > 96)); }; then
    echo "idle_station.sh: CHANNELS is 1..96, default or full, not \"$CHANNELS\"" >&2
    exit 2
fi
if ! [[ $SECONDS_IDLE =~ ^[0-9]+$ ]] || ((SECONDS_IDLE < 1)); then
    echo "idle_station.sh: SECONDS is a whole number of seconds, not \"$SECONDS_IDLE\"" >&2
    exit 2
fi
export QVX_LOOPBACK_ONLY=1
STATION_ADDRESS=${QVX_IDLE_ADDRESS:-127.0.77.1}
SIM_ADDRESS=${QVX_IDLE_SIM_ADDRESS:-127.0.77.2}
if [ -n "$PREPARE" ]; then
    mkdir -p "$PREPARE"
    HOME_DIR=$(cd "$PREPARE" && pwd)
else
    HOME_DIR=$(mktemp -d /tmp/qvx-idle.XXXXXX)
fi
SIM_PORT=$((41000 + RANDOM % 2000))
SIM_ARGS=()
# A shown deck: deck 1 on brindle, with its deck simulator, beside the numbered channels.
DECK=0
case $VIEWS in deck|digitizing) DECK=1 ;; esac
if [ "$DECK" = 1 ] && ! [[ $CHANNELS =~ ^[0-9]+$ ]]; then
    echo "idle_station.sh: --views $VIEWS takes a number of CHANNELS, not \"$CHANNELS\"" >&2
    exit 2
fi
if [ "$CHANNELS" = full ] || [ "$DECK" = 1 ]; then
    IFS=. read -r A B C D <<< "$STATION_ADDRESS"
    BRINDLE_ADDRESS=$A.$B.$C.$((D + 4))
    BRINDLE_PORT=$((SIM_PORT + 20))
    BRINDLE_HOME=$HOME_DIR/brindle
    mkdir -p "$BRINDLE_HOME"
    # brindle's settings: its card, the station, the deck on COM 1 and (the whole demo) the router
    # on COM 2.
    brindle_ini() {   # with a router: 1
        printf '[Network_Settings]\r\nCard_1_IP=%s\r\nCard_1_Port=%s\r\n' "$BRINDLE_ADDRESS" "$BRINDLE_PORT"
        printf '[Stations]\r\nStation_1=%s\r\n' "$STATION_ADDRESS"
        printf '[Com_Port_1]\r\nPort_Enable=1\r\nDevice_Type=1\r\nID_Number=1\r\nProtocol=1\r\nDevice_Path=%s\r\n' "$BRINDLE_HOME/deck1"
        if [ "$1" = 1 ]; then
            printf '[Com_Port_2]\r\nPort_Enable=1\r\nDevice_Type=2\r\nID_Number=1\r\nProtocol=5\r\nDevice_Path=%s\r\n' "$BRINDLE_HOME/router1"
        else
            printf '[Com_Port_2]\r\nPort_Enable=0\r\n'
        fi
        for ((n = 3; n <= 32; n++)); do printf '[Com_Port_%d]\r\nPort_Enable=0\r\n' "$n"; done
    }
fi
if [ "$CHANNELS" = full ]; then
    # The demo's pieces on the next addresses: processing amplifier, converter, device server and
    # the status outputs (UMD display and alarm box).
    PROC_ADDRESS=$A.$B.$C.$((D + 2)) KV2_ADDRESS=$A.$B.$C.$((D + 3)) STATUS_ADDRESS=$A.$B.$C.$((D + 5))
    {
        printf '[Network_Settings]\r\nNetwork_Card_1_IP_Address=%s\r\n' "$STATION_ADDRESS"
        printf '[General_Settings]\r\nVideo_Standard=PAL\r\nUpdate_PC_Clock=0\r\nSearch_Knob_Enabled=1\r\nSearch_Knob_Com_Port=2\r\n'
        for ((c = 0; c <= 96; c++)); do
            # Eight codecs a server, a port each; the QC channel is codec 1 of the server after them.
            if ((c == 0)); then port=$((SIM_PORT + 12)) codec=1; else port=$((SIM_PORT + (c - 1) / 8)) codec=$(( (c - 1) % 8 + 1 )); fi
            printf '[SV %d]\r\nSV_IP_Address=%s\r\nSV_IP_Address_2=\r\nSV_Port=%d\r\nSV_Channel=%d\r\n' \
                "$c" "$SIM_ADDRESS" "$port" "$codec"
        done
        printf '[PROC 1]\r\nPROC_Label=Proc Amp 1\r\nPROC_IP_Address=%s\r\nPROC_Port=4750\r\nPROC_DCN_Number=5057201C\r\nPROC_Nic_Card=1\r\n' "$PROC_ADDRESS"
        printf '[KV2 1]\r\nKV2_Label=Converter 1\r\nKV2_IP_Address=%s\r\nKV2_Port=4750\r\nKV2_DCN_Number=4B562002\r\nKV2_Type=1\r\nKV2_Nic_Card=1\r\n' "$KV2_ADDRESS"
        printf '[VTR 1]\r\nVTR_Label=Deck 1\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=%s\r\nVTR_Port=%d\r\nVTR_Number=1\r\n' "$BRINDLE_ADDRESS" "$BRINDLE_PORT"
        for ((v = 2; v <= 16; v++)); do printf '[VTR %d]\r\nVTR_IP_Address=\r\n' "$v"; done
        printf '[RTR 1]\r\nRTR_Label=Router 1\r\nRTR_Nic_Card=1\r\nRTR_IP_Address=%s\r\nRTR_Port=%d\r\nRTR_Number=1\r\n' "$BRINDLE_ADDRESS" "$BRINDLE_PORT"
        printf '[Arduino_Alarm]\r\nIP=%s\r\nPort=1395\r\n' "$STATUS_ADDRESS"
    } > "$HOME_DIR/QVX.INI"
    printf '[Com_Port_2]\r\nDevice_Path=%s\r\n' "$HOME_DIR/controller" > "$HOME_DIR/LOCAL.INI"
    printf '[SV_1_UMD_Settings]\r\nIP_Address_1=%s\r\nLine_1_1=3\r\nLine_2_1=5\r\nVirtual_GPI_1=1\r\nTally_Type_1=1\r\n' \
        "$STATUS_ADDRESS" > "$HOME_DIR/UMD.INI"
    brindle_ini 1 > "$BRINDLE_HOME/Brindle.INI"
elif [ "$CHANNELS" = default ]; then
    printf '[Network_Settings]\r\nNetwork_Card_1_IP_Address=%s\r\n[General_Settings]\r\nUpdate_PC_Clock=0\r\n' \
        "$STATION_ADDRESS" > "$HOME_DIR/QVX.INI"
else {
    SIM_ARGS=(--pal)   # the station below runs PAL
    printf '[Network_Settings]\r\nNetwork_Card_1_IP_Address=%s\r\n' "$STATION_ADDRESS"
    printf '[General_Settings]\r\nVideo_Standard=PAL\r\nUpdate_PC_Clock=0\r\n'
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
    if [ "$DECK" = 1 ]; then
        printf '[VTR 1]\r\nVTR_Label=Deck 1\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=%s\r\nVTR_Port=%d\r\nVTR_Number=1\r\n' "$BRINDLE_ADDRESS" "$BRINDLE_PORT"
    else
        printf '[VTR 1]\r\nVTR_Label=Deck 1\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=%s\r\nVTR_Port=%d\r\nVTR_Number=1\r\n' "$SIM_ADDRESS" $((SIM_PORT + 3))
    fi
} > "$HOME_DIR/QVX.INI"
fi
[ "$DECK" = 0 ] || brindle_ini 0 > "$BRINDLE_HOME/Brindle.INI"

if [ -n "$VIEWS" ]; then
    # The default user's screen layout (user 1, admin): the views the state opens.
    view() {   # section, channel, left, top
        printf '[User_1_%s]\r\nOpen=1\r\nLeft=%d\r\nTop=%d\r\nHeight=%d\r\nWidth=%d\r\nChannel=%d\r\n' "$1" "$3" "$4" 4300 7785 "$2"
    }
    {
        case $VIEWS in
            panel) view SV_View_1 1 0 0 ;;
            panels-qc)
                for ((n = 1; n <= 12; n++)); do view "SV_View_$n" "$n" $(( (n - 1) % 4 * 7200 )) $(( (n - 1) / 4 * 4300 )); done
                printf '[User_1_QC_View]\r\nOpen=1\r\nLeft=0\r\nTop=0\r\n' ;;
            segmenting) view Segmenting_View_1 1 0 0 ;;
            deck) view VTR_View_1 1 0 0 ;;
            digitizing) view Digitizing_View_1 1 0 0 ;;
        esac
    } > "$HOME_DIR/SCREEN.INI"
fi

[ -z "$PREPARE" ] || exit 0

PIDS=()
trap 'kill "${PIDS[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$HOME_DIR"' EXIT
# As root the station could set the computer's clock: it runs without that right.
NO_CLOCK=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && setpriv --bounding-set -sys_time true 2>/dev/null; then
    NO_CLOCK=(setpriv --bounding-set -sys_time --)
fi
if [ "$CHANNELS" = full ]; then
    for tool in qvx-procamp-sim qvx-converter-sim qvx-umd-sim qvx-alarm-sim qvx-deck-sim qvx-router-sim qvx-controller-sim; do
        if [ ! -x "$BUILD/tools/$tool" ]; then echo "idle_station.sh: $BUILD holds no tools/$tool" >&2; exit 2; fi
    done
    if [ ! -x "$BUILD/apps/brindle" ]; then echo "idle_station.sh: $BUILD holds no apps/brindle" >&2; exit 2; fi
    "$BUILD/tools/qvx-sim" --home "$HOME_DIR" --address "$SIM_ADDRESS" --pal >/dev/null 2>&1 &
    PIDS+=($!)
    "$BUILD/tools/qvx-procamp-sim" --home "$HOME_DIR" --address "$PROC_ADDRESS" >/dev/null 2>&1 &
    PIDS+=($!)
    "$BUILD/tools/qvx-converter-sim" --home "$HOME_DIR" --address "$KV2_ADDRESS" >/dev/null 2>&1 &
    PIDS+=($!)
    "$BUILD/tools/qvx-umd-sim" --address "$STATUS_ADDRESS" --port 9801 >/dev/null 2>&1 &
    PIDS+=($!)
    "$BUILD/tools/qvx-alarm-sim" --address "$STATUS_ADDRESS" --port 1395 >/dev/null 2>&1 &
    PIDS+=($!)
    "$BUILD/tools/qvx-deck-sim" --link "$BRINDLE_HOME/deck" >/dev/null 2>&1 &
    PIDS+=($!)
    "$BUILD/tools/qvx-router-sim" --link "$BRINDLE_HOME/router" >/dev/null 2>&1 &
    PIDS+=($!)
    "$BUILD/tools/qvx-controller-sim" --link "$HOME_DIR/controller" </dev/null >/dev/null 2>&1 &
    PIDS+=($!)
    for _ in $(seq 50); do
        [ -e "$BRINDLE_HOME/deck1" ] && [ -e "$BRINDLE_HOME/router1" ] && [ -e "$HOME_DIR/controller" ] && break
        sleep 0.1
    done
    "$BUILD/apps/brindle" --home "$BRINDLE_HOME" --headless >/dev/null 2>&1 &
    PIDS+=($!)
else
    "$BUILD/tools/qvx-sim" --home "$HOME_DIR" --address "$SIM_ADDRESS" --port "$SIM_PORT" "${SIM_ARGS[@]}" >/dev/null 2>&1 &
    PIDS+=($!)
fi
BRINDLE=
if [ "$DECK" = 1 ]; then
    for tool in apps/brindle tools/qvx-deck-sim; do
        if [ ! -x "$BUILD/$tool" ]; then echo "idle_station.sh: $BUILD holds no $tool" >&2; exit 2; fi
    done
    "$BUILD/tools/qvx-deck-sim" --link "$BRINDLE_HOME/deck" >/dev/null 2>&1 &
    PIDS+=($!)
    for _ in $(seq 50); do [ -e "$BRINDLE_HOME/deck1" ] && break; sleep 0.1; done
    "$BUILD/apps/brindle" --home "$BRINDLE_HOME" --headless >/dev/null 2>&1 &
    BRINDLE=$!
    PIDS+=($BRINDLE)
fi
MODE=(--headless)
if [ "$WINDOW" = 1 ]; then
    TOOLS=(Xvfb openbox xprop)
    [ -z "$VIEWS" ] || TOOLS+=(xdotool)
    for tool in "${TOOLS[@]}"; do
        command -v "$tool" >/dev/null || { echo "idle_station.sh: --window needs $tool (scripts/install-deps)" >&2; exit 2; }
    done
    # An X server of the bench's own on a free display (Xvfb writes its number), and the window
    # manager an operator's screen runs.
    mkfifo "$HOME_DIR/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$HOME_DIR/display" >/dev/null 2>&1 &
    PIDS+=($!)
    read -r -t 15 number <"$HOME_DIR/display" || { echo "idle_station.sh: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
    for _ in $(seq 200); do xprop -root >/dev/null 2>&1 && break; sleep 0.05; done
    openbox --sm-disable >/dev/null 2>&1 &
    PIDS+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.05
    done
    MODE=()
fi
sleep 1
"${NO_CLOCK[@]}" "$BUILD/apps/qvx" --home "$HOME_DIR" "${MODE[@]}" >/dev/null 2>&1 &
QVX=$!
PIDS+=($QVX)
if [ -n "$VIEWS" ]; then
    # The login window opens after the splash with the name box focused: the default user logs
    # in, and the layout restore opens the views one after another.
    sleep ${QVX_IDLE_LOGIN:-8}
    xdotool type --delay 40 admin
    xdotool key Tab
    xdotool type --delay 40 admin
    xdotool key Return
fi

sleep ${QVX_IDLE_SETTLE:-15}   # start-up, first polls and the periodic requests settle

[ -n "${QVX_IDLE_PERF:-}" ] && perf record -F 4000 -g -p "$QVX" -o "$QVX_IDLE_PERF" -- sleep "${QVX_IDLE_PERF_SECONDS:-20}" >/dev/null 2>&1
ticks() { awk '{print $14 + $15}' "/proc/${1:-$QVX}/stat"; }
HZ=$(getconf CLK_TCK)
# Voluntary context switches of all the station's threads: each is a wait that blocked.
switches() { cat /proc/"${1:-$QVX}"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }
involuntary() { cat /proc/"$QVX"/task/*/status 2>/dev/null | awk '/^nonvoluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }
# The headless loop waits in epoll_wait, Qt's (with the window) in poll or ppoll.
EVENTS='syscalls:sys_enter_epoll_wait,syscalls:sys_enter_epoll_pwait,syscalls:sys_enter_poll,syscalls:sys_enter_ppoll'
EVENTS+=',syscalls:sys_enter_sendto,syscalls:sys_enter_sendmsg'
# Received: the reads that returned a datagram (not those that found none); a read of several
# at once (recvmmsg, up to two) counts once for the first and once more for the second.
PERF_EVENTS=(-e "$EVENTS" -e syscalls:sys_exit_recvfrom --filter 'ret >= 0' -e syscalls:sys_exit_recvmsg --filter 'ret >= 0'
             -e syscalls:sys_exit_recvmmsg --filter 'ret >= 1' -e syscalls:sys_exit_recvmmsg --filter 'ret >= 2')
PERF=0
if command -v perf >/dev/null && perf stat -x, "${PERF_EVENTS[@]}" -p "$QVX" -o /dev/null -- sleep 0.1 >/dev/null 2>&1; then
    PERF=1
else
    echo "idle_station.sh: perf cannot count the station's system calls here (not installed, or this user" \
        "may not read the kernel's counters: see the README): waits and datagrams not counted" >&2
fi
before=$(ticks)
switches_before=$(switches)
involuntary_before=$(involuntary)
[ -z "$BRINDLE" ] || { brindle_before=$(ticks "$BRINDLE"); brindle_switches_before=$(switches "$BRINDLE"); }
start=$(date +%s.%N)
if [ "$PERF" = 1 ]; then
    perf stat -x, "${PERF_EVENTS[@]}" -p "$QVX" -o "$HOME_DIR/perf.txt" -- sleep "$SECONDS_IDLE"
else
    sleep "$SECONDS_IDLE"
fi
end=$(date +%s.%N)
after=$(ticks)
switches_after=$(switches)
involuntary_after=$(involuntary)
BRINDLE_TICKS= BRINDLE_SWITCHES=
if [ -n "$BRINDLE" ]; then
    BRINDLE_TICKS=$(($(ticks "$BRINDLE") - brindle_before))
    BRINDLE_SWITCHES=$(($(switches "$BRINDLE") - brindle_switches_before))
fi
LOAD=$(cut -d' ' -f1 /proc/loadavg)
awk -v b="$before" -v a="$after" -v hz="$HZ" -v s="$start" -v e="$end" -v f="$HOME_DIR/perf.txt" -v ch="$CHANNELS" \
    -v mode="$([ "$WINDOW" = 1 ] && echo "window${VIEWS:+ $VIEWS}" || echo headless)" -v perf="$PERF" \
    -v sw=$((switches_after - switches_before)) -v isw=$((involuntary_after - involuntary_before)) -v load="$LOAD" \
    -v bt="$BRINDLE_TICKS" -v bsw="$BRINDLE_SWITCHES" '
BEGIN {
    secs = e - s
    if (perf) {
        while ((getline line < f) > 0) {
            n = split(line, p, ",")
            if (n < 3) continue
            if (p[3] ~ /poll/) waits += p[1]
            if (p[3] ~ /send/) sends += p[1]
            if (p[3] ~ /recv/) recvs += p[1]
        }
        sent = sprintf("%.1f", sends / secs)
        received = sprintf("%.1f", recvs / secs)
        polled = sprintf("%.1f", waits / secs)
    } else {
        sent = received = polled = "n/a"
    }
    brindle = bt == "" ? "" : sprintf(", brindle %.2f%% of a core, %.1f wake-ups/s", 100 * bt / hz / secs, bsw / secs)
    printf "%s, channels %s, %.1f s: %.2f%% of a core, %.1f wake-ups/s + %.1f involuntary (%s waits/s), %s datagrams sent/s + %s received/s%s, load %s\n",
           mode, ch, secs, 100 * (a - b) / hz / secs, sw / secs, isw / secs, polled, sent, received, brindle, load
}'
