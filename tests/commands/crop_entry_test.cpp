// The crop entry of a bunker top on a real plan file: when the window may
// stay, the password, and what an entry sets (crop numbers, tool tips,
// captions) and writes, link by link, with the links a plan may hold that
// name nothing, the bunker itself or an element twice.
#include "commands/crop_entry.h"
#include "mimic/display_record.h"
#include "model/silo_view.h"
#include "support/plan_file_plant.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace granary::test {
namespace {

// A bunker top fed by the intake, its bunker below (linked), a level sensor
// of the bunker (linked) and the outlet gate and conveyor that follow it.
constexpr int Top = 3;
constexpr int Bottom = 4;
constexpr int Sensor = 5;
constexpr int Outlet = 6;
constexpr int Conveyor = 7;
// Neither linked nor following anything, this item shows that an entry stays within its chain.
constexpr int Untouched = 8;

// Bits of the record's Flags, joined with |. The window needs the first two; the third merely
// decides whether the bunker's own caption changes.
constexpr qint16 BunkerTop = 0x400;
constexpr qint16 CropControl = 0x800;
constexpr qint16 CropCaption = 0x2000;

// Builds the plan in memory only. A test changes what it needs, calls WritePlan if it looks at the
// stored records, and then makes its entry.
struct CropPlant : PlanFilePlant
{
    CropPlant()
    {
        EXPECT_TRUE(station.MakeDir(QStringLiteral("DATA")));
        settings.CropControlEnabled = true;
        const char* names[] = { "пшеница", "рожь", "ячмень" };
        // The third code has 19 characters, more than the 16 of a TechNum, to show how a long name
        // is cut.
        const char* codes[] = { "ПШ", "РЖ", "ЯЧМЕНЬ ПИВОВАРЕННЫЙ" };
        for (int k = 0; k < 3; ++k) {
            tables.Crops.CropNames[size_t(k)] = QString::fromUtf8(names[k]);
            tables.Crops.CropCodes[size_t(k)] = QString::fromUtf8(codes[k]);
        }
        tables.Crops.CropCount = 3;
        // The elements must exist before Add is called, since Add sets the kind and caption of
        // each.
        elements.Size(tables.EquipCount);
        // The blanks around this name are there for the tool tip test, which expects them gone.
        Add(Top, 17, "  Бункер 1 верх ", "Б1", BunkerTop | CropControl);
        Add(Bottom, 17, "Бункер 1", "Б1Н", BunkerTop);
        Add(Sensor, 1, "Датчик Б1", "ДУ", 0);
        Add(Outlet, 4, "Задвижка Б1", "З1", 0);
        Add(Conveyor, 15, "Конвейер 3", "К3", 0);
        Add(Untouched, 15, "Конвейер 4", "К4", 0);
        // Two ways lead on from the bunker: a fixed row of four links, and a chain in which each
        // item names its follower. Here the chain runs from the bunker to the outlet and on to the
        // conveyor.
        Eq(Top).CropLinks = { Bottom, Sensor, 0, 0 };
        SiloView(Eq(Top)).CropFollower() = Outlet;
        SiloView(Eq(Outlet)).CropFollower() = Conveyor;
    }
    void Add(int index, quint8 kind, const char* name, const char* tech, qint16 flags)
    {
        EquipRecord& e = AddItem(index, 1, kind);
        // Name and TechNum are padded to 32 and 16 characters, their fixed widths in the record,
        // so comparisons with them need the same padding.
        e.Name = QString::fromUtf8(name).leftJustified(32);
        e.TechNum = QString::fromUtf8(tech).leftJustified(16);
        e.Flags = flags;
        elements.Element(index)->Kind = MimicElementKind::PictureImage;
        elements.Element(index)->Caption = QString::fromUtf8(tech);
    }
    PlantContext& Plant()
    {
        // The context is made at the first call, after a test has changed settings or records, and
        // kept, so later calls give the same one. It points to this plant's elements.
        if (!context) {
            context.emplace(Context());
            context->mimic.Layout = &elements;
        }
        return *context;
    }
    // An entry of crop `crop` after the window's activation; the records written.
    std::vector<int> Enter(int crop)
    {
        // The order counts: activation clears the choice, so the crop has to be picked after it
        // and before the confirmation. No password is asked for on this path; cmdYES_Click
        // succeeds without cmdPassw_Click.
        CropEntryLogic logic(Plant(), Top, [](const QString&) { return true; });
        EXPECT_TRUE(logic.Form_Activate());
        logic.ComboCult_Click(crop);
        EXPECT_TRUE(logic.cmdYES_Click());
        return logic.Written;
    }
    QString ToolTip(int index) const { return elements.Element(index)->ToolTip; }
    QString Caption(int index) const { return elements.Element(index)->Caption; }

