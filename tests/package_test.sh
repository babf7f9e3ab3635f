#!/usr/bin/env bash
# Makes the Debian packages in the package build tree BUILD (the package
# preset, or arm64-package for arm64) and checks them: control fields, contents, lintian with nothing
# to report, the program's hardening, the packaged program run from an
# extracted tree, and a program built against the extracted library. With
# --install, also installs both packages with dpkg, runs /usr/bin/wendle
# and removes them again. Packages for another architecture than the
# host's run under qemu-user and are built against with the target's
# cross compiler; they cannot be installed here.
# Usage: package_test.sh BUILD [--install]
set -euo pipefail
build=$1 install=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }
for tool in lintian hardening-check dpkg-deb pkg-config; do
  command -v "$tool" > /dev/null || fail "$tool is needed (Debian packages lintian, devscripts, dpkg-dev, pkg-config)"
done

(cd "$build" && rm -f ./*.deb && cpack -G DEB > /dev/null)
program=$(ls "$build"/wendle_*_*.deb)
development=$(ls "$build"/libwendle-dev_*_*.deb)
for deb in "$program" "$development"; do
  echo "== $(basename "$deb")"
  dpkg-deb --field "$deb" Package Version Maintainer Depends
  dpkg-deb --contents "$deb" | awk '$6 !~ /\/$/ { print "   " $6 }'
done

# The packages' architecture, and how to build and run programs for it.
architecture=$(dpkg-deb --field "$program" Architecture)
[[ $(dpkg-deb --field "$development" Architecture) == "$architecture" ]] ||
  fail "the two packages are for different architectures"
multiarch=$(dpkg-architecture -a "$architecture" -qDEB_HOST_MULTIARCH 2> /dev/null)
if [[ $architecture == "$(dpkg --print-architecture)" ]]; then
  compiler=g++ run=()
else
  [[ $install != --install ]] || fail "packages for $architecture cannot be installed on this machine"
  compiler=$multiarch-g++ run=("qemu-$(dpkg-architecture -a "$architecture" -qDEB_HOST_GNU_CPU 2> /dev/null)" -L "/usr/$multiarch")
  for tool in "$compiler" "${run[0]}"; do
    command -v "$tool" > /dev/null || fail "$tool is needed for packages for $architecture"
  done
fi

# Every package: its name, a maintainer, a description, and its licence
# and changelog where Debian looks for them.
for entry in "wendle:$program" "libwendle-dev:$development"; do
  name=${entry%%:*} deb=${entry#*:}
  [[ $(dpkg-deb --field "$deb" Package) == "$name" ]] || fail "$(basename "$deb") is not called $name"
  [[ -n $(dpkg-deb --field "$deb" Maintainer) ]] || fail "$name has no maintainer"
  [[ -n $(dpkg-deb --field "$deb" Description) ]] || fail "$name has no description"
  contents=$(dpkg-deb --contents "$deb")
  for file in "usr/share/doc/$name/copyright" "usr/share/doc/$name/changelog.gz"; do
    grep -q " \./$file\$" <<< "$contents" || fail "$name has no /$file"
  done
done
contents=$(dpkg-deb --contents "$program")
for file in usr/bin/wendle usr/share/man/man1/wendle.1.gz; do
  grep -q " \./$file\$" <<< "$contents" || fail "wendle has no /$file"
done
contents=$(dpkg-deb --contents "$development")
for file in include/wendle/wendle.hpp include/wendle/version.hpp "lib/$multiarch/libwendle.a" \
            "lib/$multiarch/pkgconfig/wendle.pc" "lib/$multiarch/cmake/wendle/wendle-config.cmake"; do
  grep -q " \./usr/$file\$" <<< "$contents" || fail "libwendle-dev has no /usr/$file"
done

# lintian: no error, warning or information about hardening. A program
# whose copies all go to places of a size known only at run time has
# nothing the fortified functions could check, so that one may remain.
lintian_output=$(lintian --display-info --fail-on error,warning "$program" "$development" 2> /dev/null) ||
  fail "lintian reports:"$'\n'"$lintian_output"
if grep -v 'hardening-no-fortify-functions' <<< "$lintian_output" | grep -q 'hardening-'; then
  fail "lintian reports missing hardening:"$'\n'"$lintian_output"
fi
echo "package_test: lintian reports no error or warning${lintian_output:+; information:}"
[[ -z $lintian_output ]] || sed 's/^/   /' <<< "$lintian_output"

dpkg-deb --extract "$program" "$work/program"
hardening-check --nofortify --nocfprotection "$work/program/usr/bin/wendle" ||
  fail "the packaged program lacks hardening"
[[ $(echo 'Hello there, this is my house' | "${run[@]}" "$work/program/usr/bin/wendle" 2>/dev/null) == "'ello fere, vis is me 'ahse" ]] ||
  fail "the packaged program gave the wrong output"
zcat "$work/program/usr/share/man/man1/wendle.1.gz" | grep -q '^\.TH WENDLE 1' || fail "the manual page does not read back"
echo "package_test: the packaged program runs from an extracted tree"

# The packaged library as a programmer gets it: plain g++ (the target's, for
# another architecture), the compiler's
# own default standard, and what the packaged pkg-config file says. The
# file finds the tree from where it is, so the extracted tree serves.
dpkg-deb --extract "$development" "$work/development"
source=$(cd "$(dirname "$0")" && pwd)
# shellcheck disable=SC2046: pkg-config's output is words
"$compiler" "$source/consumer/main.cpp" -o "$work/consumer" \
  $(PKG_CONFIG_PATH="$work/development/usr/lib/$multiarch/pkgconfig" pkg-config --cflags --libs wendle)
cmp -s <("${run[@]}" "$work/consumer") "$source/consumer/expected.txt" || fail "a program built against the packaged library gave the wrong output"
echo "package_test: a program builds with plain $compiler against the packaged library and runs"

if [[ $install == --install ]]; then
  for name in wendle libwendle-dev; do
    if dpkg -s "$name" > /dev/null 2>&1; then
      fail "$name is already installed; this test would remove it"
    fi
  done
  trap 'dpkg --remove wendle libwendle-dev > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
  dpkg --install "$program" "$development" > /dev/null
  [[ $(echo 'with the lady' | /usr/bin/wendle 2>/dev/null) == "wiv ve lidy" ]] || fail "the installed program gave the wrong output"
  [[ $(man -w wendle 2> /dev/null) == /usr/share/man/man1/wendle.1.gz ]] || fail "man does not find the installed manual page"
  [[ $(pkg-config --modversion wendle) == "$(dpkg-deb --field "$development" Version)" ]] ||
    fail "pkg-config does not find the installed library"
  dpkg --remove wendle libwendle-dev > /dev/null
  echo "package_test: installed with dpkg, ran /usr/bin/wendle, found the library by pkg-config, removed"
fi
