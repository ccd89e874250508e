// The silo panel driven like the operator drives it: clicks frame a box, a
// double click chooses the silo, a right click offers the entries that fit,
// and the silo, crop, weight, tripper and display windows opened from it.
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/plan_file.h"
#include "silos/silo_selection_state.h"
#include "silos/silo_selections.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "support/test_app.h"
#include "ui/operator/silo_panel_ui.h"
#include "ui/operator/silo_value_windows_ui.h"
#include "ui/operator/silo_windows_ui.h"
#include "util/ole_date.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

// Runs the silo panel and the windows it opens against a small plant held in memory, with its
// files in a temporary directory. The fixture builds one selection item, one gate item and one
// block of three silos; a test adjusts these, opens the panel, sends mouse and key events, and
// then reads the plant tables, the recorded dialogs and the saved files. Windows opened from the
// panel are found among its children. The block file does not exist at the start, so its presence
// later stands for a save.
constexpr int Sel = 9;
constexpr int Gate1 = 12;

// Looks at direct children only and keeps the last match, not the first. A window closed earlier
// may still be in the list waiting for its deferred deletion, and new children are appended, so
// the last one is the window just opened. Gives null when there is none.
template <class W> W* Child(QObject* parent)
{
    W* found = nullptr;
    for (QObject* o : parent->children())
        if (auto* w = dynamic_cast<W*>(o))
            found = w;
    return found;
}

// A plant with one bottom selection over a block of three silos, where only silo 2 has a gate and
// only silo 1 is given a weight. Tests that need a top selection with a tripper change PointRole
// to 2 before opening the panel.
struct ChoosingPanel : ::testing::Test
{
    ChoosingPanel()
    {
        test::TestApp();
        plant.settings.ProjectBase = dir.FilePath(QStringLiteral("DATA/elev"));
        plant.settings.ProjectName = QStringLiteral("elev");
        dir.MakeDir(QStringLiteral("DATA"));
        InitBinBlocksPath(
            dir.FilePath(QStringLiteral("DATA")), plant.settings.ProjectBase, plant.siloSelections.Blocks);
        EquipRecord& eq = plant.AddItem(Sel, 71, 71);
        eq.PointRole = 1;
        eq.SavedBinBlock = -1;
        eq.TopSilageSel = -1;
        eq.Name = QStringLiteral("Низ СК1").leftJustified(32);
        // For a selection item, Chan[0] does not hold an input address: Channel is the number of
        // the gate item it lends out, Card becomes the index of the chosen silo, and Flags is -1
        // while a silo is chosen and 0 otherwise.
        eq.Chan[0].Channel = Gate1;
        plant.AddItem(Gate1, 4, 22);
        // Registers the selection object for Sel, which the silo window test later fetches with
        // Find.
        CreateEquipObject(plant.siloSelections, plant.tables, plant.settings, 71, Sel);
        BinBlockRecord b;
        b.Name = QStringLiteral("СК1");
        b.Users = { true, 0, { Sel } };
        b.Silages.Dimensioned = true;
        for (int i = 0; i < 3; ++i) {
            SilageRecord s;
            // The names run 9, 10, 11 while the indexes run 0, 1, 2, so a mix-up of name and index
            // would show.
            s.Name = QString::number(9 + i);
            s.PosX = float(945 * i);
            s.TrolleyPosCode = quint8(i + 1);
            b.Silages.Items.push_back(s);
        }
        SiloGateRecord g;
        g.Channels[0] = { 0, 1, 1, 33 };
        // Choosing silo 2 must copy this time into the TimeParam of the gate item.
        g.TravelTime = 15;
        b.Silages.Items[2].Gates = { true, 0, { g } };
        b.Silages.Items[1].Weight = 1234.4f;
        plant.siloSelections.Blocks.BinBlocks = { b };
        // The highest block index, not the count: one block gives 0.
        plant.siloSelections.Blocks.BinBlockMax = 0;
        plant.tables.Crops.CropCount = 3;
        plant.tables.Crops.CropNames
            = { QStringLiteral("пустой"), QStringLiteral("пшеница"), QStringLiteral("ячмень") };
    }
    // The fixture owns the panel, so deletion on close is switched off; otherwise a closed panel
    // would be deleted a second time by the destructor. A test that opens a second panel must
    // first delete the one held here, because the pointer is overwritten.
    frmSilagesSelProp& Open(bool control = true)
    {
        panel = new frmSilagesSelProp(ctx, Sel, control);
        panel->setAttribute(Qt::WA_DeleteOnClose, false);
        panel->show();
        return *panel;
    }
    // Runs before the members are destroyed, so the panel goes while the plant and context it was
    // built on still exist. A test that never opened a panel leaves null here, which delete
    // accepts.
    ~ChoosingPanel() override { delete panel; }
    QString BlocksFile() { return dir.FilePath(QStringLiteral("DATA/elev_BinBlocks.bin")); }
    // A reference into the live block, so a test sees what the windows wrote and can reset a value
    // between passes.
    SilageRecord& Silo(int i) { return plant.siloSelections.Blocks.BinBlocks[0].Silages.Items[size_t(i)]; }
    // The box index of silo i: the boxes after the design ones, in silo order.
    static qint32 Box(int silo) { return DesignShapeMax + 1 + silo; }

