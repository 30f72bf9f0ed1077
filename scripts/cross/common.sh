# Shared by scripts/cross/TARGET.sh (sourced, not run): installing Debian packages, the staging
# include folder, GoogleTest built with the cross compiler, and the comparison of the golden
# outputs with what a cross-built talvane-cli prints.

# The source tree, whatever folder the script was started from.
CROSS_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Prints a step's title, and remembers when it started for cross_step_done.
cross_step() {
    CROSS_STEP_NAME="$1"
    CROSS_STEP_START=$(date +%s.%N)
    echo "== $1"
}

# Prints how long the step begun by cross_step took.
cross_step_done() {
    local end
    end=$(date +%s.%N)
    printf '   %s: %.1f s\n' "$CROSS_STEP_NAME" "$(echo "$end - $CROSS_STEP_START" | bc -l)"
}

# Installs the Debian packages named that are not installed yet: apt-get as root, through sudo
# otherwise. Does nothing, quickly, when every one is there.
cross_install() {
    local missing=() p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    # Another apt run on the machine holds the lock for a while: wait for it rather than fail.
    # The package lists' lock has no timeout of its own: apt-get update is tried again.
    local tries=0
    until $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
        update -qq; do
        tries=$((tries + 1))
        if [ "$tries" -ge 90 ]; then
            echo "cross_install: apt-get update failed $tries times" >&2
            return 1
        fi
        sleep 10
    done
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null
}

# Prints the path of the program $1 that the Debian package $2 installs: the first of the
# further arguments that is an executable file (where the package puts a program outside PATH),
# else $1 as found on PATH. Called after the install step, never when a script is sourced: on a
# machine without the package, nothing is there before it. Fails with a message naming the
# package when the program is still missing.
cross_find_program() {
    local name="$1" package="$2" candidate
    shift 2
    for candidate in "$@"; do
        if [ -f "$candidate" ] && [ -x "$candidate" ]; then
            echo "$candidate"
            return 0
        fi
    done
    if candidate="$(command -v "$name")"; then
        echo "$candidate"
        return 0
    fi
    echo "cross.sh: $name is not there; it comes with the Debian package $package" \
        "(apt-get install $package)" >&2
    return 1
}

# What every cross build needs on the build machine, whatever the target.
CROSS_HOST_PACKAGES=(cmake make pkg-config bc googletest libboost-math-dev libcli11-dev
                     nlohmann-json3-dev)

# Links the header-only libraries into the staging prefix $1 (never the build machine's whole
# /usr/include, which belongs to another system), with their CMake package files.
cross_stage_headers() {
    local staging="$1" name
    mkdir -p "$staging/include" "$staging/share/cmake" "$staging/lib/pkgconfig"
    for name in boost CLI nlohmann; do
        ln -sfn "/usr/include/$name" "$staging/include/$name"
    done
    for name in CLI11 nlohmann_json; do
        ln -sfn "/usr/share/cmake/$name" "$staging/share/cmake/$name"
    done
}

# Makes the staging prefix $1 of a target whose toolchain file is $2: the header-only
# libraries, and GoogleTest built from Debian's source with the cross compiler (once; again
# when that source or the toolchain file changes).
cross_stage() {
    local staging="$1" toolchain="$2"
    cross_stage_headers "$staging"

    local source=/usr/src/googletest stamp="$staging/googletest.stamp" want
    want="$(dpkg-query -W -f='${Version}' googletest) $(sha256sum "$toolchain" | cut -c1-16)"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
        return 0
    fi
    local build="$staging-build/googletest"
    rm -rf "$build"
    cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$staging" \
        -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
    cmake --build "$build" -j2 >/dev/null
    cmake --install "$build" >/dev/null
    echo "$want" >"$stamp"
}

# Configures the project in build folder $1 for the toolchain $2 and the staging prefix $3:
# the core, talvane-cli and the core's tests, without the windows and the plot drawing (no Qt
# for the cross targets), the benchmarks or the tools.
# Further arguments are passed to cmake.
cross_configure() {
    local build="$1" toolchain="$2" staging="$3"
    shift 3
    cmake -S "$CROSS_ROOT" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DTALVANE_CROSS_STAGING="$staging" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTALVANE_BUILD_GUI=OFF -DTALVANE_BUILD_PLOT=OFF -DTALVANE_BUILD_BENCH=OFF "$@" >/dev/null
}

