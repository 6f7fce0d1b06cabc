#!/usr/bin/env bash
# Installs the Debian packages that the builds and tests need, when they are missing.
#   scripts/install-deps.sh          everything (both builds, tests, fuzzing, benchmarks)
#   scripts/install-deps.sh native   only what the native build and the demo need
set -euo pipefail

native=(g++ cmake ninja-build pkg-config libpng-dev libdeflate-dev libtiff-dev libjpeg62-turbo-dev libnifti2-dev libteem-dev
        nlohmann-json3-dev libcpp-httplib-dev)
full=("${native[@]}"
  chromium
  clang-14
  clang-format-14
  dpkg-dev
  fonts-wine
  g++-aarch64-linux-gnu
  g++-mingw-w64-i686
  imagemagick
  libbenchmark-dev
  libclang-rt-14-dev
  libfftw3-dev
  libgtest-dev
  libtiff-tools
  nodejs
  parallel
  python3-nibabel
  python3-numpy
  python3-pil
  python3-scipy
  python3-skimage
  qemu-user
  teem-apps
  wine
  wine32:i386
  xauth
  xvfb
)

if [ "${1:-full}" = native ]; then wanted=("${native[@]}"); else wanted=("${full[@]}"); fi

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser tests' npm packages, at the versions the lock file pins.
if [ "${1:-full}" != native ]; then
  browser_tests="$(dirname "$0")/../tests/browser"
  if ! cmp -s "$browser_tests/package-lock.json" "$browser_tests/node_modules/.installed-lock.json"; then
    (cd "$browser_tests" && npm ci --no-audit --no-fund &&
      cp package-lock.json node_modules/.installed-lock.json)
  fi
fi
