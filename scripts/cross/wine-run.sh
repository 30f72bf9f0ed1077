#!/usr/bin/env bash
# Runs a Windows program through Wine: wine-run.sh WINE PROGRAM [ARGS...]. Standard input and
# output pass through; standard error is passed on when the program ends; the exit status is the
# program's.
#
# Now and then Wine fails to start a program at all: it prints only "wine client error:0:
# recvmsg: Connection reset by peer" (its server went away as the program connected) and the
# program never ran. Then the program is started again, at most three times in all; any other
# failure is the program's own and is passed on as it is.
set -uo pipefail
wine="$1"
shift
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
status=0
for attempt in 1 2 3; do
    status=0
    "$wine" "$@" 2>"$errors" || status=$?
    if [ "$status" -ne 0 ] && [ "$(wc -l <"$errors")" -le 1 ] &&
        grep -q '^wine client error:' "$errors" && [ "$attempt" -lt 3 ]; then
        echo "wine-run.sh: Wine did not start the program ($(cat "$errors")); attempt $((attempt + 1))" >&2
        sleep 1
        continue
    fi
    break
done
cat "$errors" >&2
exit "$status"
