#!/usr/bin/env bash
# Installs the game into a temporary prefix (with DESTDIR), makes its data
# read-only, and plays it as a player would: from an unrelated folder, with
# the player's folders in a temporary home. Checks where every file lands,
# and the bad cases: a saves folder that cannot be made, settings that
# cannot be used, paths with spaces and non-ASCII letters, a linked saves
# folder, a moved installation, no data at all.
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(mktemp -d)
trap 'chmod -R u+w "$root" 2>/dev/null; rm -rf "$root"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# A prefix and a home with spaces and letters beyond ASCII.
dest="$root/dest dir"
prefix="/opt/jeux d'été"
DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
installed="$dest$prefix"
# The program's folder in the prefix, as the build was configured: bin, or
# games for the Debian package (scripts/package).
bindir=$(sed -n 's/^CMAKE_INSTALL_BINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$bindir" ] || { echo "FAIL: $build/CMakeCache.txt names no CMAKE_INSTALL_BINDIR"; exit 1; }
program="$installed/$bindir/hideout"
data="$installed/share/hideout"
for f in "$bindir/hideout" share/hideout/g0 share/hideout/ra share/applications/io.github.hideout_game.Hideout.desktop \
         share/metainfo/io.github.hideout_game.Hideout.metainfo.xml share/man/man6/hideout.6.gz \
         share/icons/hicolor/16x16/apps/io.github.hideout_game.Hideout.png \
         share/icons/hicolor/256x256/apps/io.github.hideout_game.Hideout.png share/doc/hideout/copyright \
         sbin/hideout-relay share/man/man8/hideout-relay.8.gz lib/systemd/system/hideout-relay.service; do
  [ -e "$installed/$f" ] || fail "the installation lacks $f"
done
# The menu entry starts the installed program by its full path, whatever the
# PATH (Debian's games folder is not in root's), quoted for the spaces.
entry="$installed/share/applications/io.github.hideout_game.Hideout.desktop"
exec_line=$(grep '^Exec=' "$entry")
[ "$exec_line" = "Exec=\"$prefix/$bindir/hideout\"" ] || fail "the menu entry runs $exec_line, not $prefix/$bindir/hideout"
out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate on the installed entry: $out"
for tool in hideout-data hideout-msg hideout-pic; do
  [ -e "$installed/$bindir/$tool" ] && fail "$tool is installed without HIDEOUT_INSTALL_TOOLS"
done
for f in hs g1 g2 g3; do [ -e "$data/$f" ] && fail "the installation ships the player's file $f"; done
chmod -R a-w "$installed"

home="$root/home of Zoë"
elsewhere="$root/somewhere else"
mkdir -p "$home" "$elsewhere"
# Runs the installed game from the unrelated folder with the temporary home.
play() {
  (cd "$elsewhere" && env -u HIDEOUT_DATA -u XDG_CONFIG_HOME HOME="$home" XDG_DATA_HOME="$home/données" "$@")
}
# Every file written under the temporary root since the mark, but the test's
# own outputs.
out_dir="$root/out"
mkdir -p "$out_dir"
snapshot() { find "$root" -path "$out_dir" -prune -o -newer "$root/.mark" -not -type d -print | LC_ALL=C sort; }

touch "$root/.mark"
sleep 1
play "$program" --headless --keys 'x1Ann{enter}{enter}s1' --screen-text "$out_dir/screen.txt" 2>"$out_dir/err" ||
  fail "the installed game failed: $(cat "$out_dir/err")"
saved="$home/données/hideout/g1"
[ -f "$saved" ] && [ "$(stat -c %s "$saved")" = 484 ] || fail "slot 1 is not in $saved"
[ "$(stat -c %a "$home/données/hideout")" = 700 ] || fail "the player's folder is not 0700"
written=$(snapshot)
expected=$saved
[ "$written" = "$expected" ] || fail "files written other than the save and the screen: $written"
[ -s "$out_dir/err" ] && fail "the game said on a clean run: $(cat "$out_dir/err")"
grep -q 'you are in' "$out_dir/screen.txt" || fail "the save did not come from the travel screen"

# The saved game restores from the player's folder.
play "$program" --headless --keys 'x41' --screen-text "$out_dir/restored.txt" 2>/dev/null
grep -q 'you are in' "$out_dir/restored.txt" || fail "slot 1 did not restore: $(cat "$out_dir/restored.txt")"

# --print-config names the folders in use.
out=$(play "$program" --print-config)
grep -qF "# data folder: $data" <<<"$out" || fail "--print-config gives the data folder as: $out"
grep -qF "# saves folder: $home/données/hideout" <<<"$out" || fail "--print-config gives the saves folder as: $out"
[ "$(play "$program" --version | head -1)" = "hideout $(sed -n 's/^project(hideout VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ] ||
  fail "--version gives $(play "$program" --version)"

# --help names every folder in use and what the machine kinds mean; bad
# options and a data folder without data stop with status 2.
out=$(play "$program" --help) || fail "--help failed"
for want in "$data" "$home/données/hideout" "hideout.toml" "mda " "no graphics"; do
  grep -qF "$want" <<<"$out" || fail "--help does not say $want"
done
play "$program" --machine ega >/dev/null 2>&1; [ $? = 2 ] || fail "a bad machine kind did not give status 2"
out=$(play "$program" --data "$home" --headless --keys '' 2>&1); rc=$?
[ $rc = 2 ] && grep -qF "$home holds no game data" <<<"$out" || fail "--data without data gave $rc: $out"

# A saves folder that cannot be made: the game plays and says so once.
out=$(cd "$elsewhere" && env -u HIDEOUT_DATA HOME="$home" XDG_DATA_HOME="$out_dir/screen.txt/below a file" \
      "$program" --headless --keys 'x1Ann{enter}{enter}s1s2' 2>&1 >/dev/null)
rc=$?
[ $rc = 0 ] || fail "the game did not play without a saves folder (status $rc)"
[ "$(grep -c 'saves and high scores will not be kept' <<<"$out")" = 1 ] || fail "not said once: $out"

# Settings: they are optional, so an unreadable file (or settings folder) is
# named in a warning and the game goes on; one given with --config is an
# error naming it; a bad value names the line.
mkdir -p "$home/config/hideout/hideout.toml"
out=$(cd "$elsewhere" && HOME="$home" XDG_CONFIG_HOME="$home/config" "$program" --print-config 2>&1)
[ $? = 0 ] && grep -qF "warning: $home/config/hideout/hideout.toml: cannot read" <<<"$out" &&
  grep -qF 'machine = "cga"' <<<"$out" || fail "an unreadable settings file: $out"
out=$(cd "$elsewhere" && "$program" --config "$home/config/hideout/hideout.toml" --print-config 2>&1)
[ $? = 2 ] && grep -qF "$home/config/hideout/hideout.toml: cannot read" <<<"$out" || fail "an unreadable --config: $out"
rmdir "$home/config/hideout/hideout.toml"
printf 'not a folder' >"$home/unreadable-config"
out=$(cd "$elsewhere" && HOME="$home" XDG_CONFIG_HOME="$home/unreadable-config" "$program" --headless --keys x 2>&1)
[ $? = 0 ] && [ "$(grep -c 'warning: .*cannot read the settings file' <<<"$out")" = 1 ] ||
  fail "a settings folder that cannot be read stops the game: $out"
rm "$home/unreadable-config"
printf 'machine = "hercules"\n\nwindow-scale = "big"\n' >"$home/config/hideout/hideout.toml"
out=$(cd "$elsewhere" && HOME="$home" XDG_CONFIG_HOME="$home/config" "$program" --print-config 2>&1)
[ $? = 2 ] && grep -qF "hideout.toml:3: window-scale must be" <<<"$out" || fail "a bad setting: $out"
printf 'machine = "hercules"\n' >"$home/config/hideout/hideout.toml"
out=$(cd "$elsewhere" && HOME="$home" XDG_CONFIG_HOME="$home/config" "$program" --print-config 2>&1)
grep -qx 'machine = "hercules"' <<<"$out" || fail "the settings file was not used: $out"
out=$(cd "$elsewhere" && HOME="$home" XDG_CONFIG_HOME="$home/config" "$program" --print-config --machine cga 2>&1)
grep -qx 'machine = "cga"' <<<"$out" || fail "the command line did not override the settings file: $out"

# A linked saves folder is used; a linked slot in it is never followed.
real="$root/real saves"
mkdir -p "$real" "$home/linked"
ln -s "$real" "$home/linked/hideout"
echo "not a save" >"$root/victim"
ln -s "$root/victim" "$real/g2"
play env XDG_DATA_HOME="$home/linked" "$program" --headless --keys 'x1Ann{enter}{enter}s1s2' 2>/dev/null
[ -f "$real/g1" ] && [ ! -L "$real/g1" ] || fail "the linked saves folder was not used"
[ -L "$real/g2" ] && [ "$(cat "$root/victim")" = "not a save" ] || fail "a linked slot was followed"

# HIDEOUT_DATA comes first; a moved installation still finds its data; with
# no data anywhere the program says where it looked and stops.
chmod u+w "$dest/opt"
mv "$installed" "$root/moved"
out=$(play "$root/moved/$bindir/hideout" --print-config)
grep -qF "# data folder: $root/moved/share/hideout" <<<"$out" || fail "the moved installation: $out"
mkdir -p "$root/bare"
cp "$root/moved/$bindir/hideout" "$root/bare/"
out=$(play env HIDEOUT_DATA="$root/moved/share/hideout" "$root/bare/hideout" --print-config)
grep -qF "# data folder: $root/moved/share/hideout" <<<"$out" || fail "HIDEOUT_DATA was not used: $out"
# A shared game loads the program's network module from the installation,
# moved or not: here it gets as far as the relay, which is not there.
out=$(play "$root/moved/$bindir/hideout" --headless --keys '' --host ws://127.0.0.1:1/ 2>&1)
grep -q "cannot reach the relay" <<<"$out" || fail "the moved installation's shared game: $out"
out=$(play env HIDEOUT_DATA="$root/moved/share/hideout" "$root/bare/hideout" --headless --keys '' --host ws://127.0.0.1:1/ 2>&1)
grep -q "network module is missing" <<<"$out" || fail "a program without its network module: $out"
out=$(play "$root/bare/hideout" --headless --keys '' 2>&1)
rc=$?
[ $rc = 2 ] || fail "no data gave status $rc"
[ "$(wc -l <<<"$out")" = 1 ] && grep -qF "$root/bare/game" <<<"$out" && grep -q HIDEOUT_DATA <<<"$out" ||
  fail "no data gave: $out"

exit $status
