#!/usr/bin/env python3
"""Fails when a source file includes a header its library may not see, or
when the libraries' declared dependencies form a cycle.

Usage: check_layers.py LAYERS_TABLE SRC_DIR

LAYERS_TABLE is written by CMake (granary_check_layers): one line per library,
"name folder rank dep1,dep2,...". A file belongs to the library whose folder is
the longest prefix of its path. It may include headers of its own library and
of the libraries its library names in DEPENDS itself; a library reached only
through another one's dependencies must be named too, so that the declared
edges are the real ones. Anything else (a header of a layer above, or of a
library that is not declared) is an error. Headers outside every library
folder (Qt, the standard library) are not checked.

The declared dependencies must form no cycle: a lower library acts above only
through a slot it declares and the start-up installs (docs/architecture.md).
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


def find_cycle(libs):
    """One cycle of the declared dependencies as a list of names, or None."""
    state = {}  # 1 on the current path, 2 done
    path = []

    def visit(name):
        state[name] = 1
        path.append(name)
        for dep in libs[name]["deps"]:
            if dep not in libs:
                continue
            if state.get(dep) == 1:
                return path[path.index(dep):] + [dep]
            if dep not in state:
                cycle = visit(dep)
                if cycle:
                    return cycle
        path.pop()
        state[name] = 2
        return None

    for name in sorted(libs):
        if name not in state:
            cycle = visit(name)
            if cycle:
                return cycle
    return None


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    libs = read_table(sys.argv[1])
    src = sys.argv[2]
    folders = {info["folder"]: name for name, info in libs.items()}
    visible = {name: {name, *info["deps"]} for name, info in libs.items()}
    errors = []
    cycle = find_cycle(libs)
    if cycle:
        errors.append("declared dependencies form a cycle: " + " -> ".join(cycle))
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
                    how = "a layer above" if libs[target]["rank"] > libs[lib]["rank"] else "not named in its DEPENDS"
                    errors.append(f"src/{rel}:{number}: {lib} includes \"{match.group(1)}\" of {target}, {how}")
    for error in errors:
        print(error)
    if errors:
        print(f"layers: {len(errors)} error(s) against the layer rules (see docs/architecture.md)")
        return 1
    print(f"layers: {len(libs)} libraries without a cycle, includes follow the declared edges")
    return 0


if __name__ == "__main__":
    sys.exit(main())
