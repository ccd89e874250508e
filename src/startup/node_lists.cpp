/*
 * Fills the station's node lists from small text files with one number per line. The Load
 * functions choose the file and the target list, and ReadNodeList does the parsing for all of
 * them.
 */
#include "startup/node_lists.h"

#include "util/text_lines.h"
#include "util/file_lookup.h"
#include "util/vb.h"

namespace granary {

namespace {

// Counts lines read, skipped ones included; NodeListSize limits the stored nodes separately.
constexpr int MaxLines = 32;
constexpr int MaxNode = 31;

void LoadFromControll(const FolderSettings& folders, const QString& name, NodeList& list)
{
    QString folder = folders.DataPath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    ReadNodeList(folder + QStringLiteral("CONTROLL/") + name, list);
}

}  // namespace

// Lines "5", "abc", "40", "7" give nodes 5 and 7 and a Count of 2. A file that opens but holds no
// valid number sets Count to 0. Entries beyond Count are not cleared.
void ReadNodeList(const QString& path, NodeList& list)
{
    std::optional<TextLines> lines = TextLines::Open(FindFileCaseInsensitive(path));
    if (!lines)
        return;
    int stored = 0;
    for (int read = 0; read < MaxLines && stored < NodeListSize && !lines->AtEnd(); ++read) {
        const std::optional<double> value = ParseNumber(lines->Read());
        if (!value)
            continue;
        // Negative numbers are no nodes; they are skipped like those above 31.
        const double node = RoundHalfEven(*value);
        // Tested after rounding: 30.5 becomes 30 and is kept, 31.5 becomes 32 and is skipped.
        if (node < 0 || node > MaxNode)
            continue;
        list.Nodes[static_cast<size_t>(stored++)] = static_cast<quint8>(node);
    }
    list.Count = static_cast<qint16>(stored);
}

void LoadCounterList(const FolderSettings& folders, NodeLists& lists)
{
    LoadFromControll(folders, QStringLiteral("counter.ini"), lists.CounterNodes);
}

void LoadPulseList(const FolderSettings& folders, NodeLists& lists)
{
    LoadFromControll(folders, QStringLiteral("pulse.ini"), lists.PulseNodes);
}

void LoadScalesList(const FolderSettings& folders, NodeLists& lists)
{
    LoadFromControll(folders, QStringLiteral("scales.ini"), lists.ScalesNodes);
    LoadFromControll(folders, QStringLiteral("scales1.ini"), lists.Scales1Nodes);
}

void LoadStrokeList(const FolderSettings& folders, NodeLists& lists)
{
    LoadFromControll(folders, QStringLiteral("stroke.ini"), lists.StrokeNodes);
}

}  // namespace granary
