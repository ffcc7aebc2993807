#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need;
# with --bench also the peers that only the benchmarks compare against.
# Idempotent: only missing packages are installed, and the package lists are
# refreshed at most once per run. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config git
  libboost-dev libboost-program-options-dev libboost-iostreams-dev
  libxerces-c-dev
  libhdf5-dev hdf5-tools
  zlib1g-dev
  libmuparser-dev
  libnanoflann-dev
  nlohmann-json3-dev
  libopenblas-dev liblapack-dev libopenblas-openmp-dev
  libarpack2-dev
  libmetis-dev
  libsuitesparse-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-numpy python3-scipy python3-h5py python3-sympy python3-numexpr
  gmsh python3-gmsh python3-meshio
  python3-basix libbasix-dev
  python3-shapely
  python3-hdf5storage python3-vtk9
)
# Benchmark peers only (large; the tests never need them).
BENCH_PACKAGES=(
  python3-petsc4py
)
if [ "${1:-}" = "--bench" ]; then
  PACKAGES+=("${BENCH_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
