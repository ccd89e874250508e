// The route windows' handlers: the start and stop confirmation with its crop,
// repair and sensor checks and what it archives; the rebuild and join
// question and its other modes; the block counts of the route property window.
#include "alarms/route_archive.h"
#include "exchange/remote_report.h"
#include "exchange/truck_intake.h"
#include "interlocks/start_permission.h"
#include "model/equip_kinds.h"
#include "model/site_profile.h"
#include "plant/element_modes.h"
#include "routes/building/route_commands.h"
#include "routes/sequencing/route_cycle.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "util/cp1251.h"
#include "util/vb_color.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// These numbers serve both as indices into the equipment tables and as codes in the route lists,
// where a plain number carries no position.
constexpr int Belt = 7;
constexpr int Elevator = 8;
constexpr int Silo = 18;
constexpr int Pit = 1;

// Route 1: the intake pit, a belt and an elevator into a silo.
struct CommandPlant : PlantFixture
{
    CommandPlant()
    {
        AddRoutes(8);
        settings.ArchivePath = station.FilePath(QStringLiteral("ARJ"));
        settings.LogPath = station.FilePath(QStringLiteral("LOG"));
        // The clock is fixed because the archive's file name comes from the date and its lines
        // carry the time; ArchiveLines looks for the file of this same day.
        clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30)));
        AddItem(Pit, ElementMode::Machine, PictureKind::Bunker).Name = QStringLiteral("Завальная яма");
        AddItem(Belt, ElementMode::Machine, PictureKind::Conveyor).Name = QStringLiteral("Конвейер 7");
        AddItem(Elevator, ElementMode::Machine, PictureKind::BucketElevatorMainV).Name = QStringLiteral("Нория 8");
        AddItem(Silo, ElementMode::Silo, PictureKind::Silo).Name = QStringLiteral("Силос 1");
        // The order matters: crop 0 is the empty one, so crop index 2 is "Ячмень" and 3 is "Рожь"
        // in the tests below.
        for (const char* crop : { "пустой", "Пшеница", "Ячмень", "Рожь" })
            tables.Crops.CropNames[size_t(tables.Crops.CropCount++)] = QString::fromUtf8(crop);
        RouteRecord& r = Route();
        r.Equipment.Count = 4;
        r.Equipment.Items = { Pit, Belt, Elevator, Silo };
        // The start order runs against the flow, from the silo back to the pit.
        r.StartOrder.Count = 4;
        r.StartOrder.Items = { Silo, Elevator, Belt, Pit };
        r.NumEndTerminal = QStringLiteral("1").leftJustified(32);
        // Status 2 with command 1 is a route ready for its start. A start that goes through moves
        // the status to 3, a refused one leaves it at 2.
        r.Status = 2;
        command.RouteCommand = 1;
    }
    RouteRecord& Route() { return tables.Routes[0]; }
    RouteWindowDisplay& Window() { return plant.routeCycle.Window; }
    QStringList ArchiveLines() const
    {
        // The archive is cut into records of a fixed size. Reading begins one record in, so the
        // first record is not reported, and an incomplete record at the end is dropped. A file
        // that cannot be opened gives no lines, which is how the tests see that nothing was
        // archived.
        QFile file(QDir(settings.ArchivePath).filePath(RouteArchiveName(QDate(2026, 12, 13))));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        QStringList lines;
        for (qsizetype at = ArchiveRecordSize; at + ArchiveRecordSize <= bytes.size(); at += ArchiveRecordSize)
            lines << FromCp1251(bytes.mid(at, ArchiveRecordSize)).trimmed();
        return lines;
    }
    // A tripped sensor on the belt blocks its start.
    void TripBelt()
    {
        // The sensor table needs its size before At can give a record to fill in.
        tables.Sensors.Resize(tables.EquipCount);
        SensorRecord& s = *tables.Sensors.At(Belt, 0);
        s.Kind = 1;
        s.Addr[0] = { 0, 2, 3, 4 };
        s.Flags[0] = SensorFlag::NormLow;
        // The bit's indices 1, 2, 3 are each one less than the 2, 3, 4 in the sensor's address.
        // The sensor is normally low, so a set bit means it has tripped.
        images.InputBits.Set(quint8(1), 1, 2, 3);
    }

    TempStation station;
    PlantContext plant = Context();
    RouteCommandState command;
    StartStopForm form;
};

