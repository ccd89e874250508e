// The filtration plant's filter menus on the main window: shown only for that
// plant, a chosen stage is checked and the cycle offers its next stage.
#include "sites/site_hooks.h"
#include "plant/plant_context.h"
#include "support/demo_main_window.h"
#include "ui/main/element_menus.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/workplace_toolbar.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

namespace granary {
namespace {

QString SiteDescription(const QString& name)
{
    QString source = qEnvironmentVariable("GRANARY_SOURCE_DIR");
    if (source.isEmpty())
        source = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../.."));
    QFile file(source + QStringLiteral("/tests/sites/") + name + QStringLiteral(".txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

using FiltrationMainWindow = test::DemoMainWindowTest;

TEST_F(FiltrationMainWindow, StageEntriesRunTheCycle)
{
    OpenDemoMainWindow(SiteDescription(QStringLiteral("daderivavu")));
    QMenuBar* bar = window->menuBar();
    ASSERT_TRUE(bar->isVisible());
    ElementMenus& menus = *window->Menus();
    QMenu* filter1 = menus.Menu(QStringLiteral("mnuFiltr01"));
    ASSERT_NE(filter1, nullptr);
    EXPECT_EQ(filter1->title(), QStringLiteral("ФИЛЬТР1"));
    EXPECT_TRUE(filter1->menuAction()->isVisible());
    EXPECT_FALSE(menus.Menu(QStringLiteral("mnu00"))->menuAction()->isVisible());

    // Open ФИЛЬТР1 from the bar and click ЗАПОЛНЕНИЕ.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(filter1->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(filter1));
    QAction* filling = menus.Item(QStringLiteral("mnuFiltr1"), 1);
    QTest::mouseClick(filter1, Qt::LeftButton, {}, filter1->actionGeometry(filling).center());
    EXPECT_TRUE(filling->isChecked());
    EXPECT_EQ(station->runtime.engine.Context().sites.ob_TavelunkaF.FilterStation(0).Stage, 1);
    EXPECT_EQ(menus.Item(QStringLiteral("mnuLastOp1"))->text(), QStringLiteral("ОЖИДАНИЕ"));
    // The next stage comes back with the blink tick's refresh.
    PlantContext& plant = station->runtime.engine.Context();
    TickFilterCycle(plant);
    for (int stage = 0; stage < 6; ++stage)
        EXPECT_EQ(menus.Item(QStringLiteral("mnuFiltr1"), stage)->isEnabled(), stage == 0 || stage == 2) << stage;

    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/frmGeneral1_filters.png");
    EXPECT_TRUE(window->grab().save(png));
}

// The filtration plant hides the workplace toolbar, so the route toolbar does
// not come either: a right press on the menu bar beside its menus opens no
// menu and brings neither toolbar back.
TEST_F(FiltrationMainWindow, ARightPressOnTheMenuBarOpensNoMenuAndShowsNoHiddenToolbar)
{
    OpenDemoMainWindow(SiteDescription(QStringLiteral("daderivavu")));
    QMenuBar* menuBar = window->menuBar();
    ASSERT_TRUE(menuBar->isVisible());
    auto* workplaceBar = qobject_cast<QToolBar*>(window->WorkplaceToolbar()->parentWidget());
    ASSERT_NE(workplaceBar, nullptr);
    ASSERT_FALSE(workplaceBar->isVisible());
    RouteToolbarUi* routes = window->RouteToolbar1();
    ASSERT_FALSE(routes->isVisible());

    const QPoint menuBarEnd(menuBar->width() - 4, menuBar->height() / 2);
    ASSERT_EQ(menuBar->actionAt(menuBarEnd), nullptr);
    EXPECT_FALSE(test::RightPressOpensAPopup(menuBar, menuBarEnd));
    EXPECT_FALSE(workplaceBar->isVisible());
    EXPECT_FALSE(routes->isVisible());
}

TEST_F(FiltrationMainWindow, OtherPlantsHaveNoFilterMenus)
{
    OpenDemoMainWindow();
    EXPECT_FALSE(window->menuBar()->isVisible());
}

}  // namespace
}  // namespace granary
