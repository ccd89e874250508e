// A site's own display on the main window: the BALNIROV interlock's
// countdown in the demonstration box txtCollection.
#include "engine/engine.h"
#include "sites/site_hooks.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "support/demo_main_window.h"
#include "ui/main/status_area.h"
#include "ui/main/status_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

namespace granary {
namespace {

QString BalnirovDescription()
{
    QString source = qEnvironmentVariable("GRANARY_SOURCE_DIR");
    if (source.isEmpty())
        source = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../.."));
    QFile file(source + QStringLiteral("/tests/sites/balnirov.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

using BalnirovMainWindow = test::DemoMainWindowTest;

TEST_F(BalnirovMainWindow, TheInterlockCountdownShowsInTheCollectionBox)
{
    clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)));
    OpenDemoMainWindow(BalnirovDescription());
    ASSERT_FALSE(station->settings.WorkMode);
    // The status area as the program lays it out and connects it.
    StatusAreaConfig config;
    config.ProjectName = station->settings.ProjectName;
    config.WorkMode = false;
    config.ControllerCount = station->settings.ControllerCount;
    config.ControllerList = station->settings.ControllerList;
    StatusArea* area = window->AddStatusArea(config);
    ASSERT_NE(area, nullptr);
    ConnectStatusCommands(*area, *window, *station);
    // The hook alone, the four feeders and item 84 running: a minute of scans.
    PlantContext& plant = station->runtime.engine.Context();
    station->runtime.engine.Timer1_Timer();  // a main tick sets the cycle time
    ASSERT_EQ(plant.cycle.CycleTimeMs, 200);
    for (const int machine : { 54, 69, 32, 33, 84 })
        station->tables.EquipState[size_t(machine)].RunState = 3;
    for (int k = 0; k < 300; ++k)
        plant.sites.ob_baln.RunSiteInterlocks(plant);
    QLineEdit* box = area->txtCollection();
    EXPECT_TRUE(box->isVisible());
    const QString shown = station->runtime.mainWindow.txtCollection;
    EXPECT_EQ(shown, QString::number(180000 - 300 * plant.cycle.CycleTimeMs));
    EXPECT_EQ(box->text(), shown);

    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/frmGeneral1_txtCollection.png");
    EXPECT_TRUE(window->grab().save(png));
}

}  // namespace
}  // namespace granary
