#!/usr/bin/env bash
# Every logarithm and exponential of the programs is the program's own, correctly rounded from
# IEEE basic operations, so that results are the same bits on every x86-64 CPU. This checks
# the built programs: no import of the C library's long double transcendental functions, and
# none of the x87 transcendental instructions, whose last bit differs between CPU vendors.
# Usage: no_transcendentals_test.sh PROGRAM...
set -euo pipefail

forbidden_imports=(logl expl powl log1pl expm1l log2l log10l exp2l lgammal tgammal erfl erfcl
                   sinl cosl tanl atanl atan2l)
forbidden_instructions=(fyl2x fyl2xp1 f2xm1 fsin fcos fsincos fptan fpatan)

status=0
for program in "$@"; do
    imports=$(nm -D --undefined-only "$program" | awk '{print $2}' | sed 's/@.*//')
    for name in "${forbidden_imports[@]}"; do
        if grep -qx "$name" <<<"$imports"; then
            echo "$program imports $name"
            status=1
        fi
    done
    mnemonics=$(objdump -d --no-show-raw-insn "$program" | awk -F'\t' 'NF >= 2 {split($2, w, " "); print w[1]}' | sort -u)
    for instruction in "${forbidden_instructions[@]}"; do
        if grep -qx "$instruction" <<<"$mnemonics"; then
            echo "$program uses the x87 instruction $instruction"
            status=1
        fi
    done
    [ "$status" -eq 0 ] && echo "$program: no transcendental import or instruction"
done
exit "$status"