TEST(StartConfirmation, CropControlChecksTheDestinationsCurrentCropAndStaysOpenOnAMismatch)
{
    CommandPlant p;
    p.settings.CropControlEnabled = true;
    p.tables.Equip[Silo].CropIdx = 3;
    // A crop left from an earlier opening of the window is not the one checked.
    p.form.DestCrop = 1;
    // Loading replaces the stale crop 1 with the silo's own crop 3 and, with crop control on,
    // locks the box to it.
    StartStopLoad(p.plant, p.command, p.form, 1);
    EXPECT_EQ(p.form.labNumRout, QStringLiteral("МАРШРУТ 1"));
    EXPECT_EQ(p.form.Label1, QStringLiteral("КОМАНДА:ПУСК МАРШРУТА  1:"));
    EXPECT_EQ(p.form.lblTxtRoute, QStringLiteral("Завальная яма-->Силос 1"));
    // Opening the window writes no route text: the start's "ДА" takes it.
    EXPECT_EQ(p.tables.RouteArchTexts1[0], QString());
    EXPECT_EQ(p.form.DestCrop, 3);
    EXPECT_FALSE(p.form.ComboEnabled);
    // The list leaves out the empty crop 0, so its positions lag the crop index by one: crop 3
    // stands at position 2.
    EXPECT_EQ(p.form.CropListIndex, 2);
    EXPECT_EQ(p.form.CropText, QStringLiteral("Рожь"));
    EXPECT_EQ(p.form.ChosenCrop, 3);

    // Crop 2 against the silo's 3 forces the mismatch. The refusal clears the crop text and leaves
    // the command undone, so the operator can choose again in the same window.
    p.form.ChosenCrop = 2;
    EXPECT_EQ(StartStopYes(p.plant, p.command, p.form, 1), StartStopResult::StayOpen);
    EXPECT_TRUE(p.plant.mainWindow.FailureMsg.startsWith(QStringLiteral("ПУСК НЕВОЗМОЖЕН,НЕСОВПАДЕНИЕ КУЛЬТУР")))
        << qPrintable(p.plant.mainWindow.FailureMsg);
    EXPECT_TRUE(p.form.CropText.isEmpty());
    EXPECT_FALSE(p.command.RouteCommandDone);
    EXPECT_EQ(p.Route().Status, 2);

    // The crop box emptied: "ДА" does nothing until a crop is chosen.
    EXPECT_EQ(StartStopYes(p.plant, p.command, p.form, 1), StartStopResult::StayOpen);
    // Neither of the two attempts may leave a line behind.
    EXPECT_TRUE(p.ArchiveLines().isEmpty());
}

TEST(StartConfirmation, FixedCropAndTheRepeatedStartAfterAFailedRun)
{
    CommandPlant p;
    // This name is not among the plant's crops, so the text must come from the setting and not
    // from the crop table.
    p.settings.DefaultRouteCrop = QStringLiteral("Кукуруза");
    StartStopLoad(p.plant, p.command, p.form, 1);
    EXPECT_EQ(p.form.CropText, QStringLiteral("Кукуруза"));
    EXPECT_FALSE(p.form.ComboEnabled);

    // The mills start every route with their milling crop.
    for (const char* mill : { "dorv2", "Кельмаданка" }) {
        // A separate plant for each mill, because the first one already carries a default crop
        // that would blur the result.
        CommandPlant m;
        m.settings.Site = MatchSiteProfile(QString::fromUtf8(mill));
        StartStopLoad(m.plant, m.command, m.form, 1);
        EXPECT_EQ(m.form.CropText, QStringLiteral("Помольная партия")) << mill;
        EXPECT_FALSE(m.form.ComboEnabled) << mill;
    }

    CommandPlant q;
    // A failed item left on the route turns the same start command into a repeated start, and the
    // crop is then taken from the text kept for the previous run.
    q.Route().AccidEquip = 9;
    q.tables.RouteArchTexts2[0] = QStringLiteral("Ячмень");
    StartStopLoad(q.plant, q.command, q.form, 1);
    EXPECT_EQ(q.form.CommandText, QStringLiteral("КОМАНДА:ПОВТОРНЫЙ ПУСК МАРШ"));
    EXPECT_EQ(q.form.Label1, QStringLiteral("КОМАНДА:ПОВТОРНЫЙ ПУСК МАРШ  1:"));
    EXPECT_EQ(q.form.CropText, QStringLiteral("Ячмень"));
}

