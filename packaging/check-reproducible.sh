#!/usr/bin/env bash
# Checks that the packages rebuild to the same bytes from the same sources.
#   check-reproducible.sh BUILD SOURCE SCRATCH
# First cpack packs BUILD, a configured and built build folder, as it is. Then the same sources
# are configured and built again into SCRATCH/build, lean (the program and what the packages
# hold, no tests), under another clock (faketime, a year on), umask, locale and time zone, and
# packed. Every package (the .deb; the installer and the zip for Windows) and SHA256SUMS must
# be the same bytes; on a difference diffoscope's summary is printed and the status is 1.
# SCRATCH is emptied first.
set -euo pipefail

if (($# != 3)); then
  echo "usage: $0 BUILD SOURCE SCRATCH" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$3
[[ -n $scratch && $scratch != / ]] || { echo "refusing scratch folder '$scratch'" >&2; exit 2; }
for tool in cpack faketime diffoscope; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup --tests installs it)" >&2; exit 1; }
done
# The second build compiles every file itself: an object taken from a
# compiler cache (tools/test's ccache) would hide a compiler output that is
# not the same twice.
unset CMAKE_CXX_COMPILER_LAUNCHER
export CCACHE_DISABLE=1

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
configure=(-G "$(cache CMAKE_GENERATOR)" -DCMAKE_BUILD_TYPE="$(cache CMAKE_BUILD_TYPE)" -DOVARO_BUILD_TESTS=OFF)
toolchain=$(cache CMAKE_TOOLCHAIN_FILE)
[[ -z $toolchain ]] || configure+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
harden=$(cache OVARO_HARDEN)
[[ -z $harden ]] || configure+=(-DOVARO_HARDEN="$harden")

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)

echo "== packing $build as it is"
(umask 022; LC_ALL=C.UTF-8 TZ=UTC cpack --config "$build/CPackConfig.cmake" -B "$scratch/first") \
  >"$scratch/first.log" 2>&1 || { cat "$scratch/first.log"; exit 1; }

echo "== building and packing again in $scratch/build, a year later, umask 077, LC_ALL=C"
started=$SECONDS
(
  umask 077
  unset LANG LANGUAGE
  # NO_FAKE_STAT: the files keep the times they were given, as on a machine whose clock is a
  # year on (libfaketime would otherwise shift them too, and makensis would store them so).
  # shellcheck disable=SC2016  # the inner shell expands its own arguments
  LC_ALL=C TZ=Pacific/Kiritimati NO_FAKE_STAT=1 faketime -f '+400d' bash -c '
    set -e
    date
    cmake -S "$1" -B "$2/build" "${@:4}"
    cmake --build "$2/build" -j "$3"
    cd "$2/build" && cpack -B "$2/second"' rebuild "$source" "$scratch" "${OVARO_JOBS:-$(nproc)}" "${configure[@]}"
) >"$scratch/second.log" 2>&1 || { tail -n 60 "$scratch/second.log"; exit 1; }
echo "   $((SECONDS - started)) s"

shopt -s nullglob
first=("$scratch"/first/SHA256SUMS "$scratch"/first/*.deb "$scratch"/first/*.exe "$scratch"/first/*.zip)
if ((${#first[@]} < 2)); then
  echo "FAULT: the first packing made no packages or no SHA256SUMS" >&2
  exit 1
fi
cat "$scratch/first/SHA256SUMS"
(cd "$scratch/first" && sha256sum --quiet -c SHA256SUMS) || { echo "FAULT: SHA256SUMS does not match" >&2; exit 1; }

faults=0
for a in "${first[@]}"; do
  name=$(basename "$a") b=$scratch/second/$(basename "$a")
  if [[ ! -f $b ]]; then
    echo "FAULT: the second packing made no $name" >&2
    faults=$((faults + 1))
  elif ! cmp -s "$a" "$b"; then
    echo "FAULT: $name differs between the two builds; diffoscope says:" >&2
    diffoscope --no-progress --text - "$a" "$b" 2>&1 | head -n 150 >&2 || true
    faults=$((faults + 1))
  else
    echo "same bytes: $name ($(stat -c %s "$a") bytes)"
  fi
done
if ((faults)); then
  echo "$faults package file(s) differ" >&2
  exit 1
fi
echo "the packages rebuild to the same bytes"
