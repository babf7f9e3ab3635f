#!/bin/sh
# Makes the Debian packages wendle and libwendle-dev from the build tree
# BUILD, for the architecture its compiler builds for, the way the
# debian/ build makes them from its install: each package's files
# installed by their component and stripped as dh_strip strips them,
# their lintian overrides installed as dh_lintian installs them, the
# control file made by dpkg-gencontrol from debian/control and
# debian/changelog, the libraries' packages found by dpkg-shlibdeps, and
# the time in the archives the changelog's, or SOURCE_DATE_EPOCH.
# The packages for the build machine come from the debian/ build; this
# makes them for another architecture, which the debian/ build could do
# only with that architecture's libraries installed beside the build
# machine's (the arm64-package preset). The cross compiler's libraries
# are that architecture's, repackaged for the build machine: the names
# their packages give (libgcc-s1-arm64-cross, libc6:arm64) carry the
# architecture, which the packages of a machine of it do not.
# Usage: make_debs.sh BUILD SOURCE COMPILER STRIP
set -eu
build=$1 source=$2 compiler=$3 strip=$4
stage=$build/debs
architecture=$(dpkg-architecture -t"$("$compiler" -dumpmachine)" -qDEB_HOST_ARCH 2> /dev/null)
libraries=$(dirname "$("$compiler" -print-file-name=libc.so.6)")
: "${SOURCE_DATE_EPOCH:=$(dpkg-parsechangelog -l "$source/debian/changelog" -STimestamp)}"
export SOURCE_DATE_EPOCH DEB_HOST_ARCH="$architecture"
rm -rf "$stage" "$build"/*.deb
mkdir -p "$stage"

for entry in wendle:program libwendle-dev:development; do
  package=${entry%%:*} component=${entry#*:}
  root=$stage/$package
  DESTDIR=$root cmake --install "$build" --component "$component" > /dev/null
  find "$root" -type d -exec chmod 0755 {} +
  find "$root" -type f -exec chmod go-w {} +
  if [ -f "$root/usr/bin/wendle" ]; then
    "$strip" --remove-section=.comment --remove-section=.note "$root/usr/bin/wendle"
    (cd "$source" && dpkg-shlibdeps -l"$libraries" -T"$stage/$package.substvars" "$root/usr/bin/wendle")
    sed -i "s/-$architecture-cross\\b//g; s/:$architecture\\b//g" "$stage/$package.substvars"
  fi
  find "$root" -name '*.a' -exec "$strip" --strip-debug --remove-section=.comment --remove-section=.note \
    --enable-deterministic-archives {} +
  if [ -f "$source/debian/$package.lintian-overrides" ]; then
    install -D -m 0644 "$source/debian/$package.lintian-overrides" "$root/usr/share/lintian/overrides/$package"
  fi
  mkdir -p "$root/DEBIAN"
  (cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) \
    > "$root/DEBIAN/md5sums"
  touch "$stage/$package.substvars"
  # Each file's time is the changelog's, whatever the checkout's files
  # and the build's say: dpkg-deb only brings later times down to it.
  find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-gencontrol -p"$package" -P"$root" -T"$stage/$package.substvars" -f"$stage/files" -Vmisc:Depends= \
    -c"$source/debian/control" -l"$source/debian/changelog"
  dpkg-deb --root-owner-group -Zxz --build "$root" "$build" > /dev/null
done
ls "$build"/*.deb
