#!/usr/bin/env bash
# Checks the packages tests/debian_build.sh made in OUT as a sponsor
# would before an upload: lintian --pedantic -I on the .changes reports
# nothing, every tag that remains overridden with its reason
# (debian/*lintian-overrides); and autopkgtest with the null runner
# installs the binary packages on this machine, runs debian/tests against
# them there, and they are purged again. Between the two, the Python
# package's module is checked for what it exports. It runs as root, and
# refuses to start while the packages are installed already.
# Usage: debian_test.sh OUT
set -euo pipefail
out=$1
fail() { echo "debian_test: $*" >&2; exit 1; }
changes=$(ls "$out"/*.changes)

lintian --pedantic -I --fail-on error,warning,info,pedantic "$changes" ||
  fail "lintian reports the tags above"
echo "debian_test: lintian --pedantic -I reports nothing on $(basename "$changes")"

# The Python package's extension module exports its init function alone:
# the engine and the C++ runtime's inline code inside it stay its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb --extract "$(ls "$out"/python3-wendle_*.deb)" "$work"
module=$(ls "$work"/usr/lib/python3/dist-packages/wendle/_wendle.*.so)
[[ $(nm -D --defined-only "$module" | awk '{ print $NF }') == PyInit__wendle ]] ||
  fail "$(basename "$module") exports more than PyInit__wendle"
echo "debian_test: the packaged extension module exports PyInit__wendle alone"

packages=(wendle libwendle-dev python3-wendle)
for package in "${packages[@]}"; do
  if dpkg -s "$package" > /dev/null 2>&1; then
    fail "$package is already installed; this test would remove it"
  fi
done
trap 'rm -rf "$work"; dpkg --purge "${packages[@]}" > /dev/null 2>&1 || true' EXIT
status=0
autopkgtest "$changes" -- null > "$out/autopkgtest.log" 2>&1 || status=$?
if ((status != 0)); then
  cat "$out/autopkgtest.log" >&2
  fail "autopkgtest failed with exit status $status"
fi
sed -n '/@@@@ summary/,/resetting testbed/{/resetting testbed/!p}' "$out/autopkgtest.log"
