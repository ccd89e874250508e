// The route toolbar of the main window: the checks of its buttons, and a
// route of the demonstration elevator run by an operator from the real main
// window with mouse clicks: points picked on the mimic, selected, prepared,
// started and confirmed, stopped planned and stopped at once.
#include "ui/main/route_toolbar_ui.h"
#include "support/event_wait.h"
#include "ui/main/workplace_toolbar.h"

#include "alarms/daily_log.h"
#include "alarms/route_archive.h"
#include "exchange/remote_command_server.h"
#include "exchange/remote_report.h"
#include "interlocks/start_permission.h"
#include "link/controller_frame.h"
#include "link/frame_dispatcher.h"
#include "mimic/mimic_selection.h"
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_step.h"
#include "startup/input_password.h"
#include "startup/project_description.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/plant_fixture.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "ui/main/element_menus.h"
#include "ui/main/general_window.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_spinners.h"
#include "ui/main/status_area.h"
#include "ui/main/status_commands.h"
#include "ui/operator/start_stop_ui.h"
#include "util/cp1251.h"
#include "support/test_app.h"
#include "util/twips.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

constexpr int Belt = 7;
constexpr int Silo = 18;

// The toolbar's handler on a plant of its own, without widgets.
struct ToolbarPlant
{
    ToolbarPlant()
    {
        test::TestApp();
        plant.AddRoutes(8);
        plant.clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(11, 12, 13)));
        plant.AddItem(1, ElementMode::Machine, PictureKind::Bunker);
        plant.AddItem(Belt, ElementMode::Machine, PictureKind::Conveyor);
        plant.AddItem(Silo, ElementMode::Silo, PictureKind::Silo);
        ctx = std::make_unique<PlantContext>(plant.Context());
        menus = std::make_unique<ElementMenus>(*ctx, selection);
        picking = std::make_unique<MimicPicking>(*ctx, selection, *menus, sensorsSuppressed);
        toolbar = std::make_unique<RouteToolbar>(*ctx, *picking);
        toolbar->windows.showStartStop = [this] { ++startStopShown; };
        toolbar->windows.showSend = [this] { ++sendShown; };
    }
    // Presses a button and hands the click on, as the tool button does.
    void Click(const char* key)
    {
        toolbar->Button(QString::fromLatin1(key))->Value = 1;
        toolbar->Toolbar1_ButtonClick(QString::fromLatin1(key));
    }
    qint16 Value(const char* key) { return toolbar->Button(QString::fromLatin1(key))->Value; }
    RouteRecord& Route(int n) { return plant.tables.Routes[size_t(n - 1)]; }
    QString Failure() const { return ctx->mainWindow.FailureMsg; }

    test::PlantFixture plant;
    std::unique_ptr<PlantContext> ctx;
    MimicSelection selection;
    bool sensorsSuppressed = false;
    std::unique_ptr<ElementMenus> menus;
    std::unique_ptr<MimicPicking> picking;
    std::unique_ptr<RouteToolbar> toolbar;
    int startStopShown = 0;
    int sendShown = 0;
};

TEST(RouteToolbar, StartChecksTheRouteNumberItsPreparationAndItsOwner)
{
    ToolbarPlant p;
    // No route on the toolbar: the button comes up and nothing else happens.
    p.Click("tbr1Start");
    EXPECT_EQ(p.Value("tbr1Start"), 0);
    EXPECT_TRUE(p.Failure().isEmpty());
    EXPECT_EQ(p.startStopShown, 0);

    p.ctx->routeCycle.CurRouteNum = 7;
    p.Click("tbr1Start");
    EXPECT_EQ(p.Failure(), QStringLiteral("Пуск невозможен!Маршрут7 не подготовлен![11:12:13]"));
    EXPECT_EQ(p.Value("tbr1Start"), 0);

    p.Route(7).Status = 2;
    p.Route(7).RemoteSet = -1;
    p.Click("tbr1Start");
    EXPECT_EQ(p.Failure(), QStringLiteral("Пуск невозможен!Маршрут 7 управляется с другого рабочего места![11:12:13]"));
    EXPECT_EQ(p.startStopShown, 0);

    // A route whose last start failed starts again through the confirmation.
    p.Route(7).RemoteSet = 0;
    p.Route(7).Status = 3;
    p.Route(7).AccidEquip = 9;
    p.Click("tbr1Start");
    EXPECT_EQ(p.startStopShown, 1);
    EXPECT_EQ(p.toolbar->command.RouteCommand, 1);
    EXPECT_FALSE(p.toolbar->command.RouteCommandDone);
    EXPECT_EQ(p.Value("tbr1Start"), 1);
    EXPECT_EQ(p.ctx->tables.Operator.Name, QStringLiteral("НЕЗАРЕГИСТРИРОВАННЫЙ ОПЕРАТОР"));
}

