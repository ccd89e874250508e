/*
 * Collects the description of a station folder in one project object and writes it to disk on
 * request. Tests start from a minimal project, then leave files out, replace texts or add slots,
 * pictures and lines. Nothing reaches the disk before Write(), so changes made after it need
 * another Write().
 */
#include "support/station_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace granary::test {

StationBuilder::StationBuilder(const QString& projectName, int routeCount)
    : project_(MinimalStationProject(projectName, routeCount))
{
}

QString StationBuilder::DataFile(const QString& name) const
{
    return project_.DataFolder + QLatin1Char('/') + name;
}

QString StationBuilder::ProjectFile(const QString& suffix) const
{
    return project_.ProjectFile(suffix);
}

StationBuilder& StationBuilder::Omit(const QString& path)
{
    project_.TextFiles.erase(path);
    // These files are governed by flags of the project, not by the text map alone. The line files
    // share one flag, so naming either .lis or .lin leaves out both.
    if (path == ProjectFile(QStringLiteral(".pln11")))
        project_.WritePlan = false;
    else if (path == ProjectFile(QStringLiteral(".lis")) || path == ProjectFile(QStringLiteral(".lin")))
        project_.WriteLines = false;
    else if (path == ProjectFile(QStringLiteral(".bel")))
        project_.WriteBellExtra = false;
    else if (path == ProjectFile(QStringLiteral(".tol")))
        project_.WriteToolbar = false;
    return *this;
}

StationBuilder& StationBuilder::SetText(const QString& path, const QStringList& lines)
{
    project_.TextFiles[path] = lines;
    return *this;
}

StationBuilder& StationBuilder::SetControl(const QString& header, const QString& value)
{
    // Indexing makes an empty entry when the file has none, so a call after Omit() of control.ini
    // brings it back.
    SetSectionValue(project_.TextFiles[QStringLiteral("control.ini")], header, value);
    return *this;
}

StationBuilder& StationBuilder::SetIni(
    const QString& path, const QString& section, const QString& key, const QString& value)
{
    SetIniValue(project_.TextFiles[path], section, key, value);
    return *this;
}

EquipRecord& StationBuilder::Slot(int index)
{
    const int last = int(project_.Equip.size()) - 1;
    // Record 0 is not a slot. With 32 records the range is 1 to 31: index 40 fails the test and
    // yields slot 31, so the caller still gets a valid reference.
    if (index < 1 || index > last) {
        ADD_FAILURE() << "slot " << index << " is outside the plan's 1.." << last;
        index = std::clamp(index, 1, std::max(last, 1));
    }
    return project_.Equip[size_t(index)];
}

EquipRecord& StationBuilder::AddSlot(int index, qint16 mode, quint8 kind, qint32 left, qint32 top)
{
    EquipRecord& slot = Slot(index);
    // Clears whatever the slot held, so that fields not set below have their defaults.
    slot = EquipRecord {};
    slot.Name = QStringLiteral("ЭЛЕМЕНТ %1").arg(index);
    slot.TechNum = QString::number(index);
    slot.InUse = 1;
    slot.Mode = mode;
    slot.PictureType = kind;
    slot.PosLeft = left;
    slot.PosTop = top;
    return slot;
}

EquipRecord& StationBuilder::AddPictureSlot(int index, quint8 kind, const QString& picture, qint32 left, qint32 top)
{
    EquipRecord& slot = AddSlot(index, 1, kind, left, top);
    slot.PictureFile = picture;
    slot.PicWidth = 600;
    slot.PicHeight = 300;
    // Entries go by picture name: slots that name the same picture share one, and adding another
    // such slot resets its look to the default.
    project_.Pictures[picture] = PictureLook {};
    return slot;
}

int StationBuilder::AddLine(std::initializer_list<QPointF> points)
{
    MimicLineRecord line;
    // Points beyond MimicLineMaxPoints are dropped; the loop below stops at the same limit, so the
    // count matches what is stored.
    line.PointCount = qint32(std::min<size_t>(points.size(), MimicLineMaxPoints));
    std::array<MimicPointRecord, MimicLinePointSlots> stored {};
    // Points are stored from index 1; entry 0 stays zero.
    size_t k = 1;
    for (const QPointF& p : points) {
        if (k > size_t(MimicLineMaxPoints))
            break;
        stored[k++] = MimicPointRecord { float(p.x()), float(p.y()) };
    }
    // Lines and Points run in parallel, one entry each per line, and the header's count has to
    // follow them. The size returned is the new line's number, counted from 1.
    project_.Lines.Lines.push_back(line);
    project_.Lines.Points.push_back(stored);
    project_.PlanHeader.LineCount = qint32(project_.Lines.Lines.size());
    return int(project_.Lines.Lines.size());
}

StationBuilder& StationBuilder::GeneratePlant(int slots)
{
    AddGeneratedPlant(project_, slots);
    return *this;
}

bool StationBuilder::Write(const QString& folder)
{
    // Cleared first, so that an error from an earlier write is not taken for this one's.
    error_.clear();
    return WriteStationFolder(folder, project_, &error_);
}

}  // namespace granary::test
