#!/usr/bin/env bash
# Writes the R package's help pages (r/talvane/man) and its NAMESPACE from the roxygen2 comments
# (#') beside the functions in r/talvane/R. roxygen2 loads the R sources alone: the core is not
# compiled, and no network is needed. The pages and NAMESPACE are committed, as R CMD build and
# check read them: after editing a comment, run this and commit what it changes; never edit them
# by hand.
#
# Usage: scripts/r-docs.sh [--check]
#   --check  write nothing: fail, showing the differences, unless man/ and NAMESPACE are what
#            the comments give (scripts/r-package.sh checks this before it builds)
#
# roxygen2 runs on a copy of the package's DESCRIPTION and R/ in a temporary folder (with the
# version r-package.sh fills in as a placeholder: roxygen2 does not read it), so that what it
# writes depends on the comments alone, never on the pages already there.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
for arg in "$@"; do
    case "$arg" in
        --check) check=1 ;;
        *) echo "usage: $0 [--check]" >&2; exit 2 ;;
    esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/talvane"
cp -r r/talvane/DESCRIPTION r/talvane/R "$work/talvane/"
# A default's number is written as in the code (iterations = 100000, not 1e+05).
Rscript -e "options(scipen = 10)" \
    -e "roxygen2::roxygenise('$work/talvane', load_code = roxygen2::load_source)" \
    >"$work/roxygen.log" 2>&1 || { cat "$work/roxygen.log" >&2; exit 1; }
# roxygen2 warns of a comment it cannot use (an unknown tag, a link to no page) and still writes.
if grep -q "^Warning" "$work/roxygen.log"; then
    cat "$work/roxygen.log" >&2
    echo "r-docs.sh: roxygen2 warned about the comments in r/talvane/R" >&2
    exit 1
fi

if [ "$check" -eq 1 ]; then
    status=0
    diff -ru "$work/talvane/man" r/talvane/man >&2 || status=1
    diff -u "$work/talvane/NAMESPACE" r/talvane/NAMESPACE >&2 || status=1
    exit "$status"
fi
rm -rf r/talvane/man
cp -r "$work/talvane/man" r/talvane/man
cp "$work/talvane/NAMESPACE" r/talvane/NAMESPACE
