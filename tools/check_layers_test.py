#!/usr/bin/env python3
"""Runs check_layers.py on small made-up trees: it must refuse an include of a
library reached only through another library's dependencies, an include of a
layer above and a cycle of declared dependencies, and pass a clean tree."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")


def run(table, files):
    with tempfile.TemporaryDirectory() as root:
        table_path = os.path.join(root, "layers.txt")
        with open(table_path, "w", encoding="utf-8") as out:
            out.write("".join(line + "\n" for line in table))
        src = os.path.join(root, "src")
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
            with open(os.path.join(src, path), "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECK, table_path, src], capture_output=True, text=True)
        return done.returncode, done.stdout


BASE = ["lib_a a 0 ", "lib_b b 1 lib_a", "lib_c c 1 lib_b"]
CASES = [
    ("clean", BASE, {"c/x.cpp": '#include "b/y.h"\n#include <QString>\n'}, 0, None),
    ("reached, not declared", BASE, {"c/x.cpp": '#include "a/y.h"\n'}, 1, "not named in its DEPENDS"),
    ("layer above", BASE, {"a/x.cpp": '#include "b/y.h"\n'}, 1, "a layer above"),
    ("cycle", ["lib_a a 0 ", "lib_b b 1 lib_a,lib_c", "lib_c c 1 lib_b"], {}, 1,
     "cycle: lib_b -> lib_c -> lib_b"),
]


def main():
    failed = 0
    for name, table, files, status, text in CASES:
        code, out = run(table, files)
        if code != status or (text and text not in out):
            failed += 1
            print(f"FAIL {name}: status {code}, output:\n{out}")
        else:
            print(f"ok   {name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