# Runs every golden case of tests/cli/golden through the command `$@` (the target's talvane-cli
# with its runner) in a folder of its own, and compares its --json output with <name>.json byte
# for byte. With CROSS_DRAWS=1 the --draws files are compared too (their SHA-256 against
# draws.sha256), and with CROSS_HOST_CLI naming the x86-64 talvane-cli, the plain reports of
# the golden cases, the batch of docs/examples/batch.csv and the analyses of option-cases.txt
# against that program's. Prints each
# case's time; returns 1 when anything differs.
cross_compare_golden() {
    local golden="$CROSS_ROOT/tests/cli/golden" work failures=0 checked=0 close=0
    work="$(mktemp -d)"
    # The cases that read files name docs/examples' files.
    cp "$CROSS_ROOT/docs/examples/summary.csv" "$CROSS_ROOT/docs/examples/controls_named.csv" "$work/"
    local name args line start end
    while IFS= read -r line; do
        case "$line" in '#'* | '') continue ;; esac
        name="${line%% *}"
        read -r -a args <<<"${line#* }"
        start=$(date +%s.%N)
        (cd "$work" && "$@" "${args[@]}" --json >"$name.json")
        end=$(date +%s.%N)
        checked=$((checked + 1))
        if cmp -s "$work/$name.json" "$golden/$name.json"; then
            printf '   same   %-34s %6.2f s\n' "$name.json" "$(echo "$end - $start" | bc -l)"
        elif cross_json_close "$golden/$name.json" "$work/$name.json" 1e-13; then
            # Boost.Math's double values (the further tests, the profile) in their last bits.
            printf '   close  %-34s %6.2f s\n' "$name.json" "$(echo "$end - $start" | bc -l)"
            close=$((close + 1))
        else
            printf '   DIFFER %-34s\n' "$name.json"
            diff "$golden/$name.json" "$work/$name.json" | head -10 || true
            failures=$((failures + 1))
        fi
        if [ "${CROSS_DRAWS:-0}" = 1 ]; then
            (cd "$work" && "$@" "${args[@]}" --draws "$name.draws" >/dev/null)
            checked=$((checked + 1))
            local want got
            want="$(awk -v n="$name" '$2 == n { print $1 }' "$golden/draws.sha256")"
            got="$(sha256sum "$work/$name.draws" | cut -d' ' -f1)"
            if [ -n "$want" ] && [ "$want" = "$got" ]; then
                printf '   same   %-34s (SHA-256)\n' "$name.draws"
            else
                printf '   DIFFER %-34s (SHA-256 %s, expected %s)\n' "$name.draws" "$got" "$want"
                failures=$((failures + 1))
            fi
        fi
        if [ -n "${CROSS_HOST_CLI:-}" ]; then
            (cd "$work" && "$@" "${args[@]}" >"$name.txt")
            (cd "$work" && "$CROSS_HOST_CLI" "${args[@]}" >"$name.host.txt")
            cross_compare_with_host "$work/$name.host.txt" "$work/$name.txt" "$name.txt"
        fi
    done <"$golden/cases.txt"
    if [ -n "${CROSS_HOST_CLI:-}" ]; then
        # The README's batch, then with the further tests (Boost.Math's double values: the
        # CSV shows them rounded, and they must still agree).
        local shared=(--mean-x 100 --sd-x 15 --mean-y 50 --sd-y 10 --correlation 0.6 --n 30)
        local kind
        cp "$CROSS_ROOT/docs/examples/batch.csv" "$work/"
        for kind in plain further; do
            local batch=(batch batch.csv --keep group "${shared[@]}" --jobs 2)
            [ "$kind" = further ] && batch+=(--deficits --frequentist --dissociation)
            (cd "$work" && "$@" "${batch[@]}" >"batch-$kind.csv")
            (cd "$work" && "$CROSS_HOST_CLI" "${batch[@]}" >"batch-$kind.host.csv")
            cross_compare_with_host "$work/batch-$kind.host.csv" "$work/batch-$kind.csv" \
                "batch.csv, $kind" "$([ "$kind" = further ] && echo cross_csv_close)"
        done
        # The batch of docs/examples/batch_covariates.csv, each row conditioned on its covariates.
        cp "$CROSS_ROOT/docs/examples/batch_covariates.csv" "$work/"
        local covariates=(batch batch_covariates.csv --controls controls_named.csv --x memory
            --y speed --deficits --dissociation --jobs 2)
        (cd "$work" && "$@" "${covariates[@]}" >"batch-covariates.csv")
        (cd "$work" && "$CROSS_HOST_CLI" "${covariates[@]}" >"batch-covariates.host.csv")
        cross_compare_with_host "$work/batch-covariates.host.csv" "$work/batch-covariates.csv" \
            "batch_covariates.csv" cross_csv_close
    fi
    if [ -n "${CROSS_HOST_CLI:-}" ]; then
        # The options the golden cases leave out, each as a report and as JSON.
        cp "$CROSS_ROOT/docs/examples/controls.csv" "$work/"
        while IFS= read -r line; do
            case "$line" in '#'* | '') continue ;; esac
            name="${line%% *}"
            read -r -a args <<<"${line#* }"
            (cd "$work" && "$@" "${args[@]}" >"$name.txt" && "$@" "${args[@]}" --json >"$name.json")
            (cd "$work" && "$CROSS_HOST_CLI" "${args[@]}" >"$name.host.txt" &&
                "$CROSS_HOST_CLI" "${args[@]}" --json >"$name.host.json")
            cross_compare_with_host "$work/$name.host.txt" "$work/$name.txt" "$name.txt"
            cross_compare_with_host "$work/$name.host.json" "$work/$name.json" "$name.json" \
                cross_json_close
        done <"$CROSS_ROOT/scripts/cross/option-cases.txt"
    fi
    rm -rf "$work"
    echo "   golden outputs: $((checked - failures - close)) of $checked the same," \
        "$close within a relative 1e-13, $failures different"
    [ "$failures" -eq 0 ]
}

