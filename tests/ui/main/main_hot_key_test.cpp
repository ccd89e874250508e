// The main window's hot key: the load registers none; a key registered on it
// brings the window forward with the equipment search.
#include "ui/main/general_window.h"

#include "support/demo_main_window.h"
#include "ui/operator/equip_search_ui.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

class MainHotKey : public test::DemoMainWindowTest
{
protected:
    void SetUp() override { OpenDemoMainWindow(); }

    SearchEquipNew* ShownSearch() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<SearchEquipNew*>(w); s && s->isVisible())
                return s;
        return nullptr;
    }
};

TEST_F(MainHotKey, TheLoadRegistersNoHotKey)
{
    EXPECT_NE(window->EngineDebugFlag(), 0);
    EXPECT_TRUE(window->HotKey().Keys().empty());
    EXPECT_EQ(window->HotKey().Window(), nullptr);
}

TEST_F(MainHotKey, TheRegisteredKeyRestoresTheWindowAndOpensTheEquipmentSearch)
{
    window->HotKey().Attach(window.get());
    ASSERT_FALSE(window->HotKey().RegisterKey("Activate", 70, 2));
    ASSERT_EQ(ShownSearch(), nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    SearchEquipNew* search = ShownSearch();
    ASSERT_NE(search, nullptr);

    // From a minimised window the key restores it first.
    search->hide();
    window->showMinimized();
    window->HotKey().WindowProc(window.get(), cRegHotKey::WM_HOTKEY, window->HotKey().Keys()[0].Id, 0);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_NE(ShownSearch(), nullptr);
    window->HotKey().Clear();
}

}  // namespace
}  // namespace granary