// A confirmed start is monitored for the remote client when a command's
// start-point name is in the confirmed text and BarCode reads True.
TEST(StartConfirmation, RegistersTheRouteForTheRemoteClient)
{
    for (const bool barCode : { false, true }) {
        SCOPED_TRACE(barCode ? "BarCode on" : "BarCode off");
        CommandPlant p;
        p.plant.remote.BarCode = barCode;
        // The first command names another start point and must be passed over; the second matches
        // the pit in the confirmed text.
        p.plant.remote.RouterCommands = { { QStringLiteral("Силос 9"), QStringLiteral("1") },
            { QStringLiteral("Завальная яма"), QStringLiteral("0") } };
        // The default crop fills the box on loading, so "ДА" can follow without a click in the
        // crop list.
        p.settings.DefaultRouteCrop = QStringLiteral("Рожь");
        StartStopLoad(p.plant, p.command, p.form, 1);
        EXPECT_EQ(StartStopYes(p.plant, p.command, p.form, 1), StartStopResult::Unload);
        // The start goes through with BarCode on or off; the switch affects the registration
        // alone.
        ASSERT_EQ(p.Route().Status, 3);
        ASSERT_EQ(p.plant.remote.RouteTexts.size(), barCode ? 1u : 0u);
        if (barCode) {
            // Registered under the index 0, while the window was opened with the route number 1.
            EXPECT_EQ(p.plant.remote.RouteTexts[0].Route, 0);
            EXPECT_EQ(p.plant.remote.RouteTexts[0].Text, QStringLiteral("Завальная яма-->Силос 1"));
            EXPECT_EQ(p.plant.remote.RouteTexts[0].State, 0);
        }
    }
}

TEST(StartConfirmation, RefusedStartsReleaseTheStartButtonAndLeaveNoCommandInTheArchive)
{
    {
        SCOPED_TRACE("device in repair");
        CommandPlant p;
        p.tables.EquipState[Belt].InRepair = 1;
        // The button is set as pressed by hand, so that its release can be seen.
        p.Window().tbr1Start.Value = 1;
        StartStopLoad(p.plant, p.command, p.form, 1);
        StartStopCropClick(p.form, 0);
        EXPECT_EQ(StartStopYes(p.plant, p.command, p.form, 1), StartStopResult::Unload);
        EXPECT_TRUE(p.command.RouteCommandDone);
        // For a device in repair the button is checked after the window has unloaded. With a
        // tripped sensor, below, it must be released by "ДА" itself, as no unload follows there.
        StartStopUnload(p.plant, p.command, p.form);
        EXPECT_EQ(p.Window().tbr1Start.Value, 0);
        EXPECT_EQ(p.Route().Status, 2);
        EXPECT_TRUE(p.ArchiveLines().isEmpty());
    }
    {
        SCOPED_TRACE("tripped sensor");
        CommandPlant p;
        p.TripBelt();
        p.Window().tbr1Start.Value = 1;
        StartStopLoad(p.plant, p.command, p.form, 1);
        StartStopCropClick(p.form, 1);
        // This result differs from a plain unload in asking the caller to show the faults, whose
        // equipment names must be filled in by then.
        EXPECT_EQ(StartStopYes(p.plant, p.command, p.form, 1), StartStopResult::UnloadShowFaults);
        EXPECT_EQ(p.Window().tbr1Start.Value, 0);
        EXPECT_EQ(p.plant.routeCycle.FaultEquipNames, QStringList { QStringLiteral("Конвейер 7") });
        EXPECT_TRUE(p.plant.mainWindow.FailureMsg.startsWith(
            QStringLiteral(" ПУСК НЕВОЗМОЖЕН! ЕСТЬ СРАБОТАННЫЕ ДАТЧИКИ! ")));
        EXPECT_TRUE(p.ArchiveLines().isEmpty()) << qPrintable(p.ArchiveLines().join('\n'));
    }
    {
        SCOPED_TRACE("started");
        CommandPlant p;
        StartStopLoad(p.plant, p.command, p.form, 1);
        // Position 1 in the list is crop 2, "Ячмень", because the empty crop is left out.
        StartStopCropClick(p.form, 1);
        EXPECT_EQ(StartStopYes(p.plant, p.command, p.form, 1), StartStopResult::Unload);
        EXPECT_EQ(p.Route().Status, 3);
        EXPECT_FALSE(p.Window().tbr1Select.Enabled);
        EXPECT_EQ(p.tables.RouteArchTexts2[0], QStringLiteral("Ячмень"));
        // The archived text names the elevator between the two ends, adds the crop after a slash
        // and leaves the belt out; the text in the window has the ends alone.
        EXPECT_EQ(p.tables.RouteArchTexts1[0], QStringLiteral("Завальная яма-->нория1-->Силос 1/Ячмень"));
        EXPECT_EQ(p.command.RouteArchFlags[0], 0);
        const QStringList lines = p.ArchiveLines();
        // One command, one record: a second line would mean the start was archived twice.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("КОМАНДА:ПУСК МАРШРУТА1:/10:20:30//"))) << qPrintable(lines[0]);
    }
}