// The failure mark (a machine of the route changed its state) takes a
// working route to the confirmation again, whether or not the toolbar finds
// the route's marks on its machines. A route its rebuild left (status 6 with
// the barcode option) goes on only while it still holds a machine of its
// list; a working route without the mark does not go on.
TEST(RouteToolbar, AFailureMarkStartsAWorkingRouteAgain)
{
    struct Case
    {
        const char* name;
        qint16 status;
        qint16 failMark;
        bool held;
        bool opens;
    };
    for (const Case& c : { Case { "working", 4, -1, false, true }, Case { "working, held", 4, -1, true, true },
             Case { "working, no mark", 4, 0, true, false }, Case { "rebuilt", 6, -1, false, false },
             Case { "rebuilt, held", 6, -1, true, true } }) {
        ToolbarPlant p;
        p.ctx->routeCycle.CurRouteNum = 2;
        RouteRecord& r = p.Route(2);
        r.Status = c.status;
        r.FailMark = c.failMark;
        r.Equipment.Count = 3;
        r.Equipment.Items = { 1, Belt, Silo };
        if (c.held)
            p.plant.tables.EquipState[Belt].RouteMarks[1] = Belt;
        p.Click("tbr1Start");
        EXPECT_EQ(p.startStopShown, c.opens ? 1 : 0) << c.name;
        EXPECT_EQ(p.toolbar->command.RouteCommand, c.opens ? 1 : 0) << c.name;
        EXPECT_EQ(p.Value("tbr1Start"), c.opens ? 1 : 0) << c.name;
        EXPECT_TRUE(p.Failure().isEmpty()) << c.name;
    }
}

TEST(RouteToolbar, SuspendHoldsAMillStartWithItsCountdown)
{
    ToolbarPlant p;
    p.ctx->routeCycle.CurRouteNum = 2;
    p.Route(2).Kind = 1;
    StartStopSeqRecord& seq = p.ctx->routeCycle.Seq(1);
    seq.State = 1;
    seq.Timer = 4200;
    p.Click("tbr1Stop1");
    EXPECT_EQ(seq.State, 5);
    EXPECT_EQ(seq.PausedTimer, 4200);
    EXPECT_EQ(p.Value("tbr1Stop1"), 0);
    // An idle sequence is left as it is.
    seq.State = 0;
    seq.Timer = 100;
    p.Click("tbr1Stop1");
    EXPECT_EQ(seq.State, 0);
    EXPECT_EQ(seq.PausedTimer, 4200);
}

// A route stopped while it is still starting is no longer reported to the
// remote client; a running one stays until the monitor sees its stop.
TEST(RouteToolbar, StopOfAStartingRouteEndsItsRemoteMonitoring)
{
    for (const qint16 status : { 3, 4 }) {
        ToolbarPlant p;
        p.ctx->remote.RouteTexts = { { 2, QStringLiteral("A-->B"), 0, 0, false } };
        p.ctx->routeCycle.CurRouteNum = 3;
        p.Route(3).Status = status;
        p.Click("tbr1Stop1");
        EXPECT_EQ(p.ctx->remote.RouteTexts.size(), status == 3 ? 0u : 1u) << status;
    }
}

