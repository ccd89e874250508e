// The route variant editor: nothing before the service code, the variant
// browser and its removed mark, and the crop modes.
#include "controls/up_down.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_variant_editor.h"
#include "support/plant_fixture.h"
#include "ui/operator/variant_editor_ui.h"
#include "util/cp1251.h"
#include "support/test_app.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// These tests run the variant editor window over a plant with two routes, whose files lie in a
// temporary folder. Each picks a mode from the menu; where the mode is allowed, the service code
// is entered and that mode's own controls are worked with real clicks. The results are checked in
// the plant's tables and, where a click stores something, in the bytes of the file. The fixture
// lays down a file of zeros for the variants, so a changed byte stands out.
constexpr int Variants = 10;

struct VariantEditorFixture : ::testing::Test
{
    VariantEditorFixture()
    {
        TestApp();
        plant.AddRoutes(2);
        // The setting holds the highest variant number, 9, while each route takes up ten records
        // in the table and in the file.
        plant.settings.RouteVariantCount = Variants - 1;
        plant.settings.ProjectBase = dir.path() + QStringLiteral("/proj");
        plant.settings.DataPath = dir.path() + QStringLiteral("/");
        plant.tables.RouteVariants.assign(size_t(2 * Variants), RouteListRecord {});
        for (int i : { 3, 4, 5 })
            plant.AddItem(i, 1, 15).Name = QStringLiteral("Элемент %1").arg(i).leftJustified(32);
        plant.tables.Equip[3].PointRole = 1;
        plant.tables.Equip[5].PointRole = 2;
        // Route 2 has two variants.
        for (int v : { 0, 1 }) {
            // Variant v of route r stands at (r - 1) * 10 + v, counted from 0, so route 2 begins
            // at record 10. Both its variants get the same three items.
            RouteListRecord& list = plant.tables.RouteVariants[size_t(Variants + v)];
            list.Count = 3;
            list.Items[0] = 3;
            list.Items[1] = 4;
            list.Items[2] = 5;
        }
        // Routes are counted from 0 here, so index 1 is route 2. Its variant count feeds the label
        // with the total; route 1 is left without one.
        plant.tables.Routes[1].ComplPathNum = 2;
        QFile pta(plant.settings.ProjectBase + QStringLiteral(".pta"));
        EXPECT_TRUE(pta.open(QIODevice::WriteOnly));
        pta.write(QByteArray(2 * Variants * VariantRecordSize, '\0'));
    }

    // Typing adds to what the box already holds. A second call works after a wrong code only
    // because the window empties the box when it refuses one.
    void Enter(frmEditRoute& window, const QString& code)
    {
        QTest::keyClicks(window.txtPasw(), code);
        QTest::mouseClick(window.Command1(), Qt::LeftButton);
    }

    QTemporaryDir dir;
    PlantFixture plant;
    PlantContext ctx = plant.Context();
};

