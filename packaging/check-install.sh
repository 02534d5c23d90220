#!/usr/bin/env bash
# Checks the tree that an install of ovaro-parametrage lays down.
#   check-install.sh install BUILD SOURCE VERSION SCRATCH
#       DESTDIR=SCRATCH/root cmake --install BUILD --prefix /usr, then checks SCRATCH/root, and that
#       the uninstall target takes it all away again
#   check-install.sh deb BUILD SOURCE VERSION SCRATCH
#       cpack builds the .deb from BUILD into SCRATCH, dpkg -x unpacks it into SCRATCH/root, the
#       tree and the package's control fields are checked, and lintian must report no error,
#       warning or informational tag
# BUILD is a configured and built build folder, SOURCE the source tree it was configured from,
# VERSION the project's version.
# SCRATCH is emptied first. Every fault found is reported; the exit status is 1 if there was one.
set -euo pipefail

if (($# != 5)) || [[ $1 != install && $1 != deb ]]; then
  echo "usage: $0 install|deb BUILD SOURCE VERSION SCRATCH" >&2
  exit 2
fi
mode=$1
build=$(cd "$2" && pwd)
source=$(cd "$3" && pwd)
version=$4
scratch=$5
[[ -n $scratch && $scratch != / ]] || { echo "refusing scratch folder '$scratch'" >&2; exit 2; }

id=org.example.ovaro_parametrage
name=ovaro-parametrage
sizes=(16 22 24 32 48 64 128 256)

need() { # command, Debian package
  command -v "$1" >/dev/null || { echo "$1 is missing: apt-get install $2" >&2; exit 1; }
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need file file
need readelf binutils
need dpkg-parsechangelog dpkg-dev
if [[ $mode == deb ]]; then
  need cpack cmake
  need dpkg-deb dpkg
  need dpkg-shlibdeps dpkg-dev
  need lintian lintian
fi

faults=0
fault() { echo "FAULT: $*" >&2; faults=$((faults + 1)); }

rm -rf "$scratch"
mkdir -p "$scratch"
root=$scratch/root

if [[ $mode == install ]]; then
  # usr/share is there before, as on a system: the uninstall below must leave it.
  mkdir -p "$root/usr/share"
  rm -f "$build/install_created_dirs.txt"
  DESTDIR=$root cmake --install "$build" --prefix /usr
else
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/cpack"
  debs=("$scratch"/cpack/*.deb)
  if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    echo "cpack made no single .deb" >&2
    exit 1
  fi
  deb=${debs[0]}
  arch=$(dpkg --print-architecture)
  [[ $(basename "$deb") == "${name}_${version}_${arch}.deb" ]] \
    || fault "package file named $(basename "$deb"), not ${name}_${version}_${arch}.deb"
  dpkg -x "$deb" "$root"
fi

# What the tree holds, and nothing else.
doc=usr/share/doc/$name
expected=(
  "usr/bin/$name"
  "usr/share/$name/station_fm2.csv"
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$id.svg"
  "usr/share/man/man1/$name.1.gz"
  "$doc/copyright"
  "$doc/changelog.gz"
)
for size in "${sizes[@]}"; do
  expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png")
done
declare -A is_expected
for f in "${expected[@]}"; do
  is_expected[$f]=1
  if [[ -L $root/$f || ! -f $root/$f ]]; then
    fault "$f is missing or is not a regular file"
  fi
done
while IFS= read -r f; do
  [[ -n ${is_expected[$f]:-} ]] || fault "unexpected file $f"
done < <(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)

# Modes: the program 755, every other file 644, every folder 755.
while IFS= read -r line; do
  perm=${line%% *} f=${line#* }
  if [[ -d $root/$f || $f == "usr/bin/$name" ]]; then want=755; else want=644; fi
  [[ $perm == "$want" ]] || fault "$f has mode $perm, not $want"
done < <(cd "$root" && find usr -printf '%m %p\n')

# The files that are copied as they are must be the ones of the source tree.
same() { # installed, source
  if [[ -f $root/$1 ]] && ! cmp -s "$root/$1" "$2"; then
    fault "$1 differs from ${2#"$source"/}"
  fi
}
same "usr/share/$name/station_fm2.csv" "$source/data/station_fm2.csv"
same "usr/share/applications/$id.desktop" "$source/packaging/$id.desktop"
same "usr/share/metainfo/$id.metainfo.xml" "$source/packaging/$id.metainfo.xml"
same "usr/share/icons/hicolor/scalable/apps/$id.svg" "$source/packaging/icons/$name.svg"
same "$doc/copyright" "$source/packaging/copyright"
for pair in "usr/share/man/man1/$name.1.gz:packaging/$name.1" \
            "$doc/changelog.gz:packaging/changelog"; do
  gz=${pair%%:*} plain=${pair#*:}
  [[ -f $root/$gz ]] || continue
  if ! gzip -t "$root/$gz" 2>/dev/null; then
    fault "$gz is not gzip data"
  elif ! gzip -dc "$root/$gz" | cmp -s - "$source/$plain"; then
    fault "$gz does not unpack to $plain"
  fi
done

# The program: an ELF executable that looks for nothing in the build folder; the package strips it.
bin=$root/usr/bin/$name
if [[ -f $bin ]]; then
  kind=$(file -b "$bin")
  [[ $kind == ELF*executable* ]] || fault "usr/bin/$name is not an ELF executable: $kind"
  if readelf -d "$bin" | grep -E 'RPATH|RUNPATH' | grep -qF "$build"; then
    fault "usr/bin/$name keeps a run path into the build folder"
  fi
  if [[ $mode == deb && $kind != *", stripped"* ]]; then
    fault "usr/bin/$name is not stripped in the package"
  fi
fi

# Each PNG has the size its folder names.
for size in "${sizes[@]}"; do
  png=usr/share/icons/hicolor/${size}x$size/apps/$id.png
  [[ -f $root/$png ]] || continue
  kind=$(file -b "$root/$png")
  [[ $kind == "PNG image data, $size x $size,"* ]] || fault "$png is not a $size x $size PNG: $kind"
done

# The desktop entry starts the installed program and names the installed icon; the metainfo
# launches that entry. appstreamcli validate-tree checks the three together.
desktop=$root/usr/share/applications/$id.desktop
if [[ -f $desktop ]]; then
  desktop-file-validate "$desktop" || fault "desktop-file-validate rejects the installed entry"
  exec_key=$(sed -n 's/^Exec=//p' "$desktop")
  [[ -f $root/usr/bin/${exec_key%% *} ]] || fault "Exec=$exec_key is not a program in usr/bin"
  icon_key=$(sed -n 's/^Icon=//p' "$desktop")
  [[ $icon_key == "$id" ]] || fault "Icon=$icon_key, not $id"
fi
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
if [[ -f $metainfo ]]; then
  grep -qF "<id>$id</id>" "$metainfo" || fault "the metainfo's component id is not $id"
  grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fault "the metainfo does not launch $id.desktop"
  appstreamcli validate-tree --no-net "$root" || fault "appstreamcli validate-tree rejects the tree"
fi

# The version is the same everywhere it is written down.
if [[ -f $metainfo ]] && ! grep -qF "<release version=\"$version\"" "$metainfo"; then
  fault "the metainfo has no release entry for $version"
fi
if [[ -f $root/$doc/changelog.gz ]]; then
  logged=$(gzip -dc "$root/$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>&1) \
    || fault "the changelog does not parse: $logged"
  [[ $logged == "$version" ]] || fault "the latest changelog entry is $logged, not $version"
fi

if [[ $mode == deb ]]; then
  field() { dpkg-deb --field "$deb" "$1"; }
  [[ $(field Package) == "$name" ]] || fault "Package: $(field Package)"
  [[ $(field Version) == "$version" ]] || fault "Version: $(field Version)"
  [[ $(field Architecture) == "$arch" ]] || fault "Architecture: $(field Architecture)"
  [[ $(field Section) == sound ]] || fault "Section: $(field Section)"
  [[ $(field Maintainer) == "ovaro-parametrage developers <ovaro-parametrage@lists.example.org>" ]] \
    || fault "Maintainer: $(field Maintainer)"
  # shlibdeps found the Qt libraries the program links; Qt's French texts are named by hand.
  depends=$(field Depends)
  for lib in libqt6widgets6 libqt6gui6 libqt6core6 libc6 qt6-translations-l10n; do
    [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] \
      || fault "Depends lacks $lib: $depends"
  done
  [[ $(field Recommends) == qt6-wayland ]] || fault "Recommends: $(field Recommends)"
  # Everything in the package belongs to root.
  if dpkg-deb --contents "$deb" | awk '$2 != "root/root"' | grep -q .; then
    fault "entries not owned by root/root: $(dpkg-deb --contents "$deb" | awk '$2 != "root/root"')"
  fi

  lintian_args=(--display-info)
  [[ $(id -u) -ne 0 ]] || lintian_args+=(--allow-root)
  report=$(lintian "${lintian_args[@]}" "$deb" 2>&1) && status=0 || status=$?
  printf '%s\n' "$report"
  # Errors, warnings and the informational tags alike: each one is something to mend, but for
  # hardening-no-fortify-functions, which lintian gives as information because it is often
  # wrong: the program is built with -D_FORTIFY_SOURCE=2 (packaging/hardening.cmake; not in the
  # sanitizer builds), and none of its calls of memcpy, read or strlen has a destination whose
  # size the compiler knows, so none becomes a checked __*_chk call for lintian to find.
  tags=$(grep -E '^[EWI]: ' <<<"$report" | grep -vE "^I: $name: hardening-no-fortify-functions \[usr/bin/$name\]$" \
         || true)
  if [[ -n $tags ]]; then
    fault "lintian reports tags: $(tr '\n' ' ' <<<"$tags")"
  elif ((status)); then
    fault "lintian failed with status $status"
  fi
fi

# The uninstall target removes every file and the folders the install made, and no more.
if [[ $mode == install ]]; then
  DESTDIR=$root cmake --build "$build" --target uninstall >/dev/null
  left=$(cd "$root" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ')
  [[ $left == "usr usr/share " ]] || fault "the uninstall left $left(only usr/share was there before)"
fi

if ((faults)); then
  echo "$faults fault(s) in the $mode tree" >&2
  exit 1
fi
echo "the $mode tree is as expected"