TEST(RouteToolbar, PrepareRefusesAnEmptyEndSiloAndCountsRoutesFromOne)
{
    ToolbarPlant p;
    p.ctx->routeCycle.CurRouteNum = 1;
    p.Click("tbr1Select");
    EXPECT_TRUE(p.picking->route.tbr1Select);
    EXPECT_EQ(p.picking->route.SelRouteNum, 1);
    EXPECT_EQ(p.Route(1).Status, 1);

    // Only the start point so far: refused without a message.
    RouteRecord& r = p.Route(1);
    r.BegSyl = 1;
    p.Click("tbr1Prepare");
    EXPECT_EQ(p.Value("tbr1Prepare"), 0);
    EXPECT_TRUE(p.Failure().isEmpty());

    r.EndSyl = Silo;
    r.Selected = 1;
    r.Equipment.Count = 3;
    r.Equipment.Items = { 1, Belt, Silo };
    p.Click("tbr1Prepare");
    EXPECT_EQ(p.Failure(), QStringLiteral("Не набран номер конечного силоса![11:12:13]"));
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(p.Value("tbr1Select"), 1);
    EXPECT_TRUE(p.picking->route.tbr1Select);
    EXPECT_EQ(p.Value("tbr1Prepare"), 0);

    r.NumEndTerminal = QStringLiteral("1").leftJustified(32);
    p.Click("tbr1Prepare");
    EXPECT_EQ(p.Value("tbr1Select"), 0);
    EXPECT_EQ(p.Value("tbr1Prepare"), 1);
    EXPECT_EQ(p.picking->route.SelRouteNum, 1);
    EXPECT_EQ(p.plant.tables.EquipState[Belt].RouteState, 3);

    // A running route is neither selected again nor stopped before it works.
    r.Status = 3;
    p.Click("tbr1Select");
    EXPECT_EQ(p.Value("tbr1Select"), 0);
    EXPECT_EQ(r.Status, 3);
    p.Click("tbr1Stop");
    p.Click("tbr1Rebuild");
    EXPECT_EQ(p.Value("tbr1Stop"), 0);
    EXPECT_EQ(p.startStopShown + p.sendShown, 0);
    r.Status = 4;
    p.Click("tbr1Rebuild");
    EXPECT_EQ(p.sendShown, 1);
    EXPECT_EQ(p.ctx->routeBuild.IntakeCommand, 0);
}

TEST(RouteToolbar, RebuildOpensTheBlockWindowAndARefusedStartItsFaultList)
{
    ToolbarPlant p;
    p.plant.settings.RoutePropsOnRebuild = true;
    p.ctx->routeCycle.CurRouteNum = 1;
    RouteRecord& r = p.Route(1);
    for (int e : { 2, 3, 4, 5, 6 })
        p.plant.AddItem(e, ElementMode::Machine, PictureKind::Conveyor);
    p.plant.tables.Equip[1].PointRole = 1;
    p.plant.tables.Equip[Silo].PointRole = 2;
    r.Equipment.Count = 7;
    r.Equipment.Items = { 1, 2, 3, 4, 5, 6, Silo };
    p.plant.tables.EquipState[3].Blocked = 1;
    p.plant.tables.EquipState[5].Blocked = 1;
    RouteToolbarUi bar(*p.ctx, *p.picking, p.menus.get(), nullptr);

    QTest::mouseClick(bar.Button(QStringLiteral("tbr1Rebuild")), Qt::LeftButton);
    frmRouteProperty* property = bar.RoutePropertyWindow();
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->labBlock()->text(), QStringLiteral("блокировано 3\\деблокировано 2"));
    EXPECT_EQ(property->cmdDeblockRoute()->text(), QStringLiteral("деблокировать маршрут №1"));
    QTest::mouseClick(property->cmdDeblockRoute(), Qt::LeftButton);
    EXPECT_EQ(r.Blocked, 1);
    for (int e : { 2, 3, 4, 5, 6 })
        EXPECT_EQ(p.plant.tables.EquipState[size_t(e)].Blocked, 1) << e;
    EXPECT_FALSE(property->isVisible());

    // A prepared route whose belt has a tripped sensor: the start is refused
    // with the list of the faulty machines.
    p.plant.tables.Sensors.Resize(p.plant.tables.EquipCount);
    SensorRecord& s = *p.plant.tables.Sensors.At(4, 0);
    s.Kind = 1;
    s.Addr[0] = { 0, 2, 3, 4 };
    s.Flags[0] = SensorFlag::NormLow;
    p.plant.images.InputBits.Set(quint8(1), 1, 2, 3);
    p.plant.tables.Equip[4].Name = QStringLiteral("Конвейер 4");
    r.Status = 2;
    QTest::mouseClick(bar.Button(QStringLiteral("tbr1Start")), Qt::LeftButton);
    EXPECT_EQ(bar.StartStopWindow(), nullptr);
    EXPECT_FALSE(bar.Button(QStringLiteral("tbr1Start"))->isChecked());
    frmRouteEmergency* faults = bar.RouteEmergencyWindow();
    ASSERT_NE(faults, nullptr);
    EXPECT_EQ(faults->windowTitle(), QStringLiteral("СПИСОК НЕИСПРАВНОСТЕЙ"));
    EXPECT_EQ(faults->Label1()->text(), QStringLiteral("ПУСК МАРШРУТА №1 НЕВОЗМОЖЕН!"));
    ASSERT_EQ(faults->lstEmerg()->count(), 1);
    EXPECT_EQ(faults->lstEmerg()->item(0)->text(), QStringLiteral("Конвейер 4"));
    EXPECT_EQ(faults->lstEmMsg()->count(), 1);
    EXPECT_EQ(p.Failure(), QStringLiteral(" ПУСК НЕВОЗМОЖЕН! ЕСТЬ СРАБОТАННЫЕ ДАТЧИКИ! [11:12:13]"));
}

