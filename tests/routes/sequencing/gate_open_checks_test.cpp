// The route checks before a gate is opened by hand, the gate supervision of a
// running route and the closing of its gates.
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/flagged_route_stop.h"
#include "commands/gate_open_checks.h"
#include "routes/sequencing/route_groups.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Tests the decisions around a gate on a small plant in which a conveyor feeds a start gate, the
// gate feeds a bin, and a monitor channel is linked to that gate. A fifth item is a gate of the
// same gate system that the route does not hold. The manual checks return whether opening is
// allowed and leave their reason in the failure line, the supervision functions report gates found
// open, and the closing functions are judged by the frames they send. Tests of route gates call
// BuildRouteGroups first, since the checks rely on those groups.
constexpr int Conveyor = 1;
constexpr int StartGate = 2;
constexpr int Bin = 3;
constexpr int Channel = 4;
constexpr int Foreign = 5;

struct GatePlant : PlantFixture
{
    GatePlant()
    {
        AddRoutes(3);
        AddItem(Conveyor, ElementMode::Machine, PictureKind::Conveyor).Flags = 1;
        Eq(Conveyor).Name = QStringLiteral("КОНВЕЙЕР 1").leftJustified(32);
        Eq(Conveyor).NextLinks[0] = StartGate;
        AddItem(StartGate, ElementMode::Gate, PictureKind::Gate).Flags = 1;
        Eq(StartGate).NextLinks[0] = Bin;
        Eq(StartGate).TimeParam = 3;
        Eq(StartGate).GateSystem = 1;
        Eq(StartGate).SeqLinks[0] = Channel;
        AddItem(Bin, ElementMode::Silo, PictureKind::Silo).CropIdx = 7;
        AddItem(Channel, ElementMode::Machine, PictureKind::MonitorChannel).Flags = 1;
        Eq(Channel).Name = QStringLiteral("КАНАЛ").leftJustified(32);
        Eq(Channel).SeqLinks[0] = StartGate;
        AddItem(Foreign, ElementMode::Gate, PictureKind::Gate).GateSystem = 1;
        // The row starts with its member count, followed by the item numbers; row 0 serves gate
        // system 1, to which both gates belong.
        tables.GateGroupTable[0][0] = 2;
        tables.GateGroupTable[0][1] = StartGate;
        tables.GateGroupTable[0][2] = Foreign;
        // Index 1 is the route that the calls below pass as their second argument.
        RouteRecord& r = tables.Routes[1];
        r.Equipment.Count = 3;
        r.Equipment.Items = { Conveyor, StartGate, Bin };
        r.CropIndex = 7;
    }
    EquipRecord& Eq(int i) { return tables.Equip[size_t(i)]; }
    EquipStateRecord& St(int i) { return tables.EquipState[size_t(i)]; }
    // ShowFailureMsg appends the time in brackets, so the text is cut at the first '['. An empty
    // line gives an empty string, which lets a table case expect no message.
    QString LastFailure() const { return mainWindow.FailureMsg.section(QLatin1Char('['), 0, 0); }
};

