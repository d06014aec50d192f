#!/usr/bin/env bash
# Runs Balloon pop's scripted play through the real programs, each on a fresh profile.
#   play.sh single QUILLBOX SCRIPT_DIR WORK_DIR
#   play.sh online QUILLBOX RELAY SCRIPT_DIR WORK_DIR
# online: starts quillbox-relay on a free loopback port, then the master's and the friend's
# quillbox against it, and succeeds when both scripts hold.
set -uo pipefail

mode="$1"
quillbox="$2"
if [ "$mode" = single ]; then
  scripts="$3"
  work="$4"
else
  relay="$3"
  scripts="$4"
  work="$5"
fi
limit=240  # seconds of real time any one program may take

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
export XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=dummy

if [ "$mode" = single ]; then
  # A loopback port nobody serves: the app would start its own relay, which single player never uses.
  exec timeout "$limit" "$quillbox" --headless --scene 1 --seed 7 --log-level warn --relay 127.0.0.1:47341 \
    --script "$scripts/single_player.qbs"
fi

"$relay" --bind 127.0.0.1 --port 0 --log-level warn --stats-interval 0 >relay.out 2>relay.log &
relay_pid=$!
trap 'kill "$relay_pid" 2>/dev/null; wait "$relay_pid" 2>/dev/null' EXIT
port=""
for _ in $(seq 200); do
  port="$(sed -n 's/^listening .*:\([0-9]*\)$/\1/p' relay.out)"
  [ -n "$port" ] && break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "play.sh: quillbox-relay did not start" >&2
  cat relay.log >&2
  exit 1
fi

run() {  # run PROFILE SCRIPT: one quillbox in the background, its output in PROFILE.log
  timeout "$limit" "$quillbox" --headless --scene 1 --profile "$1" --log-level warn --relay "127.0.0.1:$port" \
    --script "$scripts/$2" >"$1.log" 2>&1 &
}
run master online_master.qbs
master_pid=$!
run friend online_friend.qbs
friend_pid=$!
status=0
wait "$master_pid" || { status=1; echo "play.sh: the master's script failed:" >&2; cat master.log >&2; }
wait "$friend_pid" || { status=1; echo "play.sh: the friend's script failed:" >&2; cat friend.log >&2; }
exit "$status"
