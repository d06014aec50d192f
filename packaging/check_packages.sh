#!/usr/bin/env bash
# check_packages.sh CPACK_CONFIG WORK_DIR
# Packages the build tree as it is (no rebuild), unpacks both packages into a scratch root and
# runs what they installed from there: the app headless, the relay and the load generator. Checks
# the desktop entry, that each manual page names every flag its program's --help has, that the app
# writes only under its XDG config folder, that the relay logs to standard error and writes no
# file, and lintian (no errors or warnings).
set -uo pipefail
config=$1 work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
fail() { echo "check_packages: $*"; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate man col; do
  command -v "$tool" > /dev/null || fail "$tool is missing (scripts/setup installs it)"
done
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0

# gzip, the quickest compression lintian accepts.
cpack --config "$config" -B "$work/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip -D CPACK_THREADS=0 > cpack.log 2>&1 ||
  { cat cpack.log; fail "cpack failed"; }
app_deb=$(ls out/quillbox_*.deb 2>/dev/null) || fail "no quillbox package"
relay_deb=$(ls out/quillbox-relay_*.deb 2>/dev/null) || fail "no quillbox-relay package"
mkdir root
dpkg -x "$app_deb" root && dpkg -x "$relay_deb" root || fail "dpkg -x failed"

# The app, from where the package put it; settings go under the XDG folder and nowhere else.
mkdir home config
before=$(find root -type f | sort)
HOME="$work/home" XDG_CONFIG_HOME="$work/config" root/usr/games/quillbox --headless --frames 5 \
  --screenshot "$work/shot.png" --relay "127.0.0.1:$((20000 + $$ % 30000))" > app.log 2>&1 || { cat app.log; fail "the installed app failed"; }
[ -s shot.png ] || fail "no screenshot"
[ "$(find root -type f | sort)" = "$before" ] || fail "the app wrote beside its binary"
[ -z "$(ls -A home)" ] || fail "the app wrote into HOME rather than XDG_CONFIG_HOME: $(ls -A home)"
[ -f config/quillbox/default/settings.json ] || fail "no settings under XDG_CONFIG_HOME: $(find config)"

# The relay: its help, and a short run that logs to standard error and writes nothing.
root/usr/bin/quillbox-relay --help > relay-help.txt 2>&1 || fail "quillbox-relay --help failed"
root/usr/bin/quillbox-loadgen --help > loadgen-help.txt 2>&1 || fail "quillbox-loadgen --help failed"
mkdir relay-cwd
(cd relay-cwd && exec ../root/usr/bin/quillbox-relay --port 0 --log-level info > ../relay.out 2> ../relay.err) &
relay_pid=$!
for _ in $(seq 1 100); do grep -q '^listening\|listening on' relay.err && break; sleep 0.05; done
kill "$relay_pid" 2>/dev/null; wait "$relay_pid" 2>/dev/null
grep -q 'listening on' relay.err || { cat relay.err relay.out; fail "the relay did not log its start to standard error"; }
[ -z "$(ls -A relay-cwd)" ] || fail "the relay wrote files: $(ls -A relay-cwd)"

desktop-file-validate root/usr/share/applications/quillbox.desktop || fail "bad desktop entry"
for size in 16 32 48 64 128 256; do
  [ -s "root/usr/share/icons/hicolor/${size}x${size}/apps/quillbox.png" ] || fail "no ${size}px icon"
done

# Every flag of each program's --help is in its manual page.
check_man() {  # check_man PROGRAM PAGE
  local page_text flags
  page_text=$(MANWIDTH=200 man -l "$2" 2>/dev/null | col -b) || fail "cannot read $2"
  flags=$("$1" --help 2>&1 | grep -oE '(^|[ ,])--[a-z][a-z0-9-]*' | sed 's/^[ ,]*//' | sort -u)
  [ -n "$flags" ] || fail "no flags in $1 --help"
  for flag in $flags; do
    grep -qF -- "$flag" <<<"$page_text" || fail "$2 does not mention $flag"
  done
}
check_man root/usr/games/quillbox root/usr/share/man/man6/quillbox.6.gz
check_man root/usr/bin/quillbox-relay root/usr/share/man/man1/quillbox-relay.1.gz
check_man root/usr/bin/quillbox-loadgen root/usr/share/man/man1/quillbox-loadgen.1.gz

lintian --fail-on error,warning --tag-display-limit 0 "$app_deb" "$relay_deb" > lintian.log 2>&1
lintian_status=$?
grep -v 'root privileges' lintian.log
[ "$lintian_status" -eq 0 ] || fail "lintian found errors or warnings"
echo "check_packages: both packages install and run"