TEST(CheckGateRouteWork, RefusesUntilTheRouteWorksWithItsConveyorAndCrop)
{
    GatePlant p;
    PlantContext plant = p.Context();
    // Not a route gate yet: passes without a message.
    EXPECT_TRUE(CheckGateRouteWork(plant, StartGate));
    // From here StartGate counts as a gate of the route, so the call that just passed begins to
    // judge the route's state.
    BuildRouteGroups(plant, 2);
    p.tables.Routes[1].Status = 1;
    p.St(Conveyor).RunState = 1;
    struct Case
    {
        const char* name;
        qint16 status, acc, conveyor, crop;
        bool allowed;
        QString text;
    };
    // Each refused row differs from the working row 4, 0, 1, 7 in one value, so its message can
    // come from that value alone.
    const Case cases[] = {
        { "selected only", 1, 0, 1, 7, false, QStringLiteral("Задвижку открывать нельзя - маршрут не в работе") },
        { "failure handled", 4, 1, 1, 7, false, QStringLiteral("Задвижку открывать нельзя - маршрут не в работе") },
        { "conveyor off", 4, 0, 0, 7, false,
            QStringLiteral("Задвижку открывать нельзя - не включено: ") + QStringLiteral("КОНВЕЙЕР 1").leftJustified(32) },
        { "other crop", 4, 0, 1, 8, false, QStringLiteral("Задвижку открывать нельзя - несовпадение культур!") },
        { "working", 4, 0, 1, 7, true, QString() },
    };
    for (const Case& c : cases) {
        // Without this the allowed case, which expects no text, would still see the refusal of the
        // case before it.
        p.mainWindow.FailureMsg.clear();
        p.tables.Routes[1].Status = c.status;
        p.tables.Routes[1].Acc = c.acc;
        p.St(Conveyor).RunState = c.conveyor;
        p.tables.Routes[1].CropIndex = c.crop;
        EXPECT_EQ(CheckGateRouteWork(plant, StartGate), c.allowed) << c.name;
        EXPECT_EQ(p.LastFailure(), c.text) << c.name;
    }
    // A start gate that feeds nothing may always be opened.
    p.Eq(StartGate).NextLinks[0] = 0;
    // Status 1 was refused in the first case, so passing now is due to the missing link alone.
    p.tables.Routes[1].Status = 1;
    EXPECT_TRUE(CheckGateRouteWork(plant, StartGate));
}

TEST(CheckGateInRoute, ForeignGateOfAHeldGateSystem)
{
    GatePlant p;
    PlantContext plant = p.Context();
    EXPECT_TRUE(CheckGateInRoute(plant, Foreign));  // nobody holds the system
    // The route at index 1 now holds StartGate, and with it gate system 1. Foreign is in the same
    // system but carries no mark, so its result changes from here on.
    p.St(StartGate).RouteMarks[1] = 1;
    EXPECT_TRUE(CheckGateInRoute(plant, StartGate));  // held itself

    EXPECT_FALSE(CheckGateInRoute(plant, Foreign));
    EXPECT_EQ(p.LastFailure(), QStringLiteral("Задвижку открывать нельзя - задвижка не входит в маршрут!"));
    // Flag 256 turns the refusal of a foreign gate into a permission with a warning, provided the
    // crop matches: the bin and the route both have crop 7.
    p.Eq(Foreign).Flags = 256;
    p.Eq(Foreign).SystemNum = Bin;  // passes the crop of the bin
    EXPECT_TRUE(CheckGateInRoute(plant, Foreign));
    EXPECT_EQ(p.LastFailure(), QStringLiteral("Открывается задвижка не входящая в маршрут!"));
    // Crop 3 in the bin against 7 in the route brings the refusal back despite flag 256.
    p.Eq(Bin).CropIdx = 3;
    EXPECT_FALSE(CheckGateInRoute(plant, Foreign));
    EXPECT_EQ(p.LastFailure(), QStringLiteral("Задвижку открывать нельзя - несовпадение культур!"));
    p.mainWindow.FailureMsg.clear();
    // With 512 added the gate passes without any message, although the bin still holds the wrong
    // crop.
    p.Eq(Foreign).Flags = 256 + 512;
    EXPECT_TRUE(CheckGateInRoute(plant, Foreign));
    EXPECT_TRUE(p.mainWindow.FailureMsg.isEmpty());
}

