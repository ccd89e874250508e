#!/usr/bin/env python3
"""Fails when a source file includes a header its library may not see.

Usage: check_layers.py LAYERS_TABLE SRC_DIR

LAYERS_TABLE is written by CMake (granary_check_layers): one line per library,
"name folder rank dep1,dep2,...". A file belongs to the library whose folder is
the longest prefix of its path. It may include headers of its own library and
of every library its declared dependencies reach; anything else (a header of a
layer above, or of a library of its own layer that it did not declare) is an
error. Headers outside every library folder (Qt, the standard library) are not
checked.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_table(path):
    libs = {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            fields = line.split()
            if len(fields) < 3:
                continue
            name, folder, rank = fields[0], fields[1], int(fields[2])
            deps = fields[3].split(",") if len(fields) > 3 and fields[3] else []
            libs[name] = {"folder": folder, "rank": rank, "deps": deps}
    return libs


def owner(path, folders):
    best = None
    for folder, name in folders.items():
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, name)
    return best[1] if best else None


def reachable(libs, name):
    seen = set()
    stack = [name]
    while stack:
        lib = stack.pop()
        if lib in seen:
            continue
        seen.add(lib)
        stack.extend(libs[lib]["deps"])
    return seen


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    libs = read_table(sys.argv[1])
    src = sys.argv[2]
    folders = {info["folder"]: name for name, info in libs.items()}
    visible = {name: reachable(libs, name) for name in libs}
    errors = []
    for root, _, files in os.walk(src):
        for file_name in sorted(files):
            if not file_name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, file_name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            lib = owner(rel, folders)
            if lib is None:
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = owner(match.group(1), folders)
                    if target is None or target in visible[lib]:
                        continue
                    how = "a layer above" if libs[target]["rank"] > libs[lib]["rank"] else "an undeclared library"
                    errors.append(f"src/{rel}:{number}: {lib} includes \"{match.group(1)}\" of {target}, {how}")
    for error in errors:
        print(error)
    if errors:
        print(f"layers: {len(errors)} include(s) break the layer rules (see docs/architecture.md)")
        return 1
    print(f"layers: {len(libs)} libraries, includes follow the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
