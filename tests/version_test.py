#!/usr/bin/env python3
"""The version the build gives (CMakeLists.txt) is the one every other
place that names it gives: the upstream part of debian/changelog's latest
entry, and the manual page's footer. A development version (~devN) is
what a tree between releases carries: CHANGELOG.md's latest section is
then "Unreleased" and debian/changelog's entry UNRELEASED, so that
unreleased changes never ship as the release before them; a release has
a section of its own in CHANGELOG.md, dated, and an entry for a
distribution.

Usage: version_test.py VERSION SOURCE
"""

import re
import sys


def first_match(path, pattern):
    with open(path, encoding="utf-8") as text:
        for line in text:
            found = re.match(pattern, line)
            if found:
                return found
    sys.exit(f"{path}: no line matches {pattern}")


def main():
    version, source = sys.argv[1:3]
    development = "~dev" in version
    debian = first_match(f"{source}/debian/changelog", r"wendle \(([^)-]+)-([^)]+)\) ([\w-]+);")
    section = first_match(f"{source}/CHANGELOG.md", r"## (.*)$").group(1)
    footer = first_match(f"{source}/man/wendle.1", r'\.TH WENDLE 1 \S+ "wendle ([^"]+)"').group(1)

    failures = []
    if debian.group(1) != version:
        failures.append(f"debian/changelog's latest entry is {debian.group(1)}, the build's version {version}")
    if footer != version:
        failures.append(f"man/wendle.1 gives version {footer}, the build {version}")
    if development:
        if section != "Unreleased":
            failures.append(f"{version} is a development version, but CHANGELOG.md's latest section is {section!r}")
        if debian.group(3) != "UNRELEASED":
            failures.append(f"{version} is a development version, but debian/changelog's entry is for {debian.group(3)}")
    else:
        if not re.fullmatch(re.escape(version) + r" \(\d{4}-\d\d-\d\d\)", section):
            failures.append(f"{version} is a release, but CHANGELOG.md's latest section is {section!r}")
        if debian.group(3) == "UNRELEASED":
            failures.append(f"{version} is a release, but debian/changelog's entry is UNRELEASED")
    for failure in failures:
        print(f"version_test: {failure}", file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"version_test: {version} throughout")


if __name__ == "__main__":
    main()