TEST_F(VariantEditorFixture, RouteVariantsBehindTheServiceCode)
{
    frmEditRoute window(ctx);
    window.show();
    window.mnuEditRoute()->trigger();
    EXPECT_EQ(window.EditMode(), frmEditRoute::RouteVariants);
    EXPECT_FALSE(window.mnuRegime()->isEnabled());
    EXPECT_TRUE(window.txtPasw()->isVisible());
    EXPECT_EQ(window.txtPasw()->echoMode(), QLineEdit::Password);

    Enter(window, QStringLiteral("946"));
    EXPECT_TRUE(window.txtPasw()->text().isEmpty());
    EXPECT_TRUE(window.txtPasw()->isVisible());
    EXPECT_FALSE(window.UpDown2()->isVisible());

    Enter(window, QStringLiteral("862720"));
    EXPECT_FALSE(window.txtPasw()->isVisible());
    ASSERT_TRUE(window.UpDown2()->isVisible());

    // The first click selects route 1 and the second route 2; the variant browser appears only for
    // a route that has variants.
    QTest::mouseClick(window.UpDown2()->UpButton(), Qt::LeftButton);
    EXPECT_FALSE(window.UpDown1()->isVisible());  // route 1 has no variants
    QTest::mouseClick(window.UpDown2()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(window.Label1()->text(), QStringLiteral("ВСЕГО ВАРИАНТОВ:2"));
    ASSERT_TRUE(window.UpDown1()->isVisible());

    // The first step up shows variant 1, which is stored at offset 0 of its route, record 10 of
    // the table.
    QTest::mouseClick(window.UpDown1()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(plant.routeBuild.SelRouteEdit, 2);
    EXPECT_TRUE(window.labNameRout()->text().startsWith(QStringLiteral("Элемент 3")));
    ASSERT_TRUE(window.Check1()->isVisible());
    EXPECT_FALSE(window.Check1()->isChecked());

    QTest::mouseClick(window.Check1(), Qt::LeftButton);
    EXPECT_EQ(plant.tables.RouteVariants[size_t(Variants)].Head, qint16(0x8000));
    QFile pta(plant.settings.ProjectBase + QStringLiteral(".pta"));
    ASSERT_TRUE(pta.open(QIODevice::ReadOnly));
    const QByteArray bytes = pta.readAll();
    // 0x8000 is stored low byte first, so the mark shows up in the second byte of record 10. The
    // count below proves that no other byte of the file changed.
    EXPECT_EQ(quint8(bytes[Variants * VariantRecordSize + 1]), 0x80);
    EXPECT_EQ(bytes.count('\0'), bytes.size() - 1);

    // Back to variant 0 takes the route off the mimic.
    QTest::mouseClick(window.UpDown1()->DownButton(), Qt::LeftButton);
    EXPECT_EQ(plant.routeBuild.SelRouteEdit, 0);
    EXPECT_FALSE(window.Check1()->isVisible());
}

TEST_F(VariantEditorFixture, WithTheNetworkRunningOnlyCropsAreOffered)
{
    plant.settings.WorkMode = true;
    frmEditRoute window(ctx);
    EXPECT_FALSE(window.mnuEditRoute()->isVisible());
    EXPECT_TRUE(window.mnuAddCult()->isVisible());
    // The handler is called past its hidden menu item, so the refusal has to come from the handler
    // itself.
    window.mnuEditRoute_Click();
    EXPECT_EQ(window.EditMode(), frmEditRoute::NoMode);
}

TEST_F(VariantEditorFixture, CropsAreAddedSafely)
{
    frmEditRoute window(ctx);
    window.show();
    window.mnuAddCult()->trigger();
    Enter(window, QStringLiteral("862720"));
    ASSERT_TRUE(window.cmdAddCul()->isVisible());

    // The semicolon separates the two fields of a line in culture.txt, so a name that contains one
    // is refused with a message and nothing is added.
    window.txtCult()->setText(QStringLiteral("Гречиха;1"));
    QTest::mouseClick(window.cmdAddCul(), Qt::LeftButton);
    EXPECT_EQ(plant.dialogs.Texts().size(), 1);
    EXPECT_EQ(plant.tables.Crops.CropCount, 0);

    window.txtCult()->setText(QStringLiteral("Гречиха"));
    QTest::mouseClick(window.cmdAddCul(), Qt::LeftButton);
    QFile file(dir.path() + QStringLiteral("/culture.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A new crop is written with its name in both fields, in the Cyrillic code page and with a
    // carriage return and line feed.
    EXPECT_EQ(file.readAll(), ToCp1251(QStringLiteral("Гречиха;Гречиха\r\n")));
    EXPECT_EQ(window.lstCult()->count(), 1);
}

TEST_F(VariantEditorFixture, CropControlIsSwitchedAndStored)
{
    QFile plan(plant.settings.ProjectBase + QStringLiteral(".pln11"));
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.write(QByteArray(2 * 636, '\0'));
    // The zeroed plan is closed before the window works on it, and the same object is opened again
    // below to read the result.
    plan.close();
    frmEditRoute window(ctx);
    window.show();
    window.mnuSetsReg()->trigger();
    Enter(window, QStringLiteral("862720"));
    ASSERT_TRUE(window.chcEnablCult()->isVisible());
    QTest::mouseClick(window.chcEnablCult(), Qt::LeftButton);
    EXPECT_TRUE(plant.settings.CropControlEnabled);
    ASSERT_TRUE(plan.open(QIODevice::ReadOnly));
    // Bytes 12 to 15 of the first record hold the switch as a 32-bit number, low byte first, so 1
    // reads as 01 00 00 00.
    EXPECT_EQ(plan.readAll().mid(12, 4), QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_TRUE(window.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmEditRoute.png")));
}

}  // namespace
}  // namespace granary::test