TEST(StartConfirmation, StopCommandsLabelTheirRouteAndTheTitleBarReleasesBothButtons)
{
    CommandPlant p;
    p.command.RouteCommand = 2;
    StartStopLoad(p.plant, p.command, p.form, 1);
    EXPECT_EQ(p.form.Label1, QStringLiteral("КОМАНДА:ПЛАНОВЫЙ СТОП МАРШ. 1:"));
    EXPECT_EQ(p.form.lblTxtRoute, QStringLiteral("Завальная яма---->Силос 1"));
    EXPECT_FALSE(p.form.ComboEnabled);

    // The immediate stop of route 1 names its ends as stored, 32 characters.
    p.command.RouteCommand = 3;
    // For the immediate stop the number passed is not the route's own: 5 here leads to route 1, as
    // the label and the names show.
    StartStopLoad(p.plant, p.command, p.form, 5);
    EXPECT_EQ(p.form.Label1, QStringLiteral("КОМАНДА:НЕМЕДЛЕННЫЙ СТОП МАРШ 1:"));
    EXPECT_EQ(p.form.lblTxtRoute,
        QStringLiteral("Завальная яма").leftJustified(32) + QStringLiteral("---->Силос ") + p.Route().NumEndTerminal);
    EXPECT_EQ(p.form.YesBackColor, VbRgb(255, 200, 0));

    p.Window().tbr1Start.Value = 1;
    p.Window().tbr1Stop.Value = 1;
    // The command is left undone, as when the window is closed from its title bar; both buttons
    // must come up even though no stop or start was carried out.
    p.command.RouteCommandDone = false;
    StartStopUnload(p.plant, p.command, p.form);
    EXPECT_EQ(p.Window().tbr1Start.Value, 0);
    EXPECT_EQ(p.Window().tbr1Stop.Value, 0);
}

TEST(SendQuestion, RebuildOfAWorkingRouteFreesItAndKeepsItsListsForTheNextPreparation)
{
    for (const bool barCode : { false, true }) {
        SCOPED_TRACE(barCode ? "BarCode on" : "BarCode off");
        CommandPlant p;
        p.plant.remote.BarCode = barCode;
        RouteRecord& r = p.Route();
        r.Status = 4;
        r.Phase = 4;
        r.Selected = 1;
        // Marks every item as held by route index 0, so that the rebuild has something to release;
        // the belt's mark is checked afterwards.
        for (int e : { Pit, Belt, Elevator, Silo }) {
            p.tables.EquipState[size_t(e)].RouteMarks[0] = qint16(e);
            p.tables.EquipState[size_t(e)].RouteState = 6;
        }
        p.plant.routeBuild.RouteStartPoint = Pit;
        p.Window().tbr1Select.Enabled = false;
        p.Window().tbr1Stop.Value = 1;
        // The route on the route toolbar.
        p.plant.routeCycle.CurRouteNum = 1;

        // Refused while the route is not working: the window stays.
        r.Status = 3;
        EXPECT_FALSE(SendYes(p.plant, p.command, 0, RunOf(p.plant, 1)));
        EXPECT_EQ(r.Status, 3);
        // Back to a working route: the refused answer above must have left everything in place for
        // this one.
        r.Status = 4;

        EXPECT_TRUE(SendYes(p.plant, p.command, 0, RunOf(p.plant, 1)));
        // With BarCode on the route ends in status 6 instead of 0; the label, the released marks
        // and the buttons come out the same either way.
        EXPECT_EQ(r.Status, barCode ? 6 : 0);
        EXPECT_EQ(r.Label.trimmed(), QStringLiteral("M1:ОСТ."));
        const RouteLabelState& label = p.plant.mainWindow.RouteLabel(1);
        EXPECT_EQ(label.BackColor, VbRgb(128, 128, 128));
        EXPECT_EQ(label.ToolTipText, QStringLiteral("ВЫКЛ."));
        // The equipment list survives in JoinList1 although the route itself is no longer
        // selected.
        EXPECT_EQ(r.JoinList1, r.Equipment);
        EXPECT_EQ(r.Selected, 0);
        EXPECT_EQ(p.tables.EquipState[Belt].RouteMarks[0], 0);
        EXPECT_TRUE(p.Window().tbr1Select.Enabled);
        EXPECT_EQ(p.Window().tbr1Stop.Value, 0);
        EXPECT_EQ(p.plant.routeBuild.RouteStartPoint, 0);
    }
}