# Compares the target's output file $2 with the x86-64 talvane-cli's $1, named $3 in the
# messages; a fourth argument names the comparison (cross_csv_close, cross_json_close) under
# which files that differ may still be close, to a relative 1e-13. Counts into the caller's
# checked, close and failures.
cross_compare_with_host() {
    local host="$1" target="$2" label="$3" closeness="${4:-}"
    checked=$((checked + 1))
    if cmp -s "$host" "$target"; then
        printf '   same   %-34s (the x86-64 output)\n' "$label"
    elif [ -n "$closeness" ] && "$closeness" "$host" "$target" 1e-13; then
        printf '   close  %-34s (the x86-64 output)\n' "$label"
        close=$((close + 1))
    else
        printf '   DIFFER %-34s (the x86-64 output)\n' "$label"
        diff "$host" "$target" | head -10 || true
        failures=$((failures + 1))
    fi
}

# Compares two CSV files cell by cell: true when every cell is the same text, or both are numbers
# within the relative tolerance $3 of each other. Prints the columns whose cells differ, with the
# largest relative difference in each. (Boost.Math computes the frequentist tests in double,
# and its last bits may differ from one target to another.)
cross_csv_close() {
    awk -F, -v tolerance="$3" '
        function abs(x) { return x < 0 ? -x : x }
        NR == FNR { line[FNR] = $0; next }
        {
            n = split(line[FNR], a, ","); m = split($0, b, ",")
            if (FNR == 1) { for (i = 1; i <= m; i++) name[i] = b[i] }
            if (n != m) { bad = 1; print "   row " FNR ": " n " cells against " m; next }
            for (i = 1; i <= n; i++) {
                if (a[i] == b[i]) continue
                if (a[i] !~ /^-?[0-9.]+(e[-+]?[0-9]+)?$/ || b[i] !~ /^-?[0-9.]+(e[-+]?[0-9]+)?$/) {
                    bad = 1; print "   row " FNR ", " name[i] ": " a[i] " against " b[i]; continue
                }
                scale = abs(a[i]) > abs(b[i]) ? abs(a[i]) : abs(b[i])
                relative = abs(a[i] - b[i]) / scale
                if (relative > tolerance) bad = 1
                if (!(i in largest) || relative > largest[i]) largest[i] = relative
                cells++
            }
        }
        END {
            for (i in largest) printf "   %s: largest relative difference %.2g\n", name[i], largest[i]
            printf "   %d cells differ, %s within a relative %s\n", cells, bad ? "NOT all" : "all", tolerance
            exit bad
        }' "$1" "$2"
}