    test::TempStation dir;
    test::PlantFixture plant;
    // Taken from plant, which therefore has to be declared first.
    PlantContext ctx = plant.Context();
    frmSilagesSelProp* panel = nullptr;
};

TEST_F(ChoosingPanel, ALeftClickFramesTheBoxAndAClickOnTheFreeLayoutHidesTheFrame)
{
    frmSilagesSelProp& p = Open();
    SilageBox* box = p.picSilage(1);
    // Confirms that Box() agrees with the panel's own numbering before the later checks rely on
    // it.
    ASSERT_EQ(p.SiloOfBox(Box(1)), 1);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(27, 27));
    EXPECT_EQ(p.CurShapeIdx(), Box(1));
    ASSERT_TRUE(p.shpRect()->isVisible());
    const auto px = [](int twips) { return qRound(twips / 15.0); };
    const QRect b = box->geometry();
    // The frame is laid out in twips, 15 to a pixel, and then rounded. An offset of -10 twips is
    // -0.67 pixel and becomes -1; 40 twips more is 2.67 pixels and becomes 3. A box at x = 63 and
    // 54 wide would get a frame at x = 62 and 57 wide.
    EXPECT_EQ(p.shpRect()->geometry(),
        QRect(px(b.x() * 15 - 10), px(b.y() * 15 - 10), px(b.width() * 15 + 40), px(b.height() * 15 + 40)));
    // The point lies in the top right corner of the layout, clear of the boxes.
    QTest::mouseClick(p.picLayout(), Qt::LeftButton, {}, QPoint(p.picLayout()->width() - 2, 2));
    EXPECT_FALSE(p.shpRect()->isVisible());
    EXPECT_EQ(p.CurShapeIdx(), -1);
}

TEST_F(ChoosingPanel, ADoubleClickChoosesTheSiloAndTheRightClickOffersWhatFits)
{
    MimicElements layout;
    layout.Size(plant.tables.EquipCount);
    layout.Element(Gate1)->Kind = MimicElementKind::Gate;
    // The gate's visibility is kept in the layout and not in the plant tables, so the context
    // needs one before the panel opens.
    ctx.mimic.Layout = &layout;
    frmSilagesSelProp& p = Open();
    QTest::mouseDClick(p.picSilage(2), Qt::LeftButton, {}, QPoint(27, 27));
    EXPECT_EQ(plant.tables.Equip[Sel].Chan[0].Flags, -1);
    EXPECT_EQ(plant.tables.Equip[Sel].Chan[0].Card, 2);
    EXPECT_EQ(plant.tables.Equip[Gate1].TimeParam, 15);
    EXPECT_TRUE(layout.Element(Gate1)->Visible);  // the lent gate's control

    // The menu opens on the press and does not block, so its entries can be read here; it is then
    // closed by hand before the next click.
    QTest::mousePress(p.picSilage(2), Qt::RightButton, {}, QPoint(27, 27));
    EXPECT_EQ(p.MenuBox(), Box(2));
    EXPECT_TRUE(p.mnuDeselectSilage()->isEnabled());
    EXPECT_FALSE(p.mnuSelectSilage()->isEnabled());
    EXPECT_TRUE(p.mnuSilGateRepair()->isVisible());
    EXPECT_TRUE(p.mnuSilGateUnrepair()->isVisible());
    // This entry belongs to a top selection with a tripper; the silo window test sees it appear
    // and the gate entries vanish.
    EXPECT_FALSE(p.mnuTrolleyPosRepair()->isVisible());
    EXPECT_TRUE(p.mnuProperties()->isVisible());
    EXPECT_FALSE(p.mnuCerealCrop()->isEnabled());  // no crop control
    p.mnuSilage()->close();

    // Another silo: only its entries, no gate entries without a gate.
    QTest::mousePress(p.picSilage(0), Qt::RightButton, {}, QPoint(27, 27));
    EXPECT_EQ(p.MenuBox(), Box(0));
    EXPECT_TRUE(p.mnuSelectSilage()->isEnabled());
    EXPECT_FALSE(p.mnuDeselectSilage()->isEnabled());
    EXPECT_FALSE(p.mnuSilGateRepair()->isVisible());
    EXPECT_FALSE(p.mnuSilGateUnrepair()->isVisible());
    // A right click also makes the box the current one, as a left click does.
    EXPECT_EQ(p.CurShapeIdx(), Box(0));
    p.mnuSilage()->close();

    // A prepared route refuses with the titled message.
    plant.tables.EquipState[Sel].RouteState = 3;
    p.mnuSelectSilage()->trigger();
    ASSERT_EQ(plant.dialogs.Count(), 1);
    EXPECT_EQ(plant.dialogs.Messages()[0].text, SiloChoiceText::RouteActive);
    EXPECT_EQ(plant.dialogs.Messages()[0].title, QStringLiteral("Внимание!"));
    EXPECT_FALSE(p.isNotAllowUnload);
    // A refused choice leaves the earlier one in force: silo 2 is still selected.
    EXPECT_EQ(plant.tables.Equip[Sel].Chan[0].Flags, -1);
    plant.tables.EquipState[Sel].RouteState = 0;
    // A double click on the silo already chosen releases it, and the lent gate's control is hidden
    // again.
    QTest::mouseDClick(p.picSilage(2), Qt::LeftButton, {}, QPoint(27, 27));
    EXPECT_EQ(plant.tables.Equip[Sel].Chan[0].Flags, 0);
    EXPECT_FALSE(layout.Element(Gate1)->Visible);
}

