#!/usr/bin/env bash
# Builds the Debian source and binary packages of a commit in OUT, as a
# sponsor would from the release tarball: the orig tarball is the
# commit's tree without debian/, made by git archive (the same bytes for
# the same commit, wherever and whenever it is made); the commit's whole
# tree is unpacked beside it and built there by dpkg-buildpackage -us -uc,
# with the options given after OUT (such as -b). A fresh tree each time:
# nothing of the working tree's builds comes in. DEB_BUILD_OPTIONS=nocheck
# in the environment leaves the tests out.
# Usage: debian_build.sh COMMIT OUT [DPKG-BUILDPACKAGE-OPTIONS]
set -euo pipefail
commit=$1 out=$2
shift 2
source=$(cd "$(dirname "$0")/.." && pwd)
version=$(git -C "$source" show "$commit:debian/changelog" | dpkg-parsechangelog -l- -SVersion)
upstream=${version%-*}
rm -rf "$out"
mkdir -p "$out"
git -C "$source" archive --format=tar --prefix="wendle-$upstream/" "$commit" -- . ':(exclude)debian' |
  gzip -9n > "$out/wendle_$upstream.orig.tar.gz"
git -C "$source" archive --format=tar --prefix="wendle-$upstream/" "$commit" | tar -x -C "$out"
(cd "$out/wendle-$upstream" && dpkg-buildpackage -us -uc "$@")
