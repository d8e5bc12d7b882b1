#!/usr/bin/env bash
# The files a desktop reads about the game: the menu entry, the AppStream
# metainfo and the manual page, each checked by the tool its readers use.
# Usage: dist_files_test.sh SOURCE_DIST_DIR BUILT_DIST_DIR
set -uo pipefail
src=$1
built=$2
id=io.github.hideout_game.Hideout
status=0
fail() { echo "FAIL: $*"; status=1; }

out=$(desktop-file-validate "$src/$id.desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"

out=$(appstreamcli validate --no-net --pedantic "$built/$id.metainfo.xml" 2>&1) || fail "appstreamcli: $out"
# The one pedantic remark allowed: the capital letter of the identifier's
# last part, which AppStream itself recommends for applications.
remarks=$(grep -E '^[EWIP]:' <<<"$out" | grep -v 'cid-contains-uppercase-letter')
[ -z "$remarks" ] || fail "appstreamcli says: $remarks"

# The game's page and the relay's: each reads without a warning, is its own
# compressed copy, gives its whatis line and describes every option.
check_page() {  # PAGE PROGRAM WHATIS
  local page=$built/$1 out options option man_option
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "man -l $1 says: $out"
  out=$(groff -ww -z -man "$page" 2>&1)
  [ -z "$out" ] || fail "groff $1 says: $out"
  cmp -s <(gzip -dc "$page.gz") "$page" || fail "$1.gz is not $1"
  out=$(lexgrog "$page" 2>&1) || fail "lexgrog $1: $out"
  grep -q "$3" <<<"$out" || fail "lexgrog $1 gives: $out"
  options=$("$built/../$2" --help | grep -E '^ +-' | sed -E 's/^ +//; s/[ {].*//' | grep -oE -- '--[a-z-]+')
  [ "$(wc -w <<<"$options")" -gt 10 ] || fail "$2 --help lists only: $options"
  for option in $options; do
    man_option=${option//-/\\\\-}
    grep -q -- "$man_option" "$page" || fail "the manual page $1 does not describe $option"
  done
}
check_page hideout.6 hideout 'hideout - a turn-based chase'
check_page hideout-relay.8 hideout-relay 'hideout-relay - the meeting place'

# The licence, said alike everywhere a user or a packager looks.
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$built/$id.metainfo.xml" ||
  fail "the metainfo does not give the project's licence as GPL-3.0-or-later"
copyright=$src/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
# Every Files paragraph names the one licence, whose text paragraph follows.
files_licences=$(awk '/^Files:/ {f = 1} /^$/ {f = 0} f && /^License:/ {print $2}' "$copyright" | sort -u)
[ "$files_licences" = "GPL-3.0+" ] || fail "the copyright file's Files paragraphs give: $files_licences"
grep -qx 'License: GPL-3.0+' <(awk '/^Files:/ {f = 1} /^$/ {f = 0} !f' "$copyright") ||
  fail "the copyright file has no stand-alone License: GPL-3.0+ paragraph"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" || fail "the copyright file does not point to the licence's text"
[ ! -e /usr/share/common-licenses/GPL-3 ] || cmp -s "$src/../LICENSE" /usr/share/common-licenses/GPL-3 ||
  fail "LICENSE is not the GPL's text"
for program in hideout.6:hideout hideout-relay.8:hideout-relay; do
  grep -q '^\.SH COPYRIGHT' "$built/${program%%:*}" || fail "the manual page ${program%%:*} has no COPYRIGHT section"
  version=$("$built/../${program#*:}" --version)
  grep -q '^License GPLv3+: GNU GPL version 3 or later' <<<"$version" || fail "${program#*:} --version says: $version"
done

# The relay's unit runs the installed program, hardened.
unit=$built/hideout-relay.service
grep -qE '^ExecStart=/.*/hideout-relay ' "$unit" || fail "the unit starts: $(grep ExecStart "$unit")"
for key in DynamicUser=yes NoNewPrivileges=yes ProtectSystem=strict Documentation=man:hideout-relay; do
  grep -q "^$key" "$unit" || fail "the unit lacks $key"
done

exit $status