TEST_F(ChoosingPanel, TheSiloWindowFromTheMenuChangesTheBlockOnlyWhenAccepted)
{
    EquipRecord& eq = plant.tables.Equip[Sel];
    eq.PointRole = 2;
    // The view lays selection names over the equipment record, so this assignment changes eq
    // itself.
    SiloSelectionView(eq).TripperCar() = 1;
    frmSilagesSelProp& p = Open();
    // Chooses silo 1 of block 0 directly, so the repair mark below falls on a silo in use.
    ASSERT_TRUE(plant.siloSelections.Find(Sel)->SelectTopSilage(0, 1, false));
    QTest::mousePress(p.picSilage(1), Qt::RightButton, {}, QPoint(27, 27));
    EXPECT_TRUE(p.mnuTrolleyPosRepair()->isVisible());
    EXPECT_FALSE(p.mnuSilGateRepair()->isVisible());
    p.mnuSilage()->close();

    p.mnuProperties()->trigger();
    auto* w = Child<frmSilageProp>(&p);
    ASSERT_NE(w, nullptr);
    w->chkRepair()->setChecked(true);
    // The tick lives only in the window until it is accepted, so cancelling must leave both the
    // silo and the disk untouched.
    w->reject();  // "Отмена"
    EXPECT_EQ(Silo(1).InRepair, 0);
    EXPECT_FALSE(QFileInfo::exists(BlocksFile()));

    p.mnuProperties()->trigger();
    w = Child<frmSilageProp>(&p);
    ASSERT_NE(w, nullptr);
    w->chkRepair()->setChecked(true);
    QTest::mouseClick(w->cmdOk(), Qt::LeftButton);
    // True is stored as -1, not 1.
    EXPECT_EQ(Silo(1).InRepair, -1);
    EXPECT_TRUE(QFileInfo::exists(BlocksFile()));
    EXPECT_NE(SiloSelectionState(plant.tables.EquipState[Sel]).TopSiloDirect(), 0);
    EXPECT_EQ(p.picSilage(1)->View().Back, SiloColours::Blue);
}

