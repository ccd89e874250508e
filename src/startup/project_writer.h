#pragma once
// A whole station folder as the project editor leaves it: the text files the
// start-up reads, the plan file, the mimic line files, the extra bell
// outputs, the route toolbar and the mimic pictures, each written through
// the project's own record writers. The demonstration project tool, the
// tests' station builder and the benchmarks make their stations with it.
#include "model/equip_record.h"
#include "model/mimic_lines_table.h"
#include "model/routes.h"
#include "model/route_toolbar.h"
#include "silos/bin_blocks.h"
#include "model/sensor_table.h"
#include "model/silo_groups.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <vector>

namespace granary {

inline constexpr int BellExtraOutputs = 24;  // records of <ProjectBase>.bel

// The packed records of the project's binary files.
QByteArray PackToolbarRecord(const ToolbarRecord& record);  // ToolbarRecordSize bytes; reserved bytes blank
QByteArray PackMimicLineRecord(const MimicLineRecord& line);  // 40 bytes
QByteArray PackMimicPointRecord(const MimicPointRecord& point);  // 8 bytes

// Writes `<projectBase>.lis` (one 40-byte record per line) and
// `<projectBase>.lin` (nine 8-byte point records per line) for lines
// 0 .. lines.Lines.size() - 1. Each file is replaced whole.
bool WriteMimicLineFiles(const QString& projectBase, const MimicLineTable& lines, QString* error = nullptr);

// A mimic picture: a block of colour with a dark frame, saved as BMP.
struct PictureLook
{
    int Width = 32;  // pixels
    int Height = 32;
    QColor Fill = QColor(160, 160, 160);
};

struct StationProject
{
    QString ProjectName;
    // Folders named in path.ini, relative to the station folder.
    QString DataFolder = QStringLiteral("DATA");
    QString BmpFolder = QStringLiteral("BMP");

    // Text files by their path in the station folder ('/' separated); each
    // line is written in cp1251 and ended with CR LF.
    std::map<QString, QStringList> TextFiles;

    PlanHeaderRecord PlanHeader;
    std::vector<EquipRecord> Equip;  // slot i at index i; index 0 is not written
    MimicLineTable Lines;  // line n in entry n; every entry is written
    std::array<ByteAddrRecord, BellExtraOutputs> BellExtra {};
    std::array<ToolbarRecord, ToolbarRecords> Toolbar {};  // workplace n in entry n - 1
    std::map<QString, PictureLook> Pictures;  // by file name inside BmpFolder
    // Stored variants of route n in entry n - 1, each a list of equipment
    // codes from source to destination. With no variant at all neither the
    // variant table nor its count file is written, so the station keeps the
    // editor's default of no table.
    std::vector<std::vector<RouteListRecord>> RouteVariants;
    // The bin blocks of the silo selections, in file order; with none the
    // file <project>_BinBlocks.bin is not written.
    std::vector<BinBlockRecord> BinBlocks;
    // The silo groups of the silo systems by group index 0..35; with one or
    // more the file <project>.syl is written with all 36 records.
    std::map<int, SiloGroupRecord> SiloGroups;
    // Sensors by (item, slot); the other slots of a described item are empty.
    // Without any the sensor files are left to the station, which creates them.
    std::map<std::pair<int, int>, SensorRecord> Sensors;

    // A binary file is left out when its switch is off.
    bool WritePlan = true;
    bool WriteLines = true;
    bool WriteBellExtra = true;
    bool WriteToolbar = true;

    // Highest variant index the variant table holds: the most variants of a
    // route, less one.
    int RouteVariantCount() const;
    // Path of a project file in the station folder: "DATA/<project><suffix>".
    QString ProjectFile(const QString& suffix) const;
};

// A station that starts without a fatal message: path.ini, control.ini
// (demonstration mode, one controller, `routeCount` routes), the station
// options, controllers.ini with one controller of the controllers' own
// protocol, bell.ini, the controller list, the bell and start-signal lists,
// culture.txt, the node lists, the route toolbar, and a plan of 511 empty
// slots with no mimic lines.
StationProject MinimalStationProject(const QString& projectName, int routeCount = 4);

// Edits of the text files. The value line after a control.ini section
// header (header matched up to a "//" comment); false when the header is missing.
bool SetSectionValue(QStringList& lines, const QString& header, const QString& value);
// Key `key` of [section] of an INI text, added (with the section) when missing.
void SetIniValue(QStringList& lines, const QString& section, const QString& key, const QString& value);

// Capacity code of the smallest plan that holds `slots` slots: 511, 767 or 1023.
qint32 CapacityForSlots(int slots);
// Sizes the plan for `capacityCode` (511, 767 or 1023): header and slots
// 0..capacity, all empty.
void SizePlan(StationProject& project, qint32 capacityCode);

// Fills slots 1..slotCount (at most 1023) with a plant that holds every
// element family: pictures (with their picture file), the grey box and the
// clock, both flap kinds, gates, fans, pipe positions of both kinds, silos,
// three-way flaps, analog and level displays, text fields, the four pulse
// kinds, scales, value boxes, on/off pairs, grain tanks, control buttons,
// silo selection and both process devices; machines get channel addresses.
// Adds a mimic line between every pair of neighbouring slots up to 512
// lines. The plan is sized to fit.
void AddGeneratedPlant(StationProject& project, int slotCount);

// `<projectBase>.pre` (the variant count on line 16, after 15 lines the
// station passes over) and `<projectBase>.pta` (variant v of route r in
// record r x (count + 1) + v, empty variants zero); false with the reason
// in `error` when a file cannot be written.
bool WriteRouteVariantFiles(const QString& projectBase, const StationProject& project, QString* error = nullptr);

// Writes every file of the project into `folder` (created when missing).
// False, with the reason in `error`, at the first file that cannot be written.
bool WriteStationFolder(const QString& folder, const StationProject& project, QString* error = nullptr);

}  // namespace granary