using test::DemoDescription;

class DemoRouteOperation : public test::DemoRouteWindowTest
{
protected:
    qint16 Run(int machine) const { return station->tables.EquipState[size_t(machine)].RunState; }
    RouteRecord& Route(int n) { return station->tables.Routes[size_t(n - 1)]; }
    // The status area on the window, laid out and connected as the station does.
    StatusArea* InstallStatusArea()
    {
        auto* area = new StatusArea(window.get());
        StatusAreaConfig config;
        config.ProjectName = station->settings.ProjectName;
        config.BellPresent = station->settings.BellPresent;
        config.ControllerCount = station->settings.ControllerCount;
        config.ControllerList = station->settings.ControllerList;
        config.ScreenTwips = QSize(PixelsToTwips(window->width()), PixelsToTwips(window->height()));
        config.MainWindowHeightTwips = PixelsToTwips(window->height());
        area->ArrangeStatusControls(config);
        area->show();
        area->raise();
        ConnectStatusCommands(*area, *window, *station);
        return area;
    }
    // The window position of every shown button of both toolbars, one
    // "name x,y wxh" a button.
    QStringList ButtonPlaces() const
    {
        QStringList places;
        for (QToolButton* b : window->findChildren<QToolButton*>()) {
            if (!b->isVisible()
                || !(b->objectName().startsWith(QLatin1String("tbr1")) || b->parentWidget() == window->WorkplaceToolbar()))
                continue;
            const QPoint at = b->mapTo(window.get(), QPoint(0, 0));
            places << QStringLiteral("%1 %2,%3 %4x%5").arg(b->objectName()).arg(at.x()).arg(at.y()).arg(b->width()).arg(b->height());
        }
        places.sort();
        return places;
    }
    // Composes route n from its two points, types the end silo's number as
    // the silo box does and prepares it.
    void ComposeAndPrepare(int n, int start, int end, const QString& endSilo)
    {
        OpenRoute(n);
        Press("tbr1Select");
        ASSERT_TRUE(window->Picking()->route.tbr1Select);
        Pick(start);
        Pick(end);
        RouteRecord& r = Route(n);
        ASSERT_EQ(r.Selected, 1) << qPrintable(plant->mainWindow.FailureMsg);
        ASSERT_EQ(r.BegSyl, start);
        ASSERT_EQ(r.EndSyl, end);
        r.NumEndTerminal = endSilo.leftJustified(32);
        Press("tbr1Prepare");
        ASSERT_EQ(r.PrepareDelay, n) << qPrintable(plant->mainWindow.FailureMsg);
        EXPECT_TRUE(bar->Button(QStringLiteral("tbr1Prepare"))->isChecked());
        for (int k = 0; k < 600 && r.PrepareDelay > 0; ++k)
            Tick();
        ASSERT_EQ(r.Status, 2) << qPrintable(r.Label);
        bar->Refresh();
        EXPECT_EQ(r.Label.trimmed(), QStringLiteral("M%1:ГОТОВ").arg(n));
        EXPECT_FALSE(bar->Button(QStringLiteral("tbr1Prepare"))->isChecked());
    }
    // Presses start and confirms; under the demonstration's crop check the
    // route takes its destination's crop, which the operator cannot change.
    void StartConfirmed(int n, bool savePictures)
    {
        Press("tbr1Start");
        frmStartStop* confirm = bar->StartStopWindow();
        ASSERT_NE(confirm, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
        EXPECT_EQ(confirm->windowTitle(), QStringLiteral(" ПОДТВЕРДИТЕ ВЫПОЛНЕНИЕ"));
        EXPECT_EQ(confirm->Label1()->text(), QStringLiteral("КОМАНДА:ПУСК МАРШРУТА  %1:").arg(n));
        QComboBox* crop = confirm->Combo1();
        EXPECT_FALSE(crop->isEnabled());
        EXPECT_EQ(crop->currentText(), station->tables.Crops.CropNames[1]);
        EXPECT_TRUE(bar->Button(QStringLiteral("tbr1Start"))->isChecked());
        if (savePictures) {
            const QString dir = QCoreApplication::applicationDirPath();
            EXPECT_TRUE(bar->grab().save(dir + QStringLiteral("/Toolbar1.png")));
            EXPECT_TRUE(confirm->grab().save(dir + QStringLiteral("/frmStartStop.png")));
        }
        QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(bar->StartStopWindow() == nullptr, test::EventWaitMs);
        EXPECT_EQ(Route(n).Status, 3);
        bar->Refresh();
        EXPECT_FALSE(bar->Button(QStringLiteral("tbr1Select"))->isEnabled());
    }

};

TEST_F(DemoRouteOperation, AnOperatorRunsAndStopsRoutesFromTheMainWindow)
{
    // Route 1: from the intake pit to silo 1.
    ComposeAndPrepare(1, 1, Silo, QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    StartConfirmed(1, true);
    ASSERT_FALSE(HasFatalFailure());
    RouteRecord& r = Route(1);
    QList<int> started;
    for (int k = 0; k < 2000 && r.Status != 4; ++k) {
        Tick();
        for (const int machine : { 2, 3, 7, 8 })
            if (Run(machine) == 3 && !started.contains(machine))
                started.append(machine);
    }
    ASSERT_EQ(r.Status, 4) << qPrintable(r.Label) << qPrintable(plant->mainWindow.FailureMsg);
    // Against the flow: elevator 2, conveyor 2, elevator 1, conveyor 1.
    EXPECT_EQ(started, (QList<int> { 8, 7, 3, 2 }));
    bar->Refresh();
    EXPECT_TRUE(Route(1).Label.trimmed().startsWith(QStringLiteral("M1:РАБОТА/"))) << qPrintable(Route(1).Label);
    EXPECT_FALSE(bar->Button(QStringLiteral("tbr1Start"))->isChecked());
    EXPECT_EQ(station->tables.RouteArchTexts2[0], QStringLiteral("Пшеница 2 класс"));

    // The planned stop, confirmed: the machines stop with the flow.
    Press("tbr1Stop");
    frmStartStop* confirm = bar->StartStopWindow();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->Label1()->text(), QStringLiteral("КОМАНДА:ПЛАНОВЫЙ СТОП МАРШ. 1:"));
    EXPECT_EQ(confirm->lblTxtRoute()->text(), QStringLiteral("Завальная яма---->Силос 1"));
    QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
    EXPECT_EQ(r.Label.trimmed(), QStringLiteral("M1:СТОП(ТР)"));
    QList<int> stopped;
    for (int k = 0; k < 3000 && !(r.Phase == RoutePhase::Idle && r.Timer == 0); ++k) {
        Tick();
        for (const int machine : { 2, 3, 7, 8 })
            if (Run(machine) == 0 && !stopped.contains(machine))
                stopped.append(machine);
    }
    EXPECT_EQ(stopped, (QList<int> { 2, 3, 7, 8 }));
    EXPECT_EQ(r.Status, 0);
    bar->Refresh();
    EXPECT_EQ(Route(1).Label.trimmed(), QStringLiteral("M1:ОСТ."));

    // Route 2 to silo 7, started and stopped at once from its workplace's
    // stop button (the immediate stop of route n is command n + 2).
    ComposeAndPrepare(2, 1, 24, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    StartConfirmed(2, false);
    ASSERT_FALSE(HasFatalFailure());
    RouteRecord& r2 = Route(2);
    for (int k = 0; k < 2000 && Run(8) != 3; ++k)
        Tick();
    ASSERT_EQ(Run(8), 3);
    // The stop button of workplace 2 on Toolbar2 (button 3n - 1).
    QToolButton* stop2 = window->WorkplaceToolbar()->Button(5);
    ASSERT_NE(stop2, nullptr);
    ASSERT_TRUE(stop2->isVisible());
    QTest::mouseClick(stop2, Qt::LeftButton);
    EXPECT_EQ(bar->Toolbar1().command.RouteCommand, 4);
    confirm = bar->StartStopWindow();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->Label1()->text(), QStringLiteral("КОМАНДА:НЕМЕДЛЕННЫЙ СТОП МАРШ 2:"));
    QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
    EXPECT_EQ(r2.Label.trimmed(), QStringLiteral("M2:СТОП"));
    for (int k = 0; k < 100; ++k)
        Tick();
    for (const int machine : { 2, 3, 7, 8, 35 })
        EXPECT_EQ(Run(machine), 0) << machine;

    const QStringList archive = ArchiveLines();
    const auto has = [&](const QString& head) {
        return std::any_of(archive.begin(), archive.end(), [&](const QString& line) { return line.startsWith(head); });
    };
    EXPECT_TRUE(has(QStringLiteral("КОМАНДА:ПУСК МАРШРУТА1:/09:"))) << qPrintable(archive.join('\n'));
    EXPECT_TRUE(has(QStringLiteral("ЗАПУЩЕН МАРШРУТ1:"))) << qPrintable(archive.join('\n'));
    EXPECT_TRUE(has(QStringLiteral("КОМАНДА:ПЛАНОВАЯ ОСТАНОВКА МАРШ1:"))) << qPrintable(archive.join('\n'));
    EXPECT_TRUE(has(QStringLiteral("ОСТАНОВЛЕН М1:/"))) << qPrintable(archive.join('\n'));
    EXPECT_TRUE(has(QStringLiteral("КОМАНДА:ПУСК МАРШРУТА2:/"))) << qPrintable(archive.join('\n'));
    EXPECT_TRUE(has(QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ):/"))) << qPrintable(archive.join('\n'));
    const QString log = DailyLog();
    EXPECT_TRUE(log.contains(QStringLiteral(">>>>>>КОМАНДА:ПУСК МАРШРУТА1:"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral(">>>>>>КОМАНДА:ПЛАНОВАЯ ОСТАНОВКА МАРШ1:"))) << qPrintable(log);
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << qPrintable(dialogs.Texts().join('\n'));
}

// The remote client of the demonstration: it hears of route 1 while the
// route runs, its request for that route starts the intake pit's feeder, and
// the feeder's states and the silo temperature come back.
// The link labels of the status area tell what the controller link does:
// red while no controller answers, green with the group's status answer,
// red again once the link stays silent past the watchdog.
TEST_F(DemoRouteOperation, TheLinkLabelsFollowTheControllersAnswersAndTheWatchdog)
{
    StatusArea* area = InstallStatusArea();
    const auto back = [](const QLabel* label) { return label->palette().color(label->backgroundRole()); };
    const QColor red(255, 0, 0);
    const QColor green(0, 255, 0);
    const std::vector<QLabel*>& labels = area->labNetStat();
    ASSERT_GE(labels.size(), 2u) << "the demonstration lists its controllers";
    QTRY_COMPARE_WITH_TIMEOUT(back(area->lblNet()), red, 30000);
    EXPECT_TRUE(labels[0]->isHidden());

    // The group's status answer: every node answers (0x80).
    QByteArray answer;
    for (int v : { 0, 32, 0, int(FrameType::NetStatus), 0 })
        answer.append(char(v));
    answer.append(QByteArray(32, '\x80'));
    DispatchFrame(answer, station->link.Targets());
    QTRY_COMPARE_WITH_TIMEOUT(back(area->lblNet()), green, 30000);
    EXPECT_TRUE(labels[0]->isVisible());
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Гр"));
    for (size_t k = 0; k < labels.size(); ++k)
        EXPECT_EQ(back(labels[k]), green) << "label " << k;

    // No frame for longer than the watchdog's 7.5 s of main-timer ticks.
    const int interval = station->runtime.engine.Timer1Interval();
    for (int ms = 0; ms <= 7600; ms += interval)
        Tick();
    QTRY_COMPARE_WITH_TIMEOUT(back(area->lblNet()), red, 30000);
    for (size_t k = 0; k < labels.size(); ++k)
        EXPECT_EQ(back(labels[k]), red) << "label " << k;
}

TEST_F(DemoRouteOperation, ARemoteClientFollowsRoute1AndItsRequestStartsThePitFeeder)
{
    constexpr int Feeder = 63;
    StatusArea* area = InstallStatusArea();
    ASSERT_TRUE(area->labBarcodeMsg()->isHidden());
    EXPECT_TRUE(QFileInfo::exists(folder.FilePath(QStringLiteral("NameEquip.xml"))));
    ASSERT_EQ(plant->remote.Auto.size(), 1u);
    RemoteCommandServer& server = station->links.Remote;
    server.Close();
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        server.Port = probe.serverPort();
    }
    server.Open();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.Port);
    QTRY_VERIFY_WITH_TIMEOUT(server.State() == RemoteCommandServer::SocketState::Connected, test::EventWaitMs);
    QByteArray heard;
    const auto hears = [&](const QString& text) {
        heard += client.readAll();
        return FromCp1251(heard).contains(text);
    };

    ComposeAndPrepare(1, 1, Silo, QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    StartConfirmed(1, false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(plant->remote.RouteTexts.size(), 1u);
    for (int k = 0; k < 2000 && Route(1).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(1).Status, 4);
    const QString route1 = QStringLiteral("Завальная яма-->Силос 1");
    QTRY_VERIFY_WITH_TIMEOUT(hears(route1 + QLatin1Char('!')), test::EventWaitMs);
    // The pit's feeder and its sensors are reported every half second.
    QTRY_VERIFY_WITH_TIMEOUT(hears(QStringLiteral("Завальная яма,off!")), test::EventWaitMs);
    EXPECT_TRUE(hears(QStringLiteral("63,off!")));

    client.write(ToCp1251(route1 + QLatin1Char('!')));
    QTRY_VERIFY_WITH_TIMEOUT(plant->remote.DeviceValues.count(0) == 1, test::EventWaitMs);
    // The request shows in the message label with the clock's time.
    EXPECT_FALSE(area->labBarcodeMsg()->isHidden());
    EXPECT_EQ(area->labBarcodeMsg()->text(), route1 + QLatin1Char(' ') + plant->mainWindow.lblTime);
    EXPECT_FALSE(plant->mainWindow.lblTime.isEmpty());
    for (int k = 0; k < 200 && Run(Feeder) != 3; ++k)
        Tick();
    EXPECT_EQ(Run(Feeder), 3) << qPrintable(plant->mainWindow.FailureMsg);
    QTRY_VERIFY_WITH_TIMEOUT(hears(QStringLiteral("Завальная яма,on!")), test::EventWaitMs);
    for (int k = 0; k < 20; ++k)
        Tick();
    EXPECT_TRUE(hears(QStringLiteral("T1;"))) << qPrintable(FromCp1251(heard));
}

TEST_F(DemoRouteOperation, TheOperatorSeesWhyAStepIsRefusedAndTypesTheSiloNumberInItsBox)
{
    StatusArea* area = InstallStatusArea();
    QLabel* failure = area->labFailureMsg();
    EXPECT_EQ(failure->text(), QStringLiteral("сообщение об аварии"));

    // Route 2 to silo 7 without its number: the preparation is refused and
    // the failure line says why, large and in red.
    OpenRoute(2);
    Press("tbr1Select");
    Pick(1);
    Pick(24);
    ASSERT_EQ(Route(2).Selected, 1) << qPrintable(plant->mainWindow.FailureMsg);
    Press("tbr1Prepare");
    EXPECT_EQ(Route(2).Status, 1);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), QStringLiteral("Не набран номер конечного силоса!"));
    EXPECT_EQ(failure->font().pointSize(), 24);
    EXPECT_EQ(failure->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_GE(failure->width(), failure->sizeHint().width());
    // A refused start shows its own text in its place.
    Press("tbr1Start");
    EXPECT_EQ(failure->text(), QStringLiteral("Пуск невозможен!Маршрут2 не подготовлен!"));
    // The operator's click acknowledges the failure: the line goes.
    QTest::mouseClick(failure, Qt::LeftButton);
    EXPECT_FALSE(failure->isVisible());
    EXPECT_FALSE(plant->journal.FailureFlash);

    // One click on the silo's number box and the typed number: the box takes
    // it (its tip says so) and the route has its end silo.
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, SiloBox(24));
    QLineEdit* box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = window->Spinners()->SiloEditor()) != nullptr, test::EventWaitMs);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->toolTip(), SiloBoxToolTip());
    EXPECT_TRUE(box->toolTip().contains(QStringLiteral("щёлкните и наберите")));
    QTest::keyClicks(box, QStringLiteral("7"));
    EXPECT_EQ(Route(2).NumEndTerminal.trimmed(), QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(window->Spinners()->SiloEditor() == nullptr, test::EventWaitMs);
    EXPECT_EQ(station->runtime.mimic.Find(24)->Caption, QStringLiteral("7"));
    Press("tbr1Prepare");
    EXPECT_EQ(Route(2).PrepareDelay, 2) << qPrintable(plant->mainWindow.FailureMsg);
    EXPECT_FALSE(failure->isVisible());
}

