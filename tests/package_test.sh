#!/usr/bin/env bash
# Makes the Debian packages in the package build tree BUILD (the package
# preset, or arm64-package for arm64) and checks them: control fields, contents, lintian with nothing
# to report, the program's hardening, the packaged program run from an
# extracted tree, a program built against the extracted library, and,
# where the build has the Python package, python3-wendle imported from an
# extracted tree by Debian's python3. With --install, also installs the
# packages with dpkg, runs /usr/bin/wendle, imports wendle, and removes
# them again. Packages for another architecture than the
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
packages=("wendle:$program" "libwendle-dev:$development")
python_package=
if grep -q '^WENDLE_BUILD_PYTHON:BOOL=ON$' "$build/CMakeCache.txt"; then
  python_package=$(ls "$build"/python3-wendle_*_*.deb)
  packages+=("python3-wendle:$python_package")
fi
for entry in "${packages[@]}"; do
  deb=${entry#*:}
  echo "== $(basename "$deb")"
  dpkg-deb --field "$deb" Package Version Maintainer Depends
  dpkg-deb --contents "$deb" | awk '$6 !~ /\/$/ { print "   " $6 }'
done

# The packages' architecture, and how to build and run programs for it.
architecture=$(dpkg-deb --field "$program" Architecture)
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
for entry in "${packages[@]}"; do
  name=${entry%%:*} deb=${entry#*:}
  [[ $(dpkg-deb --field "$deb" Architecture) == "$architecture" ]] || fail "$name is not for $architecture"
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
lintian_output=$(lintian --display-info --fail-on error,warning "${packages[@]#*:}" 2> /dev/null) ||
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

# The Python package as Debian's python3 imports it: the extension module
# for that interpreter, exporting its init function alone, with the
# library's version.
if [[ -n $python_package ]]; then
  site=usr/lib/python3/dist-packages/wendle
  contents=$(dpkg-deb --contents "$python_package")
  for file in __init__.py __init__.pyi py.typed _stream.py dask.py \
              "_wendle$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')"; do
    grep -q " \./$site/$file\$" <<< "$contents" || fail "python3-wendle has no /$site/$file"
  done
  grep -q '^python3 (' <<< "$(dpkg-deb --field "$python_package" Depends)" || fail "python3-wendle does not depend on python3"
  dpkg-deb --extract "$python_package" "$work/python"
  module=$(ls "$work/python/$site"/_wendle.*.so)
  [[ $(nm -D --defined-only "$module" | awk '{ print $NF }') == PyInit__wendle ]] ||
    fail "the packaged module exports more than its init function"
  hardening-check --nofortify --nocfprotection "$module" > /dev/null || fail "the packaged module lacks hardening"
  check_python='import wendle; assert wendle.translate("Hello there, this is my house") == "\x27ello fere, vis is me \x27ahse\n"; print(wendle.__file__, wendle.__version__)'
  read -r location version <<< "$(cd "$work" && PYTHONPATH="$work/python/usr/lib/python3/dist-packages" /usr/bin/python3 -c "$check_python")"
  [[ $location == "$work/python/$site/__init__.py" ]] || fail "python3 imported wendle from $location"
  [[ $version == "$(dpkg-deb --field "$python_package" Version)" ]] || fail "the packaged module is version $version"
  echo "package_test: Debian's python3 imports the packaged module from an extracted tree and translates"
fi

if [[ $install == --install ]]; then
  installed=(wendle libwendle-dev)
  [[ -z $python_package ]] || installed+=(python3-wendle)
  for name in "${installed[@]}"; do
    if dpkg -s "$name" > /dev/null 2>&1; then
      fail "$name is already installed; this test would remove it"
    fi
  done
  trap 'dpkg --remove "${installed[@]}" > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
  dpkg --install "${packages[@]#*:}" > /dev/null
  [[ $(echo 'with the lady' | /usr/bin/wendle 2>/dev/null) == "wiv ve lidy" ]] || fail "the installed program gave the wrong output"
  [[ $(man -w wendle 2> /dev/null) == /usr/share/man/man1/wendle.1.gz ]] || fail "man does not find the installed manual page"
  [[ $(pkg-config --modversion wendle) == "$(dpkg-deb --field "$development" Version)" ]] ||
    fail "pkg-config does not find the installed library"
  if [[ -n $python_package ]]; then
    read -r location version <<< "$(cd / && env -u PYTHONPATH /usr/bin/python3 -c "$check_python")"
    [[ $location == "/$site/__init__.py" ]] || fail "the installed wendle was imported from $location"
    [[ -n $(find "/$site" -name '*.pyc') ]] || fail "the installed package was not byte-compiled"
  fi
  dpkg --remove "${installed[@]}" > /dev/null
  [[ -z $python_package || ! -e /$site ]] || fail "removing python3-wendle left /$site"
  echo "package_test: installed with dpkg, ran /usr/bin/wendle, found the library by pkg-config${python_package:+, imported wendle with python3}, removed"
fi
