#!/usr/bin/env bash
# Checks the Debian packages the debs target made in the build tree BUILD
# (the arm64-package preset's, for arm64): control fields, contents,
# lintian with no error or warning, the program's hardening, the packaged
# program run from an extracted tree, and a program built against the
# extracted library. Packages for another architecture than the host's
# run under qemu-user and are built against with the target's cross
# compiler. The packages for this machine are the debian/ build's
# (tests/debian_build.sh, tests/debian_test.sh); given that build's
# libwendle-dev, the files the two libwendle-dev packages put in the same
# folders must be the same, as Multi-Arch: same requires of packages that
# are installed side by side.
# Usage: package_test.sh BUILD [OTHER-LIBWENDLE-DEV-DEB]
set -euo pipefail
build=$1 other_development=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }
for tool in lintian hardening-check dpkg-deb pkg-config; do
  command -v "$tool" > /dev/null || fail "$tool is needed (Debian packages lintian, devscripts, dpkg-dev, pkg-config)"
done
source=$(cd "$(dirname "$0")/.." && pwd)

program=$(ls "$build"/wendle_*_*.deb)
development=$(ls "$build"/libwendle-dev_*_*.deb)
for deb in "$program" "$development"; do
  echo "== $(basename "$deb")"
  dpkg-deb --field "$deb" Package Version Multi-Arch Depends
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
  compiler=$multiarch-g++ run=("qemu-$(dpkg-architecture -a "$architecture" -qDEB_HOST_GNU_CPU 2> /dev/null)" -L "/usr/$multiarch")
  for tool in "$compiler" "${run[0]}"; do
    command -v "$tool" > /dev/null || fail "$tool is needed for packages for $architecture"
  done
fi

# Every package: its name and the version debian/changelog gives, the
# Multi-Arch field, dependencies on packages as a machine of the
# architecture names them, and its licence and changelogs where Debian
# looks for them.
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)
for entry in "wendle:$program:foreign" "libwendle-dev:$development:same"; do
  IFS=: read -r name deb multi_arch <<< "$entry"
  [[ $(dpkg-deb --field "$deb" Package) == "$name" ]] || fail "$(basename "$deb") is not called $name"
  [[ $(dpkg-deb --field "$deb" Version) == "$version" ]] || fail "$name is not version $version"
  [[ $(dpkg-deb --field "$deb" Multi-Arch) == "$multi_arch" ]] || fail "$name is not Multi-Arch: $multi_arch"
  if dpkg-deb --field "$deb" Depends | grep -E ':|-cross'; then
    fail "$name depends on packages named for the build machine, above"
  fi
  contents=$(dpkg-deb --contents "$deb")
  for file in copyright changelog.gz changelog.Debian.gz; do
    grep -q " \./usr/share/doc/$name/$file\$" <<< "$contents" || fail "$name has no /usr/share/doc/$name/$file"
  done
done
[[ -n $(dpkg-deb --field "$program" Depends) ]] || fail "wendle names no libraries it needs"
contents=$(dpkg-deb --contents "$program")
for file in usr/bin/wendle usr/share/man/man1/wendle.1.gz; do
  grep -q " \./$file\$" <<< "$contents" || fail "wendle has no /$file"
done
contents=$(dpkg-deb --contents "$development")
for file in include/wendle/wendle.hpp include/wendle/version.hpp "lib/$multiarch/libwendle.a" \
            "lib/$multiarch/pkgconfig/wendle.pc" "lib/$multiarch/cmake/wendle/wendle-config.cmake"; do
  grep -q " \./usr/$file\$" <<< "$contents" || fail "libwendle-dev has no /usr/$file"
done

# lintian: no error or warning.
lintian_output=$(lintian --display-info --fail-on error,warning "$program" "$development" 2> /dev/null) ||
  fail "lintian reports:"$'\n'"$lintian_output"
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
# another architecture), the compiler's own default standard, and what the
# packaged pkg-config file says, its prefix moved to the extracted tree.
dpkg-deb --extract "$development" "$work/development"
# shellcheck disable=SC2046: pkg-config's output is words
"$compiler" "$source/tests/consumer/main.cpp" -o "$work/consumer" \
  $(PKG_CONFIG_PATH="$work/development/usr/lib/$multiarch/pkgconfig" \
    pkg-config --define-variable=prefix="$work/development/usr" --cflags --libs wendle)
cmp -s <("${run[@]}" "$work/consumer") "$source/tests/consumer/expected.txt" ||
  fail "a program built against the packaged library gave the wrong output"
echo "package_test: a program builds with plain $compiler against the packaged library and runs"

if [[ -n $other_development ]]; then
  dpkg-deb --extract "$other_development" "$work/other-development"
  shared=$(cd "$work/development" && find usr/include usr/share -type f | sort)
  [[ $shared == "$(cd "$work/other-development" && find usr/include usr/share -type f | sort)" ]] ||
    fail "the two libwendle-dev packages hold different files in their shared folders"
  while read -r file; do
    cmp -s "$work/development/$file" "$work/other-development/$file" ||
      fail "/$file differs between the two libwendle-dev packages"
  done <<< "$shared"
  echo "package_test: libwendle-dev for $architecture and $(basename "$other_development") share their shared files"
fi