TEST_F(DemoRouteOperation, ARouteStartRingsTheBellIndicatorAndMovesNoButton)
{
    // Bells 1 and 2 ring the warning (the demonstration's bell list would
    // switch all its bells by one frame, which leaves the indicator alone).
    station->tables.Bells.MultiBell = false;
    StatusArea* area = InstallStatusArea();
    const auto red = [area] { return area->Shape1()->styleSheet().contains(QStringLiteral("#ff0000")); };
    EXPECT_FALSE(red());
    EXPECT_TRUE(area->comStartBell()->text().isEmpty() && !area->comStartBell()->icon().isNull());

    // A start asked too early leaves its failure on the line.
    OpenRoute(1);
    Press("tbr1Start");
    EXPECT_EQ(area->labFailureMsg()->text(), QStringLiteral("Пуск невозможен!Маршрут1 не подготовлен!"));
    plant->routeCycle.RemoteRouteFlag = 0;
    plant->routeCycle.CurRouteNum = 0;
    plant->routeCycle.Window.Toolbar1Visible = false;
    bar->Refresh();

    // The route toolbar appears beside the workplace buttons: they stay put.
    QCoreApplication::processEvents();
    const auto workplaces = [this] { return ButtonPlaces().filter(QStringLiteral("Toolbar2_")); };
    const QStringList idle = workplaces();
    ASSERT_FALSE(idle.isEmpty());
    ComposeAndPrepare(1, 1, Silo, QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    QCoreApplication::processEvents();
    EXPECT_EQ(workplaces(), idle);
    const QStringList before = ButtonPlaces();
    ASSERT_FALSE(before.filter(QStringLiteral("tbr1Start ")).isEmpty());

    StartConfirmed(1, false);
    ASSERT_FALSE(HasFatalFailure());
    bool rang = false;
    QStringList steps;
    RouteRecord& r = Route(1);
    for (int k = 0; k < 2000 && r.Status != 4; ++k) {
        Tick();
        bar->Refresh();
        QCoreApplication::processEvents();
        // The indicator is painted from the bells, whoever rang them.
        ASSERT_EQ(red(), plant->bellSignals.IndicatorRed) << k;
        if (red() && !rang && !area->Text7()->text().isEmpty()) {
            // The window as the operator sees it while the start bell rings.
            EXPECT_TRUE(window->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/route-start.png")));
            rang = true;
        }
        const QString step = area->Text7()->text() + QLatin1Char(' ') + area->Text8()->text();
        if (!area->Text7()->text().isEmpty() && !steps.contains(step))
            steps << step;
        ASSERT_EQ(ButtonPlaces(), before) << qPrintable(step);
    }
    ASSERT_EQ(r.Status, 4);
    EXPECT_TRUE(rang);
    EXPECT_FALSE(red());
    EXPECT_GT(steps.size(), 3) << "the step texts changed while the buttons were watched";
    // They stand in the status area's right-edge boxes.
    EXPECT_EQ(bar->Text7(), area->Text7());
    EXPECT_FALSE(steps.filter(QStringLiteral("Нория 2")).isEmpty()) << qPrintable(steps.join('\n'));
}

// A small main window in a corner of the screen: the confirmation, wider
// than the window, opens over it as far as the screen allows and whole on
// the screen.
TEST_F(DemoRouteOperation, TheConfirmationOverASmallWindowInACornerOpensWholeOnTheScreen)
{
    const QRect area = window->screen()->availableGeometry();
    window->showNormal();
    window->resize(300, 300);
    QCoreApplication::processEvents();
    const QSize size = window->frameGeometry().size();
    const struct
    {
        const char* corner;
        QPoint at;
    } cases[] = {
        { "top left", area.topLeft() },
        { "bottom right", area.bottomRight() + QPoint(1, 1) - QPoint(size.width(), size.height()) },
    };
    for (const auto& c : cases) {
        window->move(c.at);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->frameGeometry().topLeft(), c.at) << c.corner;
        // The stop button of workplace 1: the immediate stop, asked first.
        QTest::mouseClick(window->WorkplaceToolbar()->Button(2), Qt::LeftButton);
        QPointer<frmStartStop> confirm = bar->StartStopWindow();
        ASSERT_TRUE(confirm) << c.corner;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm.data())) << c.corner;
        const QRect frame = confirm->frameGeometry();
        ASSERT_GT(frame.width(), window->frameGeometry().width()) << c.corner;
        EXPECT_TRUE(area.contains(frame))
            << c.corner << " " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // Moved sideways only as far as the edge: still level with the window.
        EXPECT_LE(std::abs(frame.center().y() - window->frameGeometry().center().y()), 4) << c.corner;
        EXPECT_TRUE(frame.left() == area.left() || frame.right() == area.right()) << c.corner;
        QTest::mouseClick(confirm->cmdNo(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm; }, test::EventWaitMs)) << c.corner;
    }
}

TEST_F(DemoRouteOperation, AResizeOfTheMainWindowClosesTheRouteWindows)
{
    // The immediate stop of route 1 asked from its workplace, then a resize.
    bar->ShowStartStopFor(3, 1);
    QPointer<frmStartStop> confirm = bar->StartStopWindow();
    ASSERT_TRUE(confirm && confirm->isVisible());
    window->resize(window->size() + QSize(10, 10));
    QCoreApplication::processEvents();
    EXPECT_TRUE(!confirm || !confirm->isVisible());
}

}  // namespace
}  // namespace granary
