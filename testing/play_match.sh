#!/usr/bin/env bash
# play_match.sh RELAY QUILLBOX DIR SCENE MASTER_SCRIPT FRIEND_SCRIPT [FLAG...]
# Starts quillbox-relay on a free loopback port and two headless apps with their own profiles that
# play the two scripts against it. Exit 0 when both scripts held; each side's output is printed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
relay=$1 quillbox=$2 dir=$3 scene=$4 master=$5 friend=$6
shift 6
flags=("$@")  # go to both apps as they are (--layout-check)
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
export XDG_CONFIG_HOME="$dir/config" SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=dummy
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The relay carries two apps: its overload guard would only read the test machine's own load (a
# busy machine makes every pass look slow) and refuse the party as "relay busy".
"$relay" --port 0 --log-level warn --busy-cpu 1 --busy-pass-ms 10000 > relay.out 2>&1 &
relay_pid=$!
trap 'kill "$relay_pid" 2>/dev/null; wait "$relay_pid" 2>/dev/null' EXIT
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^listening [0-9.]*:\([0-9]*\)$/\1/p' relay.out | head -n 1)
  [ -n "$port" ] && break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "play_match: the relay did not start"; cat relay.out; exit 1
fi

# A fixed seed keeps the scripted runs repeatable. Both apps follow the wall clock (--realtime):
# unpaced, the busier one's game time would fall behind the other's and the match would not be
# the one the scripts describe.
run() {  # run PROFILE SCRIPT
  "$quillbox" --headless --realtime --profile "$1" --scene "$scene" --relay "127.0.0.1:$port" --log-level warn --seed 1592594996 \
    --script "$2" ${flags[@]+"${flags[@]}"} > "$1.out" 2>&1
}
run master "$master" & master_pid=$!
run friend "$friend" & friend_pid=$!
wait "$master_pid"; master_status=$?
wait "$friend_pid"; friend_status=$?
for side in master friend; do
  echo "--- $side"; cat "$side.out"
done
echo "--- master exit $master_status, friend exit $friend_status"
[ "$master_status" -eq 0 ] && [ "$friend_status" -eq 0 ]