# Compares two JSON texts number by number: true when they are the same apart from numbers within
# the relative tolerance $3 of each other (the JSON writes Boost.Math's double values with all
# their digits, and the further tests' p values also as extended texts). Numbers are compared
# as texts first: awk's == would call two extended texts equal that differ past a double's
# digits, and leave them out of the count. Prints how many numbers differ and the largest
# relative difference.
cross_json_close() {
    local number='-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?'
    paste -d '\n' <(grep -oE -- "$number|[^-0-9]+|-" "$1") <(grep -oE -- "$number|[^-0-9]+|-" "$2") |
        awk -v tolerance="$3" -v number="^$number\$" '
        function abs(x) { return x < 0 ? -x : x }
        NR % 2 == 1 { a = $0; next }
        {
            b = $0
            if ((a "") == (b "")) next
            if (a !~ number || b !~ number) {
                if (++shown <= 5) print "   " a " against " b
                bad = 1; next
            }
            scale = abs(a) > abs(b) ? abs(a) : abs(b)
            relative = abs(a - b) / scale
            if (relative > tolerance) bad = 1
            if (relative > largest) largest = relative
            numbers++
        }
        END {
            if (NR % 2 == 1) { bad = 1; print "   the texts have a different number of tokens" }
            printf "   %d numbers differ (largest relative difference %.2g), %s within a relative %s\n",
                   numbers, largest, bad ? "NOT all" : "all", tolerance
            exit bad
        }'
}

# Runs the command `$@` (the example analysis) $CROSS_RUNS times (default 5) and prints each
# run's wall time, the fastest and the median.
cross_time_example() {
    local runs="${CROSS_RUNS:-5}" i start end times=()
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s.%N)
        "$@" --mean-x 100 --sd-x 15 --mean-y 50 --sd-y 10 --correlation 0.6 --n 30 \
            --case-x 95 --case-y 40 >/dev/null
        end=$(date +%s.%N)
        times+=("$(echo "$end - $start" | bc -l)")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '
        { t[NR] = $1; list = list sprintf(" %.3f", $1) }
        END { printf "   example analysis, %d runs (s):%s; fastest %.3f, median %.3f\n",
                     NR, list, t[1], (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}

# The steps of scripts/cross.sh TARGET [--check | --install | --run ARGS...], for a target
# script that
# sets: build (the build folder), toolchain (its file), cli (the target's talvane-cli),
# packages (the Debian packages it needs, an array); defines cross_find_runner, which sets
# runner (the emulator command, an array) from the installed programs' paths and fails with a
# message naming the package when one is missing; may set runner_name (the emulator's name in
# messages, when not the runner's first word); and may define cross_prepare_runner (called
# before anything runs through the runner) and cross_extra_cmake_args (prints further -D
# arguments, one per line; called after the install step, so it may name installed programs).
cross_main() {
    local target="$1"
    shift
    local mode=full
    case "${1:-}" in
        --run)
            shift
            if [ ! -x "$cli" ]; then
                echo "cross.sh: $cli is not built; scripts/cross.sh $target --check builds it" >&2
                exit 2
            fi
            cross_find_runner || exit 1
            if declare -F cross_prepare_runner >/dev/null; then cross_prepare_runner >&2; fi
            exec "${runner[@]}" "$cli" "$@"
            ;;
        --check) mode=check ;;
        --install) mode=install ;;
        "") ;;
        *)
            echo "usage: scripts/cross.sh $target [--check | --install | --run ARGS...]" >&2
            exit 2
            ;;
    esac

    local started staging="$build/staging" status=0 extra=()
    started=$(date +%s.%N)

    cross_step "install ($target)"
    cross_install "${CROSS_HOST_PACKAGES[@]}" "${packages[@]}"
    cross_find_runner || exit 1
    if [ "$mode" = install ]; then
        cross_step_done
        return 0
    fi
    if declare -F cross_extra_cmake_args >/dev/null; then
        mapfile -t extra < <(cross_extra_cmake_args)
    fi
    cross_step_done

    if declare -F cross_prepare_runner >/dev/null; then
        cross_step "prepare the runner"
        cross_prepare_runner
        cross_step_done
    fi

    if [ "$mode" = check ]; then
        # The quick check needs no GoogleTest: a build folder made here has no tests; one made
        # by a full run keeps them.
        cross_step "configure"
        mkdir -p "$staging"
        cross_stage_headers "$staging"
        if [ -f "$build/CMakeCache.txt" ]; then
            cmake "$build" "${extra[@]}" >/dev/null
        else
            cross_configure "$build" "$toolchain" "$staging" -DTALVANE_BUILD_TESTS=OFF "${extra[@]}"
        fi
        cross_step_done
        cross_step "build talvane-cli"
        cmake --build "$build" --target talvane-cli -j2 >"$build/build.log" 2>&1 ||
            { tail -40 "$build/build.log"; exit 1; }
        cross_step_done
        cross_step "golden JSON outputs, and reports against the x86-64 build's"
        cross_host_cli
        CROSS_HOST_CLI="$CROSS_HOST_CLI" cross_compare_golden "${runner[@]}" "$cli" || status=1
        cross_step_done
    else
        cross_step "stage the libraries (GoogleTest built for the target once)"
        cross_stage "$staging" "$toolchain"
        cross_step_done
        cross_step "configure"
        cross_configure "$build" "$toolchain" "$staging" -DTALVANE_BUILD_TESTS=ON "${extra[@]}"
        cross_step_done
        cross_step "build the core, talvane-cli and the test programs"
        # A program that fails to build is reported, and the others still built and run.
        if ! cmake --build "$build" -j2 -- -k >"$build/build.log" 2>&1; then
            status=1
            echo "   BUILD FAILED for: $(cross_unbuilt_programs "$build/build.log")"
            echo "   (log: $build/build.log; the first errors:)"
            grep -E 'error:' "$build/build.log" | sort -u | head -12 | sed 's/^/   /'
        fi
        cross_step_done
        cross_step "tests (ctest, through ${runner_name:-${runner[0]##*/}})"
        ctest --test-dir "$build" -j2 --output-on-failure --timeout 600 \
            >"$build/ctest.log" 2>&1 || status=1
        cross_ctest_summary "$build/ctest.log"
        cross_step_done
        cross_step "golden outputs: JSON, draws and, against the x86-64 build's, reports"
        cross_host_cli
        CROSS_DRAWS=1 CROSS_HOST_CLI="$CROSS_HOST_CLI" cross_compare_golden "${runner[@]}" "$cli" ||
            status=1
        cross_step_done
        cross_step "the example analysis's time"
        cross_time_example "${runner[@]}" "$cli"
        cross_step_done
    fi
    printf '== %s %s: %s in %.0f s\n' "$target" "$mode" "$([ $status -eq 0 ] && echo passed || echo FAILED)" \
        "$(echo "$(date +%s.%N) - $started" | bc -l)"
    return $status
}

