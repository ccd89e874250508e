// The silo-system window on the demonstration station: "СВОЙСТВА" of a silo
// opens it, "ремонт" rewrites the silo file at once, "ТЕЛЕЖКА" shows the
// tripper car's addresses, and a pick of another element or a resize of the
// main window unloads both windows.
#include "exchange/silo_file.h"
#include "model/settings.h"
#include "support/demo_main_window.h"
#include "ui/main/element_menus.h"
#include "ui/operator/silo_system_window_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

template <typename W> W* TopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString Png(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name + QStringLiteral(".png");
}

class DemoSiloSystem : public test::DemoMainWindowTest
{
protected:
    void SetUp() override
    {
        OpenDemoMainWindow();
        if (HasFatalFailure())
            return;
        silo8 = FindItem(QStringLiteral("Силос 8"));
        silo1 = FindItem(QStringLiteral("Силос 1"));
        ASSERT_NE(silo8, 0);
        ASSERT_NE(silo1, 0);
    }
    void TearDown() override { Settle(); }

    QByteArray SiloFile() const
    {
        return folder.ReadBytes(QStringLiteral("DATA/demo.syl"));
    }

    int silo8 = 0;
    int silo1 = 0;
};

TEST_F(DemoSiloSystem, PropertiesOfASiloOpenItsCorpsAndRepairIsWrittenAtOnce)
{
    const QByteArray before = SiloFile();
    ASSERT_EQ(before.size(), SiloGroupCount * SiloGroupRecordSize);
    ChooseMenuItem(silo8, "mnuSylProp");
    ASSERT_FALSE(HasFatalFailure());
    prop_Silo* d = TopLevel<prop_Silo>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Силос 8"));
    EXPECT_EQ(d->Find<QLabel>(QStringLiteral("labSy"))->text(), QStringLiteral("sy=7"));
    // No corps was shown before: none is chosen and the buttons are blank.
    for (int s = 0; s < 3; ++s) {
        EXPECT_FALSE(d->optSylcor(s)->isChecked());
        EXPECT_TRUE(d->optSylcor(s)->text().isEmpty());
    }
    EXPECT_FALSE(d->optSyl(0)->isEnabled());
    // A tripper car serves the silo system.
    EXPECT_TRUE(d->comTroll()->isVisible());
    EXPECT_TRUE(d->Find<QCheckBox>(QStringLiteral("chkPos"))->isChecked());
    d->chkRep()->click();
    EXPECT_FALSE(d->chkRep()->isChecked());
    EXPECT_EQ(SiloFile(), before);

    QTest::mouseClick(d->optSylcor(0), Qt::LeftButton);
    EXPECT_EQ(d->optSylcor(0)->text(), QStringLiteral("силкорпус 4"));
    EXPECT_EQ(d->optSyl(5)->text(), QStringLiteral("силос12*"));
    EXPECT_EQ(d->optSyl(6)->text(), QStringLiteral("силос"));
    QTest::mouseClick(d->optSyl(1), Qt::LeftButton);
    EXPECT_EQ(d->Find<QLineEdit>(QStringLiteral("txtNumSyl"))->text(), QStringLiteral("08"));
    EXPECT_EQ(d->Find<QLineEdit>(QStringLiteral("txtCodePos"))->text(), QStringLiteral("8"));
    d->chkRep()->click();
    EXPECT_TRUE(d->chkRep()->isChecked());
    // Record 8, section 0, silo place 1: the low byte of the word.
    QByteArray expected = before;
    const int at = 7 * SiloGroupRecordSize + 2 + 4 + 1 * 2;
    expected[at] = char(expected[at] | 0x80);
    EXPECT_EQ(SiloFile(), expected);
    EXPECT_EQ(station->tables.SiloGroups[7].Sections[0].Silos[1] & 0x80, 0x80);
    EXPECT_TRUE(d->grab().save(Png(QStringLiteral("prop_Silo"))));

    QTest::mouseClick(d->comTroll(), Qt::LeftButton);
    prop_TrippingCar* t = TopLevel<prop_TrippingCar>();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->chkExist(2)->isChecked());
    EXPECT_TRUE(t->chkPhase(2)->isChecked());
    EXPECT_EQ(station->tables.Equip[size_t(silo8)].Chan[2].Flags, 3);
    EXPECT_EQ(t->txtAdr1(8)->text(), QStringLiteral("23"));
    EXPECT_EQ(t->txtAdr1(24)->text(), QStringLiteral("1"));
    EXPECT_EQ(t->txtAdr1(25)->text(), QStringLiteral("3"));
    EXPECT_EQ(t->txtTimeOut()->text(), QStringLiteral("30"));
    EXPECT_TRUE(t->grab().save(Png(QStringLiteral("prop_TrippingCar"))));

    // Unloading the silo-system window takes the tripper-car window along.
    d->close();
    Settle();
    EXPECT_EQ(TopLevel<prop_Silo>(), nullptr);
    EXPECT_EQ(TopLevel<prop_TrippingCar>(), nullptr);
}

TEST_F(DemoSiloSystem, AnotherPickOrAResizeUnloadsTheWindows)
{
    ChooseMenuItem(silo1, "mnuSylProp");
    ASSERT_FALSE(HasFatalFailure());
    prop_Silo* d = TopLevel<prop_Silo>();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->comTroll()->isVisible());
    // The same element picked again keeps it.
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, ItemCentre(silo1));
    Settle();
    ASSERT_NE(TopLevel<prop_Silo>(), nullptr);
    QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, ItemCentre(silo8));
    Settle();
    EXPECT_EQ(TopLevel<prop_Silo>(), nullptr);

    // The equipment menu's properties item of a silo system opens it too.
    QAction* properties = window->Menus()->Item(QStringLiteral("mnuEquip1"), 10);
    ASSERT_NE(properties, nullptr);
    properties->trigger();
    d = TopLevel<prop_Silo>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Logic().Element(), silo8);
    QTest::mouseClick(d->comTroll(), Qt::LeftButton);
    ASSERT_NE(TopLevel<prop_TrippingCar>(), nullptr);
    window->resize(window->size() + QSize(-40, -40));
    Settle();
    EXPECT_EQ(TopLevel<prop_Silo>(), nullptr);
    EXPECT_EQ(TopLevel<prop_TrippingCar>(), nullptr);
}

}  // namespace
}  // namespace granary
