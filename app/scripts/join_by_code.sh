#!/usr/bin/env bash
# join_by_code.sh RELAY QUILLBOX DIR: a quillbox-relay on a free loopback port; one headless app
# creates a Stop at 9 party and writes its code to a file; a second app is started with
# --join CODE and reaches the match with both names right. Exit 0 when both scripts held.
set -u
relay=$1 quillbox=$2 dir=$3
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
export XDG_CONFIG_HOME="$dir/config" SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=dummy

"$relay" --port 0 --log-level warn > relay.out 2>&1 &
relay_pid=$!
trap 'kill "$relay_pid" 2>/dev/null; wait "$relay_pid" 2>/dev/null' EXIT
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^listening [0-9.]*:\([0-9]*\)$/\1/p' relay.out | head -n 1)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "join_by_code: the relay did not start"; cat relay.out; exit 1; }

common=(--headless --scene 10 --relay "127.0.0.1:$port" --log-level warn)
"$quillbox" "${common[@]}" --profile host --script "$here/join_host.qbs" > host.out 2>&1 &
host_pid=$!
for _ in $(seq 1 600); do
  [ -s party_code.txt ] && break
  sleep 0.05
done
code=$(head -n 1 party_code.txt 2>/dev/null)
guest_status=1
if [ -n "$code" ]; then
  "$quillbox" "${common[@]}" --profile guest --join "$code" --script "$here/join_guest.qbs" > guest.out 2>&1
  guest_status=$?
fi
wait "$host_pid"; host_status=$?
for side in host guest; do
  echo "--- $side"; cat "$side.out" 2>/dev/null
done
echo "--- code '$code', host exit $host_status, guest exit $guest_status"
[ "$host_status" -eq 0 ] && [ "$guest_status" -eq 0 ]