TEST_F(ChoosingPanel, CropAndWeightNeedTheChiefPassword)
{
    frmSilagesSelProp& p = Open();
    // None configured: refused with a message naming the setting.
    p.ShowCerealCrop(Box(0));
    auto* crop = Child<frmCerealCrop>(&p);
    ASSERT_NE(crop, nullptr);
    QTest::mouseClick(crop->cmdPassw(), Qt::LeftButton);
    ASSERT_EQ(plant.dialogs.Count(), 1);
    EXPECT_TRUE(plant.dialogs.Messages()[0].text.contains(QStringLiteral("[Common]")));
    EXPECT_TRUE(plant.dialogs.Messages()[0].text.contains(QStringLiteral("elev_Devices.ini")));
    EXPECT_TRUE(crop->PasswordStage());
    // Closes the refused window; the next call opens a fresh one that meets the password set
    // below.
    crop->reject();

    plant.settings.devicesCommon.ChiefPassword = QStringLiteral("Glav");
    // Emptied so that the zero count below proves a wrong password brings up no message.
    plant.dialogs.Clear();
    p.ShowCerealCrop(Box(0));
    crop = Child<frmCerealCrop>(&p);
    EXPECT_EQ(crop->txtPassw()->echoMode(), QLineEdit::Password);
    // Differs from the configured password only in the case of one letter, so the comparison must
    // be case sensitive. The box is emptied after the refusal; without that the next typing would
    // be appended to the wrong text.
    QTest::keyClicks(crop->txtPassw(), QStringLiteral("glav"));
    QTest::mouseClick(crop->cmdPassw(), Qt::LeftButton);
    EXPECT_TRUE(crop->txtPassw()->text().isEmpty());
    EXPECT_TRUE(crop->PasswordStage());
    EXPECT_EQ(plant.dialogs.Count(), 0);
    QTest::keyClicks(crop->txtPassw(), QStringLiteral("Glav"));
    QTest::mouseClick(crop->cmdPassw(), Qt::LeftButton);
    ASSERT_FALSE(crop->PasswordStage());
    EXPECT_EQ(crop->ComboCult()->count(), 3);
    EXPECT_EQ(crop->ComboCult()->currentIndex(), 0);
    // Accepting the crop already stored counts as no change: no flag is raised and no file is
    // written.
    QTest::mouseClick(crop->cmdYES(), Qt::LeftButton);  // the same crop
    EXPECT_FALSE(plant.siloSelections.HandOver.CerealCropChanged);
    EXPECT_FALSE(QFileInfo::exists(BlocksFile()));

    p.ShowCerealCrop(Box(0));
    crop = Child<frmCerealCrop>(&p);
    QTest::keyClicks(crop->txtPassw(), QStringLiteral("Glav"));
    QTest::mouseClick(crop->cmdPassw(), Qt::LeftButton);
    // The list position is the crop index itself, so row 2 is stored as CropIdx 2.
    crop->ComboCult()->setCurrentIndex(2);
    QTest::mouseClick(crop->cmdYES(), Qt::LeftButton);
    EXPECT_EQ(Silo(0).CropIdx, 2);
    EXPECT_TRUE(QFileInfo::exists(BlocksFile()));
}

// An entry typed in tonnes and the whole kilograms it must be stored as.
struct WeightCase
{
    const char* typed;
    float storedKg;
};

TEST_F(ChoosingPanel, TheWeightIsEnteredInTonnesToThreeDecimals)
{
    plant.settings.devicesCommon.ChiefPassword = QStringLiteral("Glav");
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    // A fixed clock lets the stored weighing date be compared exactly.
    plant.clock.SetNow(now);
    frmSilagesSelProp& p = Open();
    // Each weight window starts at the password stage, so every opening has to pass it before the
    // weight can be edited.
    auto open = [&] {
        p.ShowActualizeWeight(Box(1));
        auto* w = Child<frmActualizeWeight>(&p);
        QTest::keyClicks(w->txtPassw(), QStringLiteral("Glav"));
        QTest::mouseClick(w->cmdPassw(), Qt::LeftButton);
        return w;
    };
    frmActualizeWeight* w = open();
    EXPECT_EQ(w->txtWeight()->text(), QStringLiteral("1,234"));
    // The silo holds 1234.4 kg, shown as 1,234 t. Saving this unchanged text would cut the weight
    // to 1234 kg, so an entry equal to the one shown must be ignored.
    w->txtWeight()->setText(QStringLiteral("1,234"));  // the weight shown: nothing saved
    QTest::mouseClick(w->cmdYES(), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(BlocksFile()));
    EXPECT_FLOAT_EQ(Silo(1).Weight, 1234.4f);

    w = open();
    w->txtWeight()->setText(QStringLiteral("-1"));
    QTest::mouseClick(w->cmdYES(), Qt::LeftButton);
    ASSERT_EQ(plant.dialogs.Count(), 1);
    EXPECT_EQ(plant.dialogs.Messages()[0].text, QStringLiteral("Ввод отрицательных значений не допускается!"));
    EXPECT_EQ(p.HandOverWindow(), w);  // still open
    w->reject();

    // Tonnes are rounded to three decimals, so 0.0126 becomes 0.013 t, or 13 kg, with either a
    // point or a comma. The entry 1.2344 matches the stored weight but not the text shown, so it
    // is saved as 1234 kg. An empty box means zero.
    for (const WeightCase& c : { WeightCase { "1.2344", 1234 }, WeightCase { "0,0126", 13 },
             WeightCase { "0.0126", 13 }, WeightCase { "", 0 } }) {
        // Restored so that each case starts from the same weight and shown text, whatever the
        // previous one saved.
        Silo(1).Weight = 1234.4f;
        w = open();
        w->txtWeight()->setText(QString::fromUtf8(c.typed));
        QTest::mouseClick(w->cmdYES(), Qt::LeftButton);
        EXPECT_FLOAT_EQ(Silo(1).Weight, c.storedKg) << c.typed;
        EXPECT_EQ(FromOleDate(Silo(1).WeightDate), now) << c.typed;
    }
}