    MimicElements elements;
    std::optional<PlantContext> context;
};

TEST(CropEntry, TheWindowStaysOnlyForACropControlledBunkerTopWhileCropControlIsOn)
{
    struct Case
    {
        const char* name;
        bool control;
        qint16 flags;
        bool stays;
    };
    const Case cases[] = {
        { "crop control off", false, BunkerTop | CropControl, false },
        { "no bunker top", true, CropControl, false },
        { "no crop control", true, BunkerTop, false },
        { "crop-controlled top", true, BunkerTop | CropControl | CropCaption, true },
    };
    for (const Case& c : cases) {
        // A new plant for each case, so no flag or setting carries over.
        CropPlant p;
        p.settings.CropControlEnabled = c.control;
        p.Eq(Top).Flags = c.flags;
        CropEntryLogic logic(p.Plant(), Top, {});
        EXPECT_EQ(logic.Form_Activate(), c.stays) << c.name;
    }

    // Each activation lists every crop once and chooses none.
    CropPlant p;
    CropEntryLogic logic(p.Plant(), Top, {});
    ASSERT_TRUE(logic.Form_Activate());
    // A crop is chosen between the two activations, so that the second has a choice to drop and a
    // filled list that it must not double.
    logic.ComboCult_Click(1);
    ASSERT_TRUE(logic.Form_Activate());
    EXPECT_EQ(logic.CropList, QStringList({ "пшеница", "рожь", "ячмень" }));
    EXPECT_EQ(logic.SelectedCrop, -1);
}

TEST(CropEntry, AWrongPasswordIsToldAndOnlyTheRightOneConfirms)
{
    CropPlant p;
    CropEntryLogic logic(p.Plant(), Top, [](const QString& typed) { return typed == QStringLiteral("Элеватор"); });
    // Wrong case, a leading blank and an empty text: the typed password has to reach the check as
    // it is, since trimming it or ignoring case would let one of the first two through.
    for (const QString& typed : { QStringLiteral("элеватор"), QStringLiteral(" Элеватор"), QString() }) {
        p.dialogs.Clear();
        EXPECT_FALSE(logic.cmdPassw_Click(typed)) << typed.toStdString();
        ASSERT_EQ(p.dialogs.Count(), 1);
        EXPECT_EQ(p.dialogs.Messages()[0].text, QStringLiteral("Неверный пароль"));
        EXPECT_EQ(p.dialogs.Messages()[0].title, QStringLiteral("Ошибка"));
        EXPECT_EQ(p.dialogs.Messages()[0].icon, DialogIcon::Critical);
    }
    EXPECT_FALSE(logic.PasswordConfirmed);
    p.dialogs.Clear();
    EXPECT_TRUE(logic.cmdPassw_Click(QStringLiteral("Элеватор")));
    EXPECT_TRUE(logic.PasswordConfirmed);
    EXPECT_EQ(p.dialogs.Count(), 0);
}

TEST(CropEntry, TheCropGoesToTheBunkerItsLinksAndFollowersAndIntoTheirPlanRecordsAlone)
{
    CropPlant p;
    p.WritePlan();
    // Taken before the entry, as the base for the comparison of the whole file.
    const QByteArray before = p.PlanBytes();

    // The order is fixed too: the bunker, then its links, then the chain of followers.
    EXPECT_EQ(p.Enter(1), std::vector<int>({ Top, Bottom, Sensor, Outlet, Conveyor }));
    QByteArray expected = before;
    for (int i : { Top, Bottom, Sensor, Outlet, Conveyor }) {
        EXPECT_EQ(p.Eq(i).CropIdx, 1) << i;
        EXPECT_EQ(p.Stored(i).CropIdx, 1) << i;
        // The expected file grows from the old bytes by one named record at a time, so a change
        // anywhere else in the plan makes the comparison fail.
        expected = p.PlanWithOnly(expected, i);
    }
    EXPECT_EQ(p.PlanBytes(), expected) << "no other record changed";
    EXPECT_EQ(p.Eq(Untouched).CropIdx, 0);
    // The name without its blanks at either end, no blank at the semicolon.
    EXPECT_EQ(p.ToolTip(Top), QStringLiteral("Бункер 1 верх;рожь"));
    EXPECT_EQ(p.ToolTip(Conveyor), QStringLiteral("Конвейер 3;рожь"));
    EXPECT_TRUE(p.ToolTip(Untouched).isEmpty());
}

TEST(CropEntry, TheShortNameBecomesTheCaptionOfTheBunkerOnlyWhenAskedAndOfEveryLinkedBunkerTop)
{
    {
        // Without "вывод названия культуры" the bunker keeps its caption; its
        // linked bunker top takes the short name all the same.
        CropPlant p;
        p.Enter(2);
        EXPECT_EQ(p.Eq(Top).TechNum, QStringLiteral("Б1").leftJustified(16));
        EXPECT_EQ(p.Caption(Top), QStringLiteral("Б1"));
        // The 19 characters of the code are cut to the first 16, and the caption gets the same cut
        // text.
        EXPECT_EQ(p.Eq(Bottom).TechNum, QStringLiteral("ЯЧМЕНЬ ПИВОВАРЕН"));
        EXPECT_EQ(p.Eq(Bottom).TechNum.size(), 16);
        EXPECT_EQ(p.Caption(Bottom), QStringLiteral("ЯЧМЕНЬ ПИВОВАРЕН"));
        EXPECT_EQ(p.Eq(Sensor).TechNum, QStringLiteral("ДУ").leftJustified(16)) << "not a bunker top";
        EXPECT_EQ(p.Eq(Outlet).TechNum, QStringLiteral("З1").leftJustified(16)) << "a follower, not a link";
    }
    {
        CropPlant p;
        p.Eq(Top).Flags |= CropCaption;
        // Set before the entry, because the redraw takes its picture from this level: 3 gives
        // уровень3.bmp.
        p.tables.EquipState[Top].ShownState = 3;
        p.Enter(0);
        EXPECT_EQ(p.Eq(Top).TechNum, QStringLiteral("ПШ").leftJustified(16));
        // The record keeps the padded name, the caption the bare one.
        EXPECT_EQ(p.Caption(Top), QStringLiteral("ПШ"));
        EXPECT_EQ(p.tables.EquipState[Top].ShownState, 3) << "redrawn at the level it showed";
        EXPECT_EQ(p.mimic.Find(Top)->StatePicture, QStringLiteral("уровень3.bmp"));
    }
}

// A link of 0 is passed over and does not end the row: in { Bottom, 0, Bottom, 0 } the third entry
// is still written. The bunker is written first, so a link back to it adds nothing. In the chain a
// follower that names itself, or lies outside the plan, ends the walk; following it would loop or
// read past the records.
TEST(CropEntry, LinksToNothingOrBeyondThePlanAreSkippedAndATwiceNamedLinkIsWrittenTwice)
{
    struct Case
    {
        const char* name;
        std::array<qint16, 4> links;
        qint16 follower;  // of the bunker
        qint16 next;  // of the follower
        std::vector<int> written;
    };
    const Case cases[] = {
        { "itself and 0", { Top, 0, Top, 0 }, 0, 0, { Top } },
        { "twice named", { Bottom, 0, Bottom, 0 }, 0, 0, { Top, Bottom, Bottom } },
        { "follower naming itself", { 0, 0, 0, 0 }, Outlet, Outlet, { Top, Outlet } },
        { "beyond EquipCount", { 32, Bottom, 1000, 0 }, 32, 0, { Top, Bottom } },
        { "a negative next", { 0, 0, 0, 0 }, Outlet, -3, { Top, Outlet } },
        { "a next beyond EquipCount", { 0, 0, 0, 0 }, Outlet, 600, { Top, Outlet } },
        { "a negative link and follower", { -1, 0, 0, 0 }, -2, 0, { Top } },
    };
    for (const Case& c : cases) {
        CropPlant p;
        p.Eq(Top).CropLinks = c.links;
        SiloView(p.Eq(Top)).CropFollower() = c.follower;
        // The plant's own chain would go on to the conveyor, so the outlet's follower is set in
        // each case, also where it is 0.
        SiloView(p.Eq(Outlet)).CropFollower() = c.next;
        p.WritePlan();
        EXPECT_EQ(p.Enter(2), c.written) << c.name;
        for (int i = 1; i <= p.tables.EquipCount; ++i) {
            // A record written twice counts once here: the check asks whether an item was named,
            // both in memory and in the file, and the rest must still hold crop 0.
            const bool named = std::find(c.written.begin(), c.written.end(), i) != c.written.end();
            EXPECT_EQ(p.Eq(i).CropIdx, named ? 2 : 0) << c.name << " item " << i;
            EXPECT_EQ(p.Stored(i).CropIdx, named ? 2 : 0) << c.name << " item " << i;
        }
    }
}

TEST(CropEntry, NothingIsEnteredWithoutAChosenCropOrWithACropPastTheList)
{
    CropPlant p;
    p.WritePlan();
    const QByteArray before = p.PlanBytes();
    CropEntryLogic logic(p.Plant(), Top, {});
    ASSERT_TRUE(logic.Form_Activate());
    EXPECT_FALSE(logic.cmdYES_Click()) << "no crop chosen: the window stays";
    // The list was made before the crop list shrank.
    logic.ComboCult_Click(2);
    p.tables.Crops.CropCount = 2;
    EXPECT_FALSE(logic.cmdYES_Click());
    EXPECT_TRUE(logic.Written.empty());
    EXPECT_EQ(p.PlanBytes(), before);
    EXPECT_EQ(p.Eq(Top).CropIdx, 0);
    EXPECT_TRUE(p.ToolTip(Top).isEmpty());
}

}  // namespace
}  // namespace granary::test
