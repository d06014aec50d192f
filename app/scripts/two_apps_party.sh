#!/usr/bin/env bash
# Two headless quillbox apps on one computer make an online party with no set-up: the first starts
# the embedded relay, the second connects to it; the party code goes from one to the other through
# a file (save-text / type-file).   two_apps_party.sh QUILLBOX WORK_DIR
set -uo pipefail
quillbox="$1"
work="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$work"
mkdir -p "$work/host" "$work/guest"
cd "$work"
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=dummy
port=$((40000 + $$ % 20000))
common=(--headless --relay "127.0.0.1:$port" --log-level warn)
XDG_CONFIG_HOME="$work/host/config" "$quillbox" "${common[@]}" --script "$here/party_host.qbs" >host.log 2>&1 &
host=$!
XDG_CONFIG_HOME="$work/guest/config" "$quillbox" "${common[@]}" --script "$here/party_guest.qbs" >guest.log 2>&1
guest_status=$?
wait "$host"
host_status=$?
echo "host: exit $host_status"; grep -v '^ALSA' host.log || true
echo "guest: exit $guest_status"; grep -v '^ALSA' guest.log || true
[ "$host_status" -eq 0 ] && [ "$guest_status" -eq 0 ]
