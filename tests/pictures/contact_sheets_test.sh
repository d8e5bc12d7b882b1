#!/usr/bin/env bash
# The contact sheets of docs/ show the pictures as they are built: the
# sheets are drawn again at their smallest size, and their fingerprint must
# be the one scripts/contact-sheets noted when it last redrew them.
# Usage: contact_sheets_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$source/scripts/contact-sheets" --fingerprint "$build" >"$scratch/now"
if ! diff -u "$source/docs/contact-sheets.sha256" "$scratch/now"; then
    echo "docs/contact-sheet-cga.png and docs/contact-sheet-hercules.png do not show the pictures as built:"
    echo "run scripts/contact-sheets and commit what it redraws"
    exit 1
fi
