/*
 * Turns a route whose machines have started into a working one and passes the change on to
 * whatever follows it. SetRouteWorking fills the route record and its status label first, then
 * does the archive entry, the drawing and the equipment marks, then the scale, and finally the
 * shared record and the bells; the later steps read values the earlier ones stored. The route log
 * is a separate path: LogRouteStart builds its line with RouteLogLine and appends it through
 * AppendRouteLog, and SetRouteWorking does not call it.
 */
#include "routes/sequencing/route_working.h"

#include "alarms/alarm_bells.h"
#include "alarms/route_archive.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "plant/text_field_view.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_drawing.h"
#include "routes/sequencing/route_failure_monitor.h"
#include "routes/sequencing/route_lists.h"
#include "sites/site_hooks.h"
#include "util/atomic_file.h"
#include "util/clock.h"
#include "util/cp1251.h"
#include "util/ole_date.h"
#include "util/vb_color.h"

#include <QDir>
#include <QFile>

namespace granary {

namespace {

// The index must fit the route count, the mark limit and the stored vector at once. Callers
// therefore need just one null check before they change the record.
RouteRecord* RouteAt(Tables& t, int route)
{
    if (route < 0 || route >= t.RouteCount || route >= RouteMarkCount || size_t(route) >= t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(route)];
}

// An index outside the vector, negative ones included, gives a default value instead of a fault,
// so a route without a crop entry gets an empty name.
template <typename T>
T At(const std::vector<T>& v, int i)
{
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : T();
}

}  // namespace

void SetRouteWorking(PlantContext& plant, int route, bool fromRemote)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    const int n = route + 1;
    r->IndList = 0;
    r->Phase = 4;
    r->Timer = 0;
    // With truncation on, leftJustified yields exactly 32 characters: a longer text is cut, a
    // shorter one padded. Route 0 gives "M1:РАБОТА/ ", 11 characters, followed by 21 blanks.
    r->Label = (QStringLiteral("M") + QString::number(n) + QStringLiteral(":РАБОТА/ ")).leftJustified(32, QLatin1Char(' '), true);
    r->CropName = At(t.RouteCropName, route).leftJustified(32, QLatin1Char(' '), true);
    r->CropIndex = At(t.RouteCropIndex, route);
    r->FlagPanel = 0;
    RouteLabelState& label = plant.mainWindow.RouteLabel(n);
    label.BackColor = VbRgb(0, 255, 0);
    label.ToolTipText = QStringLiteral("РАБОЧИЙ РЕЖИМ");
    label.Enabled = true;
    r->Status = 4;
    r->FailMark = 0;
    // Come to work, it runs every machine of its own: a machine its watch
    // handled in a failed run before (a start given again by "ПУСК" alone
    // keeps those marks) fails it again when it stops now.
    ForgetRouteFailures(plant, route);
    RouteWindowDisplay& w = plant.routeCycle.Window;
    w.tbr1Start.Value = 0;
    ArchRouteStarted(t, plant.settings, plant.clock, plant.tables.Operator.Name, qint16(route));
    DrawRoute(plant, route, 7, r->Joint > 0 ? 2 : 7, 0, RouteListSel::Equipment);
    MarkRouteEquip(t, route, 6, RouteListSel::Equipment);
    MarkRouteEquip(t, route, 6, RouteListSel::SourceSilos);
    w.Text8.clear();
    w.Text7.clear();
    ColorSiteLines(plant);
    // The scale is bound before the report callback runs, so the callback already finds the new
    // mass fields in the route record.
    RecordRouteScale(plant, route);
    if (plant.routeCycle.WriteScaleReport)
        plant.routeCycle.WriteScaleReport(plant);
    // Either sign of a remote origin, the argument or RemoteSet, holds the publishing back. The
    // size is checked here because RouteAt does not look at the shared records.
    if (!fromRemote && r->RemoteSet == 0 && size_t(route) < t.Commut.CommutRoutes.size()) {
        CommutRecord& c = t.Commut.CommutRoutes[size_t(route)];
        // CropName was padded to 32 characters above, so this label always has 24, trailing blanks
        // included.
        c.Label = r->CropName.left(24);
        c.Station = qint16(plant.settings.StationNumber);
        c.Operation = 4;
        c.EndTerminal = r->NumEndTerminal;
        c.BegTerminal = r->NumBegTerminal;
        c.Variant = r->VariantNo;
        if (plant.routeCycle.SaveCommutRecord)
            plant.routeCycle.SaveCommutRecord(route);
    }
    // Working, the route lets go of its start bell; what another route's
    // start or preparation or the operator still rings rings on.
    RouteStartBellsDone(plant, route);
}

