#!/usr/bin/env bash
# Makes the Debian packages in the release build tree BUILD, lists them,
# checks their control fields, and runs the packaged program from an
# extracted tree; with --install, also installs the package with dpkg, runs
# /usr/bin/wendle and removes it again.
# Usage: package_test.sh BUILD [--install]
set -euo pipefail
build=$1 install=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && rm -f ./*.deb && cpack -G DEB > /dev/null)
package=$(ls "$build"/wendle_*_*.deb)
for deb in "$build"/*.deb; do
  echo "== $(basename "$deb")"
  dpkg-deb --field "$deb" Package Version Maintainer Depends
  dpkg-deb --contents "$deb" | awk '$6 !~ /\/$/ { print "   " $6 }'
done

fail() { echo "package_test: $*" >&2; exit 1; }
[[ $(dpkg-deb --field "$package" Package) == wendle ]] || fail "the package is not called wendle"
[[ -n $(dpkg-deb --field "$package" Maintainer) ]] || fail "no maintainer"
[[ -n $(dpkg-deb --field "$package" Description) ]] || fail "no description"
contents=$(dpkg-deb --contents "$package")
grep -q ' ./usr/bin/wendle$' <<< "$contents" || fail "no /usr/bin/wendle"
grep -q ' ./usr/share/man/man1/wendle.1$' <<< "$contents" || fail "no manual page"

dpkg-deb --extract "$package" "$work/tree"
[[ $(echo 'Hello there, this is my house' | "$work/tree/usr/bin/wendle" 2>/dev/null) == "'ello fere, vis is me 'ahse" ]] ||
  fail "the packaged program gave the wrong output"
echo "package_test: the packaged program runs from an extracted tree"

if [[ $install == --install ]]; then
  dpkg --install "$package" > /dev/null
  [[ $(echo 'with the lady' | /usr/bin/wendle 2>/dev/null) == "wiv ve lidy" ]] || fail "the installed program gave the wrong output"
  man -w wendle > /dev/null 2>&1 || [[ -f /usr/share/man/man1/wendle.1 ]] || fail "the manual page is not installed"
  dpkg --remove wendle > /dev/null
  echo "package_test: installed with dpkg, ran /usr/bin/wendle, removed"
fi
