#!/usr/bin/env bash
# play_no_relay.sh QUILLBOX DIR SCENE SCRIPT: as play.sh, but the configured relay is an address
# that never answers (TEST-NET-1), as with no network at all: going online falls back to the app's
# own relay.
set -u
quillbox=$1 dir=$2 scene=$3 script=$4
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
export XDG_CONFIG_HOME="$dir/config" SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=dummy
exec "$quillbox" --headless --profile player --scene "$scene" --relay 192.0.2.1:9 --log-level warn --draw-every 4 --script "$script"
