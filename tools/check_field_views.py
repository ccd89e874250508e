#!/usr/bin/env python3
"""Fails when plant code reads or writes a generic record field raw.

Usage: check_field_views.py SRC_DIR

The fields below mean different things for different element kinds; they are
read and written only through the per-kind views (VIEWS), so that the reader
sees the meaning and the unit. The record files themselves and the project
description (the text form of every record field, as the pack lists are)
name them raw. Fields with a name no other structure uses are refused after
any `.` or `->`; the common names (Value, Value2, Position, Aux, Scale) only after a
receiver that is a record: a subscript of the equipment or run-state table,
or a name the file declares as EquipRecord or EquipStateRecord.
"""
import os
import re
import sys

UNIQUE = ["Param324", "Param326", "Param328", "Param330", "Param600", "Param602",
          "NoSwitchOff", "SystemNum", "ScaleParam", "DValue", "Flag2",
          "PosTarget", "StartCommanded", "CmdState", "PreBell", "PreBell2"]
COMMON = ["Value", "Value2", "Position", "Aux", "Scale"]

RECORD_FILES = {"model/equip_record.h", "model/equip_record.cpp",
                "model/equip_state.h", "model/equip_state.cpp",
                "startup/project_description.cpp"}
VIEWS = {"model/silo_view.h", "silos/silo_selection_state.h",
         "plant/machine_view.h", "plant/gate_view.h", "plant/analog_view.h",
         "plant/pulse_view.h", "plant/group_switch_view.h", "plant/text_field_view.h",
         "plant/level_meter_view.h", "plant/status_element_view.h"}

# Names a file binds to a record: declarations and `auto` bindings to a table slot.
DECLARED = re.compile(r"\bEquip(?:State)?Record\s*[&*]?\s*(?:const\s*)?[&*]?\s*(\w+)\s*[=;,)\[{]")
BOUND = re.compile(r"\bauto\s*[&*]\s*(\w+)\s*=\s*[^;]*\b[Ee]quip(?:State(?:Saved)?)?\s*\[")
SUBSCRIPT = r"\b[Ee]quip(?:State(?:Saved)?)?\s*\[[^\]]*\]"
COMMENT = re.compile(r"//.*$")


def strip(line):
    line = COMMENT.sub("", line)
    return re.sub(r'"(?:\\.|[^"\\])*"', '""', line)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    src = sys.argv[1]
    unique = re.compile(r"(?:\.|->)\s*(" + "|".join(UNIQUE) + r")\b(?!\s*\()")
    errors = []
    for root, _, files in os.walk(src):
        for file_name in sorted(files):
            if not file_name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, file_name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            if rel in RECORD_FILES or rel in VIEWS:
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                lines = [strip(line) for line in source]
            text = "\n".join(lines)
            names = set(DECLARED.findall(text)) | set(BOUND.findall(text))
            receivers = [SUBSCRIPT] + [r"\b" + re.escape(n) + r"\b" for n in sorted(names)]
            common = re.compile(r"(?:" + "|".join(receivers) + r")\s*(?:\.|->)\s*("
                                + "|".join(COMMON) + r")\b(?!\s*\()")
            for number, line in enumerate(lines, 1):
                for match in list(unique.finditer(line)) + list(common.finditer(line)):
                    errors.append(f"{rel}:{number}: raw use of {match.group(1)}; "
                                  "read it through the element kind's view")
    for error in errors:
        print(error)
    if errors:
        print(f"{len(errors)} raw use(s) of generic record fields", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