# Sets CROSS_HOST_CLI to the x86-64 build's talvane-cli (build/bin/talvane-cli, made by
# scripts/test.sh) when it is there, to compare the target's outputs with; empty otherwise.
cross_host_cli() {
    CROSS_HOST_CLI="$CROSS_ROOT/build/bin/talvane-cli"
    if [ ! -x "$CROSS_HOST_CLI" ]; then
        echo "   (no x86-64 build/bin/talvane-cli: only the golden JSON outputs are compared)"
        CROSS_HOST_CLI=""
    fi
}

# The counts of a ctest log: passed, skipped, failed (a program that was not built counts as
# failed), and the names of the tests that did not pass.
cross_ctest_summary() {
    local log="$1"
    awk '
        /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
            name = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
            if ($0 ~ / Passed +[0-9.]+ sec$/) passed++
            else if ($0 ~ /Skipped +[0-9.]+ sec$/) { skipped++; skippedNames = skippedNames "   skipped " name "\n" }
            else { failed++; failedNames = failedNames "   FAILED  " name "\n" }
        }
        END {
            printf "   passed %d, skipped %d, failed %d\n", passed, skipped, failed
            printf "%s%s", skippedNames, failedNames
        }' "$log"
    echo "   (log: $log)"
}

# The test programs whose build failed, from a build log of make -k.
cross_unbuilt_programs() {
    grep -E '^gmake\[[0-9]+\]: \*\*\* \[' "$1" | grep -oE '(tests|src)/[a-z_/]*/CMakeFiles/[a-z_-]+\.dir' |
        sed -E 's|.*/CMakeFiles/(.*)\.dir|\1|' | sort -u | tr '\n' ' '
}
