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

out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$built/hideout.6" 2>&1 >/dev/null)
[ -z "$out" ] || fail "man -l says: $out"
out=$(groff -ww -z -man "$built/hideout.6" 2>&1)
[ -z "$out" ] || fail "groff says: $out"
# The compressed page is the same page.
cmp -s <(gzip -dc "$built/hideout.6.gz") "$built/hideout.6" || fail "hideout.6.gz is not hideout.6"
# The whatis entry that man -k and menus show.
out=$(lexgrog "$built/hideout.6" 2>&1) || fail "lexgrog: $out"
grep -q 'hideout - a turn-based chase' <<<"$out" || fail "lexgrog gives: $out"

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
grep -q '^\.SH COPYRIGHT' "$built/hideout.6" || fail "the manual page has no COPYRIGHT section"
version=$("$built/../hideout" --version)
grep -q '^License GPLv3+: GNU GPL version 3 or later' <<<"$version" || fail "hideout --version says: $version"

# Every option the program knows is in the manual page.
options=$("$built/../hideout" --help | grep -E '^ +-' | sed -E 's/^ +//; s/[ {].*//' | grep -oE -- '--[a-z-]+')
[ "$(wc -w <<<"$options")" -gt 10 ] || fail "hideout --help lists only: $options"
for option in $options; do
  man_option=${option//-/\\\\-}
  grep -q -- "$man_option" "$built/hideout.6" || fail "the manual page does not describe $option"
done

exit $status