TEST(SendQuestion, TextsButtonsAndWhatNoCancels)
{
    struct Case
    {
        qint16 mode;
        const char* firstLine;
        bool yes, no, exit, noCancels;
    };
    const Case cases[] = {
        { 0, "Вы хотите перестроить маршрут № 2!", true, true, false, true },
        { 1, "Вы хотите использовать маршрут № 2!", true, true, false, true },
        { 2, "Накладная?", true, true, false, false },
        { 3, "Перемещение в силос  12  запрещено!", false, false, true, false },
        { 4, "Не было подтверждения завершения предыдущей выгрузки! ", false, false, true, false },
        { 5, "Ошибка в штрих-коде подтверждения!", false, false, true, false },
        { 6, "Накладная не на ту площадку!", false, false, true, false },
        { 7, "Подтвердите завершение перемещения!", true, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CommandPlant p;
        p.plant.intake.IntakeMessage = QStringLiteral("Накладная?");
        p.plant.intake.IntakeAskedSilo = 12;
        int cancelled = 0;
        // Stands in for the real cancelling and keeps the route number it was called with; 0 means
        // it was not called.
        p.command.unselectRoute = [&](int n) { cancelled = n; };
        SendForm form;
        SendLoad(p.plant.intake, c.mode, 2, form);
        // The label may hold several lines separated by CR LF, so the comparison takes the first
        // one.
        EXPECT_EQ(form.Label1.split(QStringLiteral("\r\n")).first(), QString::fromUtf8(c.firstLine));
        EXPECT_EQ(form.YesVisible, c.yes);
        EXPECT_EQ(form.NoVisible, c.no);
        EXPECT_EQ(form.ExitVisible, c.exit);
        // Asked about route 2 while the toolbar holds route 3 now: that
        // route's selection stays.
        // The join question is answered while route 2 waits for it.
        p.tables.Routes[1].JoinUnanswered = c.mode == 1;
        p.plant.routeCycle.CurRouteNum = 3;
        SendNo(p.plant, p.command, c.mode, RunOf(p.plant, 2));
        EXPECT_EQ(cancelled, 0);
        // Set again before the second answer, so that it starts from the same state whatever the
        // first one did to the flag.
        p.tables.Routes[1].JoinUnanswered = c.mode == 1;
        p.plant.routeCycle.CurRouteNum = 2;
        SendNo(p.plant, p.command, c.mode, RunOf(p.plant, 2));
        // Now that the toolbar holds the route asked about, "НЕТ" cancels its selection in modes 0
        // and 1; the other modes leave it alone.
        EXPECT_EQ(cancelled, c.noCancels ? 2 : 0);
    }
}

TEST(SendQuestion, YesToANewSiloSendsTheTruckRequest)
{
    CommandPlant p;
    TruckIntake& in = p.plant.intake;
    p.tables.Equip[Pit].Chan[2] = { 0, 1, 1, 0 };
    in.IntakeEquip = Pit;
    in.IntakeCardPlatform = 1;
    in.IntakeCardSilo = 312;
    in.IntakeCardCode = QStringLiteral("0103120110359");
    EXPECT_TRUE(SendYes(p.plant, p.command, 2, RunOf(p.plant, 1)));
    // The request is put together from the card: platform 1 written with two digits as 01, then
    // the card code, then the silo.
    EXPECT_EQ(p.tcpQueries, std::vector<QString> { QStringLiteral("запрос;авто 01 0103120110359;силос 312;0\r\n") });
    EXPECT_EQ(in.SentKind, 1);

    // A line the link could not take leaves no intake waiting.
    p.tcpLinkUp = false;
    // The successful request above left this at 1; without the reset the check below could not
    // tell whether the failed one had set it.
    in.SentKind = 0;
    // The answer is still true with the link down, so the window closes although nothing was sent,
    // and the intake is dropped.
    EXPECT_TRUE(SendYes(p.plant, p.command, 2, RunOf(p.plant, 1)));
    EXPECT_EQ(in.IntakeEquip, 0);
    EXPECT_EQ(in.SentKind, 0);
}

TEST(SendQuestion, TheEndOfAMoveIsConfirmedOnTheElementItWasAskedFor)
{
    CommandPlant p;
    p.command.MoveEquipIndex = Silo;
    p.tables.EquipState[Silo].Aux[0] = 5;
    p.tables.EquipState[Belt].Aux[0] = 7;  // the element picked since
    // The confirmation follows MoveEquipIndex: the silo's Aux[0] is cleared and its Aux[3] set,
    // while the belt keeps its 7.
    EXPECT_TRUE(SendYes(p.plant, p.command, 7, RunOf(p.plant, 1)));
    EXPECT_EQ(p.tables.EquipState[Silo].Aux[3], 1);
    EXPECT_EQ(p.tables.EquipState[Silo].Aux[0], 0);
    EXPECT_EQ(p.tables.EquipState[Belt].Aux[0], 7);
}

TEST(RouteProperty, CountsLeaveOutThePointsAndBlockingSetsEveryElement)
{
    CommandPlant p;
    constexpr int Gate = 9, Flap = 10;
    p.AddItem(Gate, ElementMode::Gate, PictureKind::Gate);
    p.AddItem(Flap, ElementMode::Flap, PictureKind::Flap);
    p.AddItem(11, ElementMode::Machine, PictureKind::Conveyor);
    p.AddItem(12, ElementMode::Machine, PictureKind::BucketElevatorN);  // kind 14: not counted
    p.tables.Equip[Pit].PointRole = 1;
    p.tables.Equip[Silo].PointRole = 2;
    RouteRecord& r = p.Route();
    r.Equipment.Count = 8;
    // Of the eight items the two points and item 12 drop out, which leaves belt, elevator, gate,
    // flap and item 11. The flap is listed with position 2, as 2 * 1024 + 10 = 2058, and must be
    // reduced to index 10 before its state is looked up.
    r.Equipment.Items = { Pit, Belt, Elevator, Gate, qint16(Flap + 2 * 1024), 11, 12, Silo };
    p.tables.EquipState[Gate].Blocked = 1;
    p.tables.EquipState[11].Blocked = 1;
    // The pit is flagged too, to show that a point stays out of the counts whatever its flag.
    p.tables.EquipState[Pit].Blocked = 1;
    // The second number counts the items whose Blocked is set, here the gate and item 11; the
    // first counts the other three.
    EXPECT_EQ(RoutePropertyCounts(p.tables, 1), QStringLiteral("блокировано 3\\деблокировано 2"));

    // Sets the route's flag and those of its elements together, so all five counted items move to
    // the second number.
    SetRoutePropertyBlock(p.plant, 1, 1);
    EXPECT_EQ(r.Blocked, 1);
    EXPECT_EQ(p.tables.EquipState[Flap].Blocked, 1);
    EXPECT_EQ(RoutePropertyCounts(p.tables, 1), QStringLiteral("блокировано 0\\деблокировано 5"));

    // The label menu blocks a conveying route's flag only; a route of
    // another kind keeps its flag.
    SetRouteMenuBlock(p.plant, 0, 0);
    EXPECT_EQ(r.Blocked, 0);
    // The flap stays blocked: clearing the route's flag from the menu does not reach the elements.
    EXPECT_EQ(p.tables.EquipState[Flap].Blocked, 1);
    r.Kind = 2;
    SetRouteMenuBlock(p.plant, 0, 1);
    EXPECT_EQ(r.Blocked, 0);
}

}  // namespace
}  // namespace granary::test
