/*
 * Fills the route tables from the project's packed variant file, the equipment table and the
 * toolbar records. LoadRouteTable works on tables whose sizes are already set: it unpacks the
 * variants into one flat array, counts the usable ones per route and lists the gates of each gate
 * system. BuildEquipGroups sorts pipe positions by the numbers in their TechNum. InitRouteKinds
 * and InitRouteLabelCaptions then spread the toolbar settings over the routes, their start/stop
 * records and the main window labels.
 */
#include "routes/sequencing/route_tables.h"

#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "routes/sequencing/route_cycle.h"
#include "model/route_toolbar.h"
#include "util/atomic_file.h"
#include "util/file_lookup.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <QFile>
#include <algorithm>

namespace granary {

namespace {

// Empty when the text does not parse or when CInt yields no value, so callers must test the result
// before using it.
std::optional<qint16> NumberPart(const QString& text)
{
    const std::optional<double> value = ParseNumber(text.trimmed());
    return value ? CInt(*value) : std::nullopt;
}

}  // namespace

void LoadRouteTable(Tables& tables, const Settings& settings)
{
    const int routes = std::max<int>(tables.RouteCount, 0);
    // The extra one makes this the stride of the flat table: with a setting of 9, variant 3 of
    // route 2 is cell 2 * 10 + 3 = 23.
    const qint64 variants = qint64(std::max<int>(settings.RouteVariantCount, 0)) + 1;
    // The table was sized from the variant count file; cells it lacks count
    // as empty variants.
    const qint64 cells = std::min<qint64>(routes * variants, qint64(tables.RouteVariants.size()));

    QByteArray data;
    QFile file(FindFileCaseInsensitive(settings.ProjectBase + QStringLiteral(".pta")));
    // Without a project name or a readable file, data stays empty and every cell below is
    // overwritten with an empty record.
    if (!settings.ProjectBase.isEmpty() && OpenPlainFile(file))
        data = file.readAll();
    for (qint64 cell = 0; cell < cells; ++cell) {
        const qint64 offset = cell * RouteListPackedSize;
        // Unpacking reads missing bytes as zeros: a short file ends in empty variants.
        RouteListRecord record;
        if (offset < data.size())
            record = UnpackRouteListRecord(
                QByteArrayView(data).sliced(offset, std::min<qint64>(RouteListPackedSize, data.size() - offset)));
        // A count outside the list's room is cut to it, so no reader walks past it.
        record.Count = qint16(record.ItemCount());
        tables.RouteVariants[size_t(cell)] = record;
    }

    // ComplPathNum is the length of the unbroken run of filled variants from the first: item
    // counts 5, 3, 0, 7 give 2, and the fourth is not counted.
    for (int r = 0; r < routes && size_t(r) < tables.Routes.size(); ++r) {
        qint16 count = qint16(std::min<qint64>(variants, 32767));
        for (qint64 v = 0; v < variants; ++v) {
            const qint64 cell = r * variants + v;
            if (cell >= cells || tables.RouteVariants[size_t(cell)].Count == 0) {
                count = qint16(v);
                break;
            }
        }
        tables.Routes[size_t(r)].ComplPathNum = count;
    }

    // Gate systems: column g - 1 lists the gates whose system number is g, in
    // slot order; a system cannot hold more gates than its rows.
    const size_t systems = size_t(4) * size_t(routes);
    // Grows only; columns beyond the current systems keep their contents.
    if (tables.GateGroupTable.size() < systems)
        tables.GateGroupTable.resize(systems);
    for (size_t g = 0; g < systems; ++g) {
        auto& column = tables.GateGroupTable[g];
        column.fill(0);
        qint16 n = 0;
        for (int i = 1; IsEquipIndex(tables, i); ++i) {
            const EquipRecord& eq = tables.Equip[size_t(i)];
            if (eq.PictureType != PictureKind::Gate || eq.GateSystem != qint32(g) + 1)
                continue;
            // Row 0 holds the count, so a column has room for GateGroupRows - 1 gates.
            if (n + 1 >= GateGroupRows)
                break;
            column[size_t(++n)] = qint16(i);
        }
        column[0] = n;
    }
}

// A TechNum of "3.2" puts the element's index in groups[2].Positions[1]. Slots that no element
// names keep the caller's value.
void BuildEquipGroups(const Tables& tables, TubeGroupTable& groups)
{
    std::vector<int> positions;
    for (int i = 1; IsEquipIndex(tables, i); ++i) {
        const EquipRecord& eq = tables.Equip[size_t(i)];
        if (eq.InUse != 0 && eq.PictureType == PictureKind::PipePosition)
            positions.push_back(i);
    }
    for (int k = 0; k < TubeGroupCount; ++k) {
        qint16 found = 0;
        for (int i : positions) {
            const QStringList parts = tables.Equip[size_t(i)].TechNum.left(16).split(QLatin1Char('.'));
            if (parts.size() < 2)
                continue;
            const std::optional<qint16> pipe = NumberPart(parts.at(0));
            const std::optional<qint16> position = NumberPart(parts.at(1));
            if (!pipe || *pipe - 1 != k || !position || *position == 0)
                continue;
            if (*position < 1 || *position > TubePositions)
                continue;
            groups[size_t(k)].Positions[size_t(*position - 1)] = qint16(i);
            ++found;
        }
        // The number of elements matched, not the highest position: "3.1" and "3.4" give 2.
        groups[size_t(k)].Count = found;
    }
}

void InitRouteKinds(Tables& tables, const RouteToolbars& toolbars, RouteCycleState& routeCycle)
{
    // The toolbar holds one record per route of the largest route table.
    const int routes = std::min<int>({ tables.RouteCount, int(tables.Routes.size()), MaxRouteCount });
    bool anyKind = false;
    for (int r = 0; r < routes; ++r) {
        tables.Routes[size_t(r)].Kind = toolbars.Toolbars[size_t(r)].RouteKind;
        anyKind = anyKind || tables.Routes[size_t(r)].Kind > 0;
    }
    // Must come before the loop below, which writes into these records through Seq; assigning
    // later would wipe the flags.
    if (anyKind) {
        routeCycle.StartStopSeq.assign(size_t(std::max<int>(tables.RouteCount, 0)), StartStopSeqRecord {});
    }
    for (int r = 0; r < routes; ++r) {
        RouteRecord& route = tables.Routes[size_t(r)];
        const ToolbarRecord& bar = toolbars.Toolbars[size_t(r)];
        // Kind 0 keeps its flags in the route record, kind 1 in its start/stop record; other kinds
        // take only the kind itself.
        if (route.Kind == 0) {
            route.ContinueOnFailure = bar.NoStopOnFailure;
            route.Blocked = bar.Blocked;
        } else if (route.Kind == 1) {
            StartStopSeqRecord& seq = routeCycle.Seq(r);
            seq.NoStopOnFailure = bar.NoStopOnFailure;
            seq.Deblocked = bar.Blocked;
            seq.ClearRunningDeblock = bar.MillOption;
        }
    }
}

void InitRouteLabelCaptions(const Tables& tables, const RouteToolbars& toolbars, MainWindowDisplay& window)
{
    // Routes without a toolbar record keep their present caption.
    const int routes = std::min<int>({ tables.RouteCount, int(toolbars.Toolbars.size()), MaxRouteCount });
    for (int r = 0; r < routes; ++r)
        window.RouteLabel(r + 1).Caption = Trim(toolbars.Toolbars[size_t(r)].Label);
}

}  // namespace granary
