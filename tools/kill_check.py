#!/usr/bin/env python3
"""Kills the demonstration station at random moments, as a power cut would.

    tools/kill_check.py [--runs N] [--within SECONDS] [--seed S] [--keep] BUILD_DIR

Writes the demonstration station once into a fresh folder, then N times in a
row (100 by default) starts the program on that folder, with windows
(offscreen) and without in turn, and kills it (SIGKILL) at a random moment of
its first three seconds (--within: of its first SECONDS; 0.4 hits mostly
the start-up). After each kill it checks that every file the
station wrote is whole, then starts the station once more and waits for its
first scan, ends it with SIGTERM and wants exit code 0: a folder the station
will not start on, or a file left broken, is reported. After that start it
also wants no temporary file of a replacement beside a station file
(`<file>.<hex>` next to `<file>`): one left then stays for good. Exit code 0
when every run passed.
"""
import argparse
import datetime
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

FIRST_SCAN = "СОСТОЯНИЯ МЕХАНИЗМОВ ПРИ ВХОДЕ В ПРОГРАММУ!"
START_BOUND_S = 60


def start(granary, folder, headless, runtime_dir):
    env = dict(os.environ)
    env.update(QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime_dir, QT_LOGGING_RULES="*=false")
    args = [granary, "--station", folder, "--exit-after", "600000"]
    if headless:
        args.append("--headless")
    return subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def day_names(day):
    d = f"{day.day:02d}", f"{day.month:02d}", f"{day.year:04d}"
    return {"log": "^".join(d), "routes": "_".join(d), "events": "&".join(d)}


def first_scans(folder):
    total = 0
    arj = os.path.join(folder, "ARJ")
    if os.path.isdir(arj):
        for name in os.listdir(arj):
            if re.fullmatch(r"\d\d\^\d\d\^\d{4}", name):
                with open(os.path.join(arj, name), "rb") as f:
                    total += f.read().decode("cp1251", "replace").count(FIRST_SCAN)
    return total


def ini_keys(path):
    """The sections and keys of an ini file; raises on a line that is none."""
    keys = set()
    section = None
    with open(path, "rb") as f:
        text = f.read().decode("cp1251")
    for line in text.splitlines():
        s = line.strip()
        if not s or s.startswith(";"):
            continue
        if s.startswith("[") and s.endswith("]"):
            section = s[1:-1]
            keys.add((section, None))
        elif "=" in s:
            keys.add((section, s.split("=", 1)[0].strip()))
        else:
            raise ValueError(f"no ini line: {line!r}")
    return keys


def well_formed_xml(path):
    """Raises unless the file is well-formed XML; the station's own XML files
    are cp1251 without saying so."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("cp1251")
    ElementTree.fromstring(re.sub(r"^\s*<\?xml[^>]*\?>", "", text))


def counted_archive(path, record_size):
    """A problem text, or None: record 1 holds the count of the records after it."""
    size = os.path.getsize(path)
    if size == 0:
        return "empty"
    with open(path, "rb") as f:
        head = f.read(2)
    count = int.from_bytes(head, "little", signed=True) if len(head) == 2 else -1
    if size % record_size:
        return f"{size} bytes, not whole {record_size}-byte records"
    held = size // record_size - 1
    if held < count:
        return f"count {count}, {held} records held"
    if held > count:
        return f"count {count}, {held} records held (a record beyond the count)"
    return None


def check_files(folder, reference):
    """Problems of the files in the folder, compared with a clean run's."""
    problems = []
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            low = name.lower()
            try:
                if low.endswith(".ini") and "bytes" in reference.get(rel, {}):
                    with open(path, "rb") as f:
                        if f.read() != reference[rel]["bytes"]:
                            problems.append(f"{rel}: changed")
                elif low.endswith(".ini"):
                    keys = ini_keys(path)
                    lost = reference.get(rel, {}).get("keys", set()) - keys
                    if lost:
                        problems.append(f"{rel}: lost {len(lost)} keys, e.g. {sorted(lost, key=str)[:3]}")
                elif low.endswith(".xml"):
                    well_formed_xml(path)
                elif rel.startswith("ARJ" + os.sep):
                    if re.fullmatch(r"\d\d_\d\d_\d{4}", name) or re.fullmatch(r"\d\d__\d\d__\d{4}", name):
                        p = counted_archive(path, 128)
                        if p:
                            problems.append(f"{rel}: {p}")
                    elif re.fullmatch(r"\d\d&\d\d&\d{4}", name):
                        p = counted_archive(path, 20)
                        if p:
                            problems.append(f"{rel}: {p}")
                    elif re.fullmatch(r"\d\d\^\d\d\^\d{4}", name):
                        with open(path, "rb") as f:
                            data = f.read()
                        if data and not data.endswith(b"\r\n"):
                            problems.append(f"{rel}: the last line is cut")
                elif rel in reference and "size" in reference[rel]:
                    size = os.path.getsize(path)
                    if size != reference[rel]["size"]:
                        problems.append(f"{rel}: {size} bytes, {reference[rel]['size']} after a clean run")
                elif low.endswith(".tow") and ".tow" in reference:
                    # The run-hours archive copies are the size of the run-hours file.
                    size = os.path.getsize(path)
                    if size != reference[".tow"]:
                        problems.append(f"{rel}: {size} bytes, a run-hours file has {reference['.tow']}")
            except (ValueError, UnicodeDecodeError, ElementTree.ParseError) as e:
                problems.append(f"{rel}: {e}")
    return problems


