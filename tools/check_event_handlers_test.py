#!/usr/bin/env python3
"""Runs check_event_handlers.py on small made-up trees: it must refuse a
handler that only its declaration and definition name, also when a handler of
the same name in another class is called, and pass handlers reached by a
call, a connected member pointer, an emitted signal or a lambda."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_event_handlers.py")


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


PICKS_H = """#pragma once
class Picks
{
public:
    void lblNet_Click();
    void labSens_MouseDown(int button);
};
"""
PICKS_CPP = """#include "ui/picks.h"
// lblNet_Click() in a comment and "lblNet_Click()" in a text reach nothing.
void Picks::lblNet_Click()
{
    const char* name = "lblNet_Click()";
    (void)name;
}

void Picks::labSens_MouseDown(int button)
{
    if (button == 2)
        lblNet_Click();
}
"""
AREA_CPP = """#include "ui/picks.h"
void Connect(QLabel* label, Picks& picks)
{
    OnPress(label, [&picks](int button) { picks.labSens_MouseDown(button); });
    OnLeftClick(label, [&picks] { picks.lblNet_Click(); });
}
"""
DIALOG_H = """#pragma once
#include <QWidget>
class frmDialog : public QWidget
{
    Q_OBJECT
public:
    void cmdOK_Click();
Q_SIGNALS:
    void cmbZone_Click(int zone);
private:
    void Form_Resize();
};
"""
DIALOG_CPP = """#include "ui/dialog.h"
namespace granary {
bool cmdOK_Click(int value);
bool cmdOK_Click(int value) { return value > 0; }
}
void frmDialog::Form_Resize() {}
void frmDialog::cmdOK_Click()
{
    if (granary::cmdOK_Click(1))
        Q_EMIT cmbZone_Click(2);
}
void Build(frmDialog* d, QPushButton* ok)
{
    QObject::connect(ok, &QPushButton::clicked, d, &frmDialog::cmdOK_Click);
    QObject::connect(d, &frmDialog::cmbZone_Click, d, [d] { d->resize(1, 1); });
}
"""
OTHER_H = """#pragma once
class frmOther : public QWidget
{
public:
    void cmdOK_Click() {}
};
"""
OTHER_CPP = """#include "ui/other.h"
void ShowOther(frmOther* other)
{
    other->show();
}
"""
RESIZED = {"ui/dialog_resize.cpp": "void f(frmDialog& d) { d.Form_Resize(); }\n"}
CALLED = {"ui/picks.h": PICKS_H, "ui/picks.cpp": PICKS_CPP, "ui/area.cpp": AREA_CPP}
DIALOG = {"ui/dialog.h": DIALOG_H, "ui/dialog.cpp": DIALOG_CPP, **RESIZED}
UNCALLED = {"ui/picks.h": PICKS_H, "ui/picks.cpp": PICKS_CPP}
IN_TEXT_ONLY = {"ui/picks.h": PICKS_H, "ui/picks.cpp": PICKS_CPP.replace("lblNet_Click();\n}", "return;\n}"),
                "ui/area.cpp": AREA_CPP.replace("picks.lblNet_Click();", "")}
OTHER = {"ui/other.h": OTHER_H, "ui/other.cpp": OTHER_CPP}
SILENT_SIGNAL = {"ui/dialog.h": DIALOG_H, **RESIZED,
                 "ui/dialog.cpp": DIALOG_CPP.replace("Q_EMIT cmbZone_Click(2);", "return;")
                 .replace("QObject::connect(d, &frmDialog::cmbZone_Click", "// ")}

# name, files, exit status, the one line it must print when it refuses
CASES = [
    ("called, connected and emitted", {**CALLED, **DIALOG}, 0, None),
    ("only declared and defined", UNCALLED, 1, "ui/picks.cpp:9: Picks::labSens_MouseDown is reached by no control"),
    ("named only in comments and texts", IN_TEXT_ONLY, 1,
     "ui/picks.cpp:3: Picks::lblNet_Click is reached by no control"),
    ("another class's handler of that name is called", {**CALLED, **DIALOG, **OTHER}, 1,
     "ui/other.h:5: frmOther::cmdOK_Click is reached by no control"),
    ("a signal nobody emits or connects", {**CALLED, **SILENT_SIGNAL}, 1,
     "ui/dialog.h:9: frmDialog::cmbZone_Click is reached by no control"),
]


def main():
    failed = 0
    for name, files, status, text in CASES:
        code, out = run(files)
        if code != status or (text and text not in out) or (status == 1 and out.count("\n") != 1):
            failed += 1
            print(f"FAIL {name}: status {code}, output:\n{out}")
        else:
            print(f"ok   {name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
