#include "startup/mimic_lines.h"

#include "util/atomic_file.h"
#include "util/file_lookup.h"
#include "util/packed.h"

#include <QFile>

namespace granary {

namespace {

// Up to `size` bytes of the file; missing files and bytes past the end read
// as zeros, like records that were never written.
QByteArray ReadPrefix(const QString& path, qint64 size)
{
    QByteArray bytes;
    QFile file(FindFileCaseInsensitive(path));
    if (OpenPlainFile(file))
        bytes = file.read(size);
    return bytes;
}

MimicLineRecord ParseLine(PackedReader& r)
{
    MimicLineRecord line;
    line.PointCount = r.I32();
    for (qint16& linked : line.LinkedLines)
        linked = r.I16();
    for (quint8& b : line.Reserved1)
        b = r.U8();
    line.ColorR = r.U8();
    line.ColorG = r.U8();
    line.ColorB = r.U8();
    line.ColorSet = r.U8();
    line.LinkValue1 = r.I16();
    line.LinkValue2 = r.I16();
    for (quint8& b : line.Reserved2)
        b = r.U8();
    line.LinkValue3 = r.U8();
    line.LinkKind = r.U8();
    for (quint8& b : line.Reserved3)
        b = r.U8();
    return line;
}

}  // namespace

void LoadMimicLines(const QString& projectBase, qint16 mimicLineCount, MimicLineTable& table)
{
    // Never more lines than the table was sized for.
    const int count = qMin<int>(mimicLineCount, int(qMin(table.Lines.size(), table.Points.size())) - 1);
    if (count <= 0)
        return;
    // Both files are read once; the result is that of reading line by line.
    const QByteArray lis = ReadPrefix(projectBase + QStringLiteral(".lis"), qint64(count) * MimicLineRecordSize);
    const QByteArray lin
        = ReadPrefix(projectBase + QStringLiteral(".lin"), qint64(count) * MimicLineMaxPoints * MimicPointRecordSize);
    for (int n = 0; n < count; ++n) {
        const qsizetype at = qsizetype(n) * MimicLineRecordSize;
        PackedReader r(lis.constData() + qMin(at, lis.size()), qMax<qsizetype>(0, lis.size() - at));
        const MimicLineRecord line = ParseLine(r);
        // Points live in nine slots per line; a larger count would address
        // the next line's points, so the load stops there.
        if (line.PointCount > MimicLineMaxPoints || line.PointCount < -32768)
            return;
        table.Lines[static_cast<size_t>(n)] = line;
        for (int k = 1; k <= line.PointCount; ++k) {
            const qsizetype pointAt = (qsizetype(n) * MimicLineMaxPoints + k - 1) * MimicPointRecordSize;
            PackedReader p(lin.constData() + qMin(pointAt, lin.size()), qMax<qsizetype>(0, lin.size() - pointAt));
            MimicPointRecord& point = table.Points[static_cast<size_t>(n)][static_cast<size_t>(k)];
            point.X = p.F32();
            point.Y = p.F32();
        }
    }
}

}  // namespace granary