def temporary_files(folder):
    """The files named `<file>.<hex>` beside an existing `<file>`: what a
    replacement killed before its rename leaves."""
    left = []
    for root, _, files in os.walk(folder):
        names = set(files)
        for name in files:
            m = re.fullmatch(r"(.+)\.[0-9a-f]{1,6}", name)
            if m and m.group(1) in names:
                left.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(left)


def reference_of(folder):
    """What a clean run leaves: the ini keys, and the size of fixed-size files."""
    ref = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            if name.lower().endswith(".ini"):
                # Some hold bare lines (path.ini, control.ini): the station
                # only reads them, so they stay as they are.
                try:
                    ref[rel] = {"keys": ini_keys(path)}
                except ValueError:
                    with open(path, "rb") as f:
                        ref[rel] = {"bytes": f.read()}
            elif rel.startswith("DATA" + os.sep) and name.lower().endswith((".dt", ".tow", ".bin")):
                ref[rel] = {"size": os.path.getsize(path)}
                if name.lower().endswith(".tow"):
                    ref[".tow"] = os.path.getsize(path)
    return ref


def clean_run(granary, folder, runtime_dir):
    """Starts the station, waits for its first scan, ends it by SIGTERM; a problem text or None."""
    before = first_scans(folder)
    p = start(granary, folder, True, runtime_dir)
    t0 = time.monotonic()
    while first_scans(folder) <= before:
        if p.poll() is not None:
            return f"the station ended at once (exit {p.returncode}): {p.stderr.read().decode(errors='replace')!r}"
        if time.monotonic() - t0 > START_BOUND_S:
            p.kill()
            p.wait()
            return "no first scan within the bound"
        time.sleep(0.02)
    p.send_signal(signal.SIGTERM)
    try:
        code = p.wait(START_BOUND_S)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        return "SIGTERM did not end the station"
    return None if code == 0 else f"SIGTERM ended the station with {code}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build", help="the build folder (holds src/app/granary)")
    ap.add_argument("--runs", type=int, default=100)
    ap.add_argument("--within", type=float, default=3.0)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--keep", action="store_true", help="keep the station folder")
    a = ap.parse_args()
    granary = os.path.join(a.build, "src", "app", "granary")
    writer = os.path.join(a.build, "src", "app", "granary-demo-project")
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="granary-kill-")
    folder = os.path.join(work, "station")
    runtime_dir = os.path.join(work, "runtime")
    os.mkdir(runtime_dir, 0o700)
    subprocess.run([writer, os.path.join(source, "demo", "elevator.txt"), folder], check=True,
                   stdout=subprocess.DEVNULL)
    print(f"station {folder}, seed {seed}")
    problem = clean_run(granary, folder, runtime_dir)
    if problem:
        print(f"the first start failed: {problem}")
        return 1
    reference = reference_of(folder)
    # A name of the demonstration station's own that looks like a temporary
    # one would be reported at every run.
    lookalikes = temporary_files(folder)
    if lookalikes:
        print(f"station files named like temporary ones: {lookalikes}")
        return 1

    failed = 0
    temporaries = set()
    for run in range(1, a.runs + 1):
        headless = run % 2 == 0
        delay = rng.uniform(0, a.within)
        p = start(granary, folder, headless, runtime_dir)
        time.sleep(delay)
        ended_first = p.poll()
        p.kill()
        p.wait()
        p.stderr.close()
        problems = check_files(folder, reference)
        if ended_first is not None:
            problems.insert(0, f"the station had ended before the kill (exit {ended_first})")
        start_problem = clean_run(granary, folder, runtime_dir)
        if start_problem:
            problems.append("next start: " + start_problem)
        # Told once: one left stays in every later run.
        for rel in temporary_files(folder):
            if rel not in temporaries:
                temporaries.add(rel)
                problems.append(f"{rel}: a temporary file left behind")
        mode = "headless" if headless else "windows"
        status = "ok" if not problems else "FAILED"
        print(f"{run:3d} {mode:8s} killed at {delay * 1000:5.0f} ms: {status}")
        for line in problems:
            print("      " + line)
        failed += bool(problems)
        sys.stdout.flush()
    print(f"{a.runs - failed} of {a.runs} runs passed; station {folder}{'' if a.keep else ' (removed)'}")
    if not a.keep:
        subprocess.run(["rm", "-rf", work])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