void RecordRouteScale(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    // The loop does not stop at the first hit: with scales at items 2 and 5, the fields of item 5
    // overwrite those of item 2.
    for (int k = 0; k < r->Equipment.ItemCount(); ++k) {
        const int i = t.CodeIndex(r->Equipment.Items[size_t(k)]);
        if (!IsEquipIndex(t, i) || t.Equip[size_t(i)].PictureType != PictureKind::Scale)
            continue;
        r->MassValid = -1;
        r->MassEquip = qint16(i);
        r->MassFlag = 0;
        // For a scale, the channel number of its third channel entry serves as the equipment index
        // of its counter; 0 means it has none.
        const qint16 counter = t.Equip[size_t(i)].Chan[2].Channel;
        if (counter != 0 && IsEquipIndex(t, counter)) {
            r->MassStart = TextFieldState(t.EquipState[size_t(counter)]).ShownValue();
            r->MassCarry = -1;
        }
    }
}

QString RouteLogLine(const PlantContext& plant, int route)
{
    const Tables& t = plant.tables;
    if (route < 0 || size_t(route) >= t.Routes.size())
        return {};
    const RouteListRecord& list = t.Routes[size_t(route)].Equipment;
    const int n = list.ItemCount();
    QString text;
    // A code that leads to no equipment still takes its place in the line, with an empty name, so
    // the number of ";" equals the number of items.
    for (int i = 0; i < n; ++i) {
        const qint16 code = list.Items[size_t(i)];
        const int index = t.CodeIndex(code);
        const int position = t.CodePosition(code);
        QString item = IsEquipIndex(t, index) ? t.Equip[size_t(index)].Name.trimmed() : QString();
        if (IsEquipIndex(t, index) && t.Equip[size_t(index)].PictureType == PictureKind::Scale)
            item.prepend(QLatin1Char('@'));
        // Each marker goes in front of the earlier ones, so the order of these tests fixes the
        // order in the text. A scale that is the only item is both first and last and reads
        // "%$@name;".
        if (i == 0)
            item.prepend(QLatin1Char('$'));
        if (i == n - 1)
            item.prepend(QLatin1Char('%'));
        if (position == 1)
            item += QStringLiteral(" <-v");
        else if (position == 2)
            item += QStringLiteral(" ->^");
        text += item + QLatin1Char(';');
    }
    const QDateTime now = plant.clock.Now();
    return QLatin1Char('#') + FormatDate(now.date()) + QLatin1Char(' ') + FormatTime(now.time()) + QLatin1Char('#') + text;
}

void LogRouteStart(PlantContext& plant, int route)
{
    // Without this check a bad index would still append a line, an empty one, because RouteLogLine
    // returns an empty string for it.
    if (route < 0 || size_t(route) >= plant.tables.Routes.size())
        return;
    AppendRouteLog(plant, RouteLogLine(plant, route), QStringLiteral("rou"));
}

bool AppendRouteLog(PlantContext& plant, const QString& line, const QString& extension)
{
    const QString folder = plant.settings.ArchivePath;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // The name comes from the current day, so the first line written on a new day starts a new
    // log.
    const QString name = FormatDate(plant.clock.Now().date()).replace(QLatin1Char('.'), QLatin1Char('_'))
        + QLatin1Char('.') + extension;
    return AppendToFile(QDir(folder).filePath(name), ToCp1251(line + QStringLiteral("\r\n")));
}

}  // namespace granary