TEST_F(ChoosingPanel, TheDisplayWindowShowsTheStoredBytesAndEnterClosesIt)
{
    plant.tables.MnemoMap.assign(size_t(plant.tables.EquipCount) + 1, MnemoLampRecord {});
    MnemoLampRecord& m = plant.tables.MnemoMap[Sel];
    // Values above 127 are used on purpose: read as signed bytes, 250 and 200 would appear as -6
    // and -56. The first number is the flags, which decide whether the display exists.
    m.Lamp[0] = { 1, 250, 0, 99 };
    m.Lamp[1] = { 7, 3, 200, 9 };
    frmSilagesSelProp& p = Open(false);
    ASSERT_TRUE(p.cmdMnemo()->isEnabled());
    p.cmdMnemo_Click();
    auto* w = Child<prop_SiloMnemo>(&p);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->chkExists()->isChecked());
    const QStringList shown { w->Box(0)->text(), w->Box(1)->text(), w->Box(2)->text(), w->Box(3)->text(),
        w->Box(4)->text() };
    // The three values after the flags of the first lamp, then the middle two of the second; its 7
    // and 9 are not shown.
    EXPECT_EQ(shown, (QStringList { "250", "0", "99", "3", "200" }));
    QPointer<prop_SiloMnemo> alive = w;
    w->activateWindow();
    QTest::keyClick(w, Qt::Key_Return);
    // Deferred deletion waits for the event loop, which the test does not return to, so the
    // pending deletes are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(p.isNotAllowUnload);

    delete panel;
    // Cleared at once, so the destructor cannot delete the same panel again if the next one is
    // never made.
    panel = nullptr;
    // Without flags there is no display to show, so a newly opened panel must disable the button.
    m.Lamp[0].Flags = 0;
    EXPECT_FALSE(Open(false).cmdMnemo()->isEnabled());
}

TEST_F(ChoosingPanel, TheTripperButtonWritesTheTripperFieldsIntoThePlan)
{
    EquipRecord& eq = plant.tables.Equip[Sel];
    eq.PointRole = 2;
    SiloSelectionView(eq).TripperCar() = 1;
    eq.TimeParam = 40;
    PlanHeaderRecord header;
    header.PlanPresent = 1;
    header.CapacityCode = 511;
    const QString plan = plant.settings.ProjectBase + QStringLiteral(".pln11");
    // Written before the panel opens, so the file holds the old time of 40 and none of the values
    // set further down.
    ASSERT_TRUE(WritePlanFile(plan, header, plant.tables.Equip));
    frmSilagesSelProp& p = Open(false);
    // After the panel opened, a weight message changed the top silo's fields.
    eq.PictureFile = QStringLiteral("10").leftJustified(64);
    // Changed while the panel is open: if the tripper window saved a copy of the record taken at
    // opening, this crop and the picture text would be lost from the plan.
    eq.CropIdx = 2;
    QTest::mouseClick(p.cmdTrolley(), Qt::LeftButton);
    auto* t = Child<frmTrolley>(&p);
    ASSERT_NE(t, nullptr);
    t->txtTimeOut()->setText(QStringLiteral("50"));
    QTest::mouseClick(t->cmdOk(), Qt::LeftButton);
    // The panel has already taken up the change and cleared its mark by the time the click
    // returns.
    EXPECT_FALSE(p.WorkTrolleyChanged());
    EXPECT_EQ(eq.TimeParam, 50);
    EXPECT_EQ(eq.CropIdx, 2);
    // Read back from disk, since the checks on eq show only the table in memory.
    const std::optional<EquipRecord> stored = ReadEquipRecord(plan, Sel);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->TimeParam, 50);
    EXPECT_EQ(stored->CropIdx, 2);
    EXPECT_EQ(stored->PictureFile.trimmed(), QStringLiteral("10"));
}

}  // namespace
}  // namespace granary