TEST(GateSupervision, OpenSystemGateChannelAlarmAndCropMismatch)
{
    GatePlant p;
    p.settings.BellPresent = true;
    PlantContext plant = p.Context();
    BuildRouteGroups(plant, 2);
    RouteRecord& r = p.tables.Routes[1];
    r.Status = 4;
    r.GateGroup = 1;
    r.GateGroupPos = StartGate;
    // 0 means that no gate of the system stands open.
    EXPECT_EQ(FindOpenSystemGate(plant, 1), 0);
    p.St(Foreign).RunState = 1;
    EXPECT_EQ(FindOpenSystemGate(plant, 1), Foreign);

    // The channel's gate is commanded closed: reported once with its alarm.
    EXPECT_EQ(ReportOpenedChannelGate(plant, 1), StartGate);
    EXPECT_TRUE(p.mainWindow.FailureMsg.isEmpty());
    // The return value names the gate on each call, but the message and bell need this -1. The
    // call sets it back to 0, so one alarm is given per arming.
    p.St(Channel).RouteFlag = -1;
    EXPECT_EQ(ReportOpenedChannelGate(plant, 1), StartGate);
    EXPECT_EQ(p.LastFailure(), QStringLiteral("АВАРИЙНО ОТКРЫТА ЗАДВИЖКА ") + p.Eq(Channel).Name);
    EXPECT_EQ(p.bellSignals.Bell1Ms, 10000);
    EXPECT_EQ(p.St(Channel).RouteFlag, 0);

    p.mainWindow.FailureMsg.clear();
    // The bin's crop 9 no longer fits the route's 7, but the report also needs the gate to be
    // open, hence RunState 1 next.
    p.Eq(Bin).CropIdx = 9;
    p.St(StartGate).RunState = 1;
    ReportGateCropMismatch(plant, 1);
    EXPECT_EQ(p.LastFailure(), QStringLiteral("АВАРИЙНО ОТКРЫТА ЗАДВИЖКА - НЕСОВПАДЕНИЕ КУЛЬТУР"));
    p.mainWindow.FailureMsg.clear();
    ReportGateCropMismatch(plant, 1);  // once per opening
    EXPECT_TRUE(p.mainWindow.FailureMsg.isEmpty());
    // A pass that sees the gate closed arms the report again; without it the second opening would
    // stay silent like the repeated call above.
    p.St(StartGate).RunState = 0;
    ReportGateCropMismatch(plant, 1);
    p.St(StartGate).RunState = 1;
    ReportGateCropMismatch(plant, 1);
    EXPECT_FALSE(p.mainWindow.FailureMsg.isEmpty());
}

TEST(GateClosing, RouteGatesLinkedGatesAndFlaggedStop)
{
    GatePlant p;
    // Commands go out as frames in work mode, and the frames are what this test observes.
    p.settings.WorkMode = true;
    p.Eq(StartGate).Chan[0] = { 0, 1, 1, 3 };
    p.Eq(StartGate).ChanMask = 15;
    p.Eq(Conveyor).Chan[0] = { 0, 1, 1, 1 };
    p.Eq(Conveyor).ChanMask = 3;
    PlantContext plant = p.Context();
    BuildRouteGroups(plant, 2);
    p.tables.Routes[1].Status = 4;
    CloseRouteGates(plant, 1);
    EXPECT_TRUE(p.frames.empty());  // already closed
    p.St(StartGate).RunState = 1;
    CloseRouteGates(plant, 1);
    EXPECT_FALSE(p.frames.empty());

    // The flagged stop ends at a start conveyor already off.
    p.frames.clear();
    // With the conveyor off the stop sends nothing and leaves FailReported at 0; with it running
    // the same call sets the mark and sends frames.
    p.St(Conveyor).RunState = 0;
    StopFlaggedRouteEquip(plant, 1);
    EXPECT_TRUE(p.frames.empty());
    EXPECT_EQ(p.St(Conveyor).FailReported, 0);
    p.St(Conveyor).RunState = 1;
    StopFlaggedRouteEquip(plant, 1);
    EXPECT_EQ(p.St(Conveyor).FailReported, 1);
    EXPECT_FALSE(p.frames.empty());
}

}  // namespace
}  // namespace granary::test
