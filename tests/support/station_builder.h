#pragma once
// A complete station folder for tests, written with the project's own
// writers (startup/project_writer.h): path.ini, control.ini (demonstration
// mode, one controller, 4 routes), DATA/zizazoz_e.ini, DATA/controllers.ini,
// DATA/bell.ini, the controller list, the bell and start-signal lists,
// culture.txt, the CONTROLL node lists, the route toolbar, the extra bell
// outputs, the mimic line files and a plan of 511 empty slots. As built it
// starts without a fatal message.
//
// Change what a test needs before Write():
//
//   StationBuilder b("elev");
//   b.SetControl("[РАБОЧИЙ_РЕЖИМ]", "1");            // a control.ini value line
//   b.SetIni(b.DataFile("zizazoz_e.ini"), "GENERAL", "NumButtonInLine", "6");
//   b.Omit(b.DataFile("bell.ini"));                   // leave a file out
//   b.AddSlot(1, 4, PictureKind::Gate, 600, 900).Name = "Задвижка 1";
//   b.AddLine({ { 0, 0 }, { 900, 0 } });
//   ASSERT_TRUE(b.Write(dir.Path())) << qPrintable(b.Error());
//
// For anything else, Project() is the whole project (text files by path, the
// plan header and slots, lines, toolbar, pictures). After Write() a test may
// still damage files on disk (truncate the plan, garble a line).
#include "startup/project_writer.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace granary::test {

class StationBuilder
{
public:
    explicit StationBuilder(const QString& projectName = QStringLiteral("test"), int routeCount = 4);

    StationProject& Project() { return project_; }
    const StationProject& Project() const { return project_; }
    const QString& ProjectName() const { return project_.ProjectName; }

    // Paths of the station's files as they are keyed in Project().TextFiles
    // and as TempStation::FilePath takes them.
    QString DataFile(const QString& name) const;  // "DATA/<name>"
    QString ProjectFile(const QString& suffix) const;  // "DATA/<project><suffix>"
    QString PlanFile() const { return ProjectFile(QStringLiteral(".pln11")); }

    // Leaves a file out: a text file by its path, or a binary project file
    // by its path (the plan, ".bel", ".tol", and ".lis" or ".lin" for both
    // line files).
    StationBuilder& Omit(const QString& path);
    // Replaces (or adds) a text file.
    StationBuilder& SetText(const QString& path, const QStringList& lines);
    // The value line after a control.ini section header.
    StationBuilder& SetControl(const QString& header, const QString& value);
    // A key of an INI file (added with its section when missing).
    StationBuilder& SetIni(const QString& path, const QString& section, const QString& key, const QString& value);

    // Slot `index` (1..capacity) in use with element mode `mode` and kind
    // `kind` at (left, top) in twips, named "ЭЛЕМЕНТ <index>"; returned for
    // further fields.
    EquipRecord& AddSlot(int index, qint16 mode, quint8 kind, qint32 left = 0, qint32 top = 0);
    // Slot `index` as it will be written; an index outside the plan's
    // capacity fails the test (the plan never grows here).
    EquipRecord& Slot(int index);
    // A picture element (mode 1) showing `picture`, which is also written
    // into the picture folder.
    EquipRecord& AddPictureSlot(int index, quint8 kind, const QString& picture, qint32 left = 0, qint32 top = 0);
    // A mimic line through `points` (twips); returns its number (1-based).
    int AddLine(std::initializer_list<QPointF> points);
    // A plan of slots 1..slots with every element family (AddGeneratedPlant).
    StationBuilder& GeneratePlant(int slots);

    // Writes the station into `folder`; false with Error() on failure.
    bool Write(const QString& folder);
    QString Error() const { return error_; }

private:
    StationProject project_;
    QString error_;
};

}  // namespace granary::test
