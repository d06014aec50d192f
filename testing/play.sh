#!/usr/bin/env bash
# play.sh QUILLBOX DIR SCENE SCRIPT [FLAG...]: one headless app plays SCRIPT in SCENE with a fresh
# profile; the FLAGs go to quillbox as they are (--layout-check).
set -u
here=$(cd "$(dirname "$0")" && pwd)
quillbox=$1 dir=$2 scene=$3 script=$4
shift 4
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
export XDG_CONFIG_HOME="$dir/config" SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=dummy
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# A fixed seed keeps the scripted runs repeatable. A loopback port of its own: going online would start an embedded relay there.
# One frame in four is drawn (screenshots draw the frame they save): drawing is most of a run's time.
exec "$quillbox" --headless --profile player --scene "$scene" --relay "127.0.0.1:$((20000 + $$ % 30000))" --log-level warn --seed 1592594996 --draw-every 4 \
  --script "$script" ${1+"$@"}
