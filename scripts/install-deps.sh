#!/usr/bin/env bash
# Installs the Debian packages Talvane needs to build, test and run.
# Idempotent: prints nothing and installs nothing when everything is already there.
set -euo pipefail

packages=(
    g++ cmake make pkg-config ccache
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libmpfr-dev libgmp-dev libcli11-dev nlohmann-json3-dev libboost-math-dev
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev
    fonts-liberation
    poppler-utils
    xvfb xauth
    desktop-file-utils dpkg-dev file
    parallel
    python3
    clang libclang-rt-dev
    r-base-dev r-cran-rcpp r-cran-testthat r-cran-knitr r-cran-roxygen2 r-cran-rmarkdown pandoc
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
