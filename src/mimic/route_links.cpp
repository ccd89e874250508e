/*
 * Gives a mimic line the colour of a route's mode, unless the mode it already shows has
 * precedence, and records the new mode in both the line's LinkKind and the display's LineModes.
 * The stored LinkKind decides the next call, so the order in which routes are drawn matters. On
 * the plant with a lamp panel the same call also sends output commands to the line's controller
 * and adds to two texts kept in the mimic.
 */
#include "mimic/route_links.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "mimic/line_colours.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"

namespace granary {

namespace {

// Frame type 4, command 112: switch an output of a plant controller.
constexpr int LineLampCommand = 112;

// The route ends at a weighing bunker or a ship when its last item is named so.
bool EndsAtWeigher(const PlantContext& plant, const RouteListRecord& list)
{
    // The caller has already checked that Count is at least 1 and fits Items; with a count of 0
    // the index would wrap round.
    const Tables& t = plant.tables;
    const qint32 index = t.CodeIndex(list.Items[size_t(list.Count - 1)]);
    if (!IsEquipIndex(t, index))
        return false;
    const QString name = TrimPlanText(t.Equip[size_t(index)].Name);
    return name == QStringLiteral("Подвесовой бункер") || name == QStringLiteral("Надвесовой бункер")
        || name == QStringLiteral("КОРАБЛЬ");
}

}  // namespace

bool DrawRouteLinkMode(PlantContext& plant, int line, qint16& mode, int route)
{
    Tables& t = plant.tables;
    if (line < 0 || line >= t.MimicLineCount || size_t(line) >= t.MimicLines.Lines.size())
        return false;
    if (route < 0 || size_t(route) >= t.Routes.size())
        return false;
    const RouteListRecord& list = t.Routes[size_t(route)].Equipment;
    // A route without equipment has no end to look at: nothing is drawn.
    if (list.Count < 1 || list.Count > qint16(list.Items.size()))
        return false;
    const bool weigher = EndsAtWeigher(plant, list);
    const bool lampPanel = plant.settings.Site.HasLineLampPanel();
    // The route drawing of the lamp-panel plant tells from this list whether
    // the route reached any line.
    if (lampPanel)
        plant.mimic.LineLinkList += QString::number(line) + QLatin1Char('/');
    // On the lamp-panel plant the line has been noted by now, even if its shown mode then refuses
    // the new one.
    MimicLineRecord& rec = t.MimicLines.Lines[size_t(line)];
    const int shown = rec.LinkKind;
    qint32 color = -1;
    switch (mode) {
    case 1:
        color = LineModeColor(1);
        break;
    case 2:
        if (shown > 6)
            return false;
        color = LineModeColor(2);
        break;
    case 3:
        color = LineModeColor(3);
        break;
    case 4:
        if (t.Routes[size_t(route)].RemoteSet == 0 && shown > 6)
            return false;
        color = LineModeColor(4);
        // This takes effect twice below: LinkKind stores 1 instead of 4, and on the lamp-panel
        // plant the lamp branch runs with value 0.
        mode = LineModeFree;
        break;
    case 5:
        if (shown > 5)
            return false;
        color = LineModeColor(5);
        break;
    case 6:
        if (shown > 6)
            return false;
        color = LineModeColor(6);
        break;
    case 7:
        color = LineModeColor(7);
        break;
    default:
        break;
    }
    // A mode outside 1..7 leaves color at -1: the line keeps its colour, but the mode is still
    // stored.
    if (color >= 0)
        ColorLineValue(plant, line, color);
    if (lampPanel && (mode == 1 || mode == 7)) {
        // With outputs 3 and 4 in mode 7, a route ending at a weigher or ship notes "3,4,5;" and
        // any other "3,4,6;". The note is made even when SendLineLamps sends nothing.
        const int value = mode == 1 ? 0 : weigher ? 5 : 6;
        const int out1 = quint8(rec.LinkValue1);
        const int out2 = quint8(rec.LinkValue2);
        SendLineLamps(plant, rec.LinkValue3, out1, out2, value);
        plant.mimic.RouteLampText += QStringLiteral("%1,%2,%3;").arg(out1).arg(out2).arg(value);
    }
    rec.LinkKind = quint8(mode);
    MimicDisplay& mimic = plant.mimic;
    if (size_t(line) >= mimic.LineModes.size())
        mimic.LineModes.resize(size_t(line) + 1, 0);
    mimic.LineModes[size_t(line)] = mode;
    return true;
}

void DrawRouteLink(PlantContext& plant, int line, qint16 mode, int route)
{
    // The mode is a copy here, so the change from 4 to 1 does not reach the caller.
    DrawRouteLinkMode(plant, line, mode, route);
}

void SendLineLamps(PlantContext& plant, int controller, int first, int second, int value)
{
    if (!plant.settings.LineLampsOn || controller < 1 || controller > 31 || first < 1 || first > 127)
        return;
    // Each output command goes out twice, as the panel lamps' do.
    for (int output : { first, second }) {
        if (output == 0)
            continue;
        // Outputs count from 1 but go out from 0: first 3 and second 0 give two frames carrying 2,
        // and none for the second.
        for (int k = 0; k < 2; ++k)
            plant.SendFrame({ controller, 2, 0, 4, LineLampCommand, (output - 1) & 0xFF, value & 0xFF });
    }
}

}  // namespace granary
