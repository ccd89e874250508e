// The silo-system window's logic on a real silo file: linking a group,
// browsing corps and silos, the repair mark written at once, and the
// tripper-car rows.
#include "commands/silo_system_dialog.h"
#include "exchange/silo_file.h"
#include "model/silo_view.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "support/log_capture.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// Drives the silo-system dialog and compares the view it offers, the plant tables in memory and
// the bytes of the silo file. Form_Load links the element to a group, Form_Activate fills the view
// from the element's corps mask, optSylcor_Click and optSyl_Click choose corps and silo, and
// chkRep_Click changes the repair bit and writes the file. An element stores its group as index
// plus one with 0 for no link, while Group() and the tables count from 0. The last test covers the
// tripper-car rows, which are read straight from a record.
constexpr int SiloSystem = 5;  // the element of group 4
constexpr int Unlinked = 6;
constexpr int Second = 7;
constexpr int Fan = 9;

// A station with a silo file of six groups; groups 0..3 and 4 are taken,
// group 4 by the silo system in slot 5, with corps 12 in section 1.
class SiloSystemDialogTest : public ::testing::Test
{
protected:
    SiloSystemDialogTest()
    {
        for (int g = 0; g < 6; ++g) {
            SiloGroupRecord& group = plant.tables.SiloGroups[size_t(g)];
            // Groups 0..3 get owners 20..23, group 4 gets element 5, and group 5 gets 0, which
            // marks it free for linking.
            group.GroupNo = qint16(g < 4 ? 20 + g : g == 4 ? SiloSystem : 0);
            for (int k = 0; k < SiloPlaces; ++k)
                group.Sections[0].SiloNames[size_t(k)] = QStringLiteral("%1-%2").arg(g).arg(k);
        }
        SiloSectionRecord& s = plant.tables.SiloGroups[4].Sections[1];
        s.Param0 = 0x1111;  // reserved, written back as read
        s.Param2 = 12;
        s.Silos[0] = 1;
        // The word is 0x8207: the top bit is the marker, the row 2 sits from bit 8 up, and the low
        // seven bits hold the number 7; bit 0x80 between them is the repair mark and is clear
        // here. The cast is needed since 0x8207 exceeds the positive range of qint16.
        s.Silos[3] = qint16(0x8000 | (2 << 8) | 7);  // silo 07 of row 2, marked
        s.Silos[4] = qint16(0x0080 | 8);  // silo 08 in repair
        s.PosCodes[3] = 70;  // beyond what the spinner shows
        s.PosCodes[4] = 64;
        for (int k = 0; k < SiloPlaces; ++k)
            s.SiloNames[size_t(k)] = QStringLiteral("С%1").arg(k);
        QByteArray file;
        for (int g = 0; g < 6; ++g)
            file += PackSiloGroupRecord(plant.tables.SiloGroups[size_t(g)]);
        EXPECT_TRUE(dir.WriteBytes(QStringLiteral("DATA/elev.syl"), file));
        plant.settings.ProjectBase = dir.FilePath(QStringLiteral("DATA/elev"));
        // Reading the file back makes the tables come from its bytes, so a later write that
        // differs from stored stems from the dialog.
        LoadSiloFile(plant.settings.ProjectBase, plant.tables.SiloGroups);
        stored = file;

        for (int index : { SiloSystem, Unlinked, Second }) {
            EquipRecord& e = plant.AddItem(index, ElementMode::Silo, 23);
            e.Name = QStringLiteral("Силос %1").arg(index).leftJustified(32);
        }
        // Group 4 is stored as 5, and mask 2 has bit 1 set, which selects section 1.
        SiloView(plant.tables.Equip[SiloSystem]).SiloGroup() = 5;
        SiloView(plant.tables.Equip[SiloSystem]).SiloCorpsMask() = 2;
        plant.tables.Equip[SiloSystem].PrevLinks[1] = Fan;
        plant.AddItem(Fan, ElementMode::Fan, 20).Name = QStringLiteral("Вентилятор АС").leftJustified(32);
    }

    QByteArray File() const { return dir.ReadBytes(QStringLiteral("DATA/elev.syl")); }
    const EquipRecord& Eq(int index) const { return plant.tables.Equip[size_t(index)]; }

    test::TempStation dir;
    test::PlantFixture plant;
    // Members are built in this order: plant must exist before ctx is taken from it, and ctx
    // before dialog. The fixture body and one test change plant.settings later, and the dialog
    // works with the changed values.
    PlantContext ctx = plant.Context();
    SiloSystemDialog dialog { ctx };
    QByteArray stored;
};

TEST_F(SiloSystemDialogTest, AnUnlinkedElementTakesTheLowestFreeGroupAndASecondOneTheNext)
{
    ASSERT_TRUE(dialog.Form_Load(Unlinked));
    EXPECT_EQ(dialog.Group(), 5);
    EXPECT_EQ(SiloView(Eq(Unlinked)).SiloGroup(), 6);
    EXPECT_EQ(plant.tables.SiloGroups[5].GroupNo, Unlinked);
    EXPECT_EQ(dialog.View().Eq, QStringLiteral("eq=6"));
    EXPECT_EQ(dialog.View().Sy, QStringLiteral("sy=5"));

    ASSERT_TRUE(dialog.Form_Load(Second));
    EXPECT_EQ(SiloView(Eq(Second)).SiloGroup(), 7);
    // Group 6 lies past the six records of the file, yet is free to take because the table in
    // memory is longer.
    EXPECT_EQ(plant.tables.SiloGroups[6].GroupNo, Second);
    // Linking stays in memory; only a repair mark writes the file.
    EXPECT_EQ(File(), stored);
}

TEST_F(SiloSystemDialogTest, ALinkBeyondTheTableOrNoFreeGroupLinksAndWritesNothing)
{
    struct Case
    {
        const char* name;
        qint16 link;
        bool tableFull;
    };
    const Case cases[] = { { "link 37", 37, false }, { "link -1", -1, false }, { "no free group", 0, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tableFull)
            for (int g = 0; g < SiloGroupCount; ++g)
                if (plant.tables.SiloGroups[size_t(g)].GroupNo == 0)
                    plant.tables.SiloGroups[size_t(g)].GroupNo = qint16(100 + g);
        const SiloGroupTable before = plant.tables.SiloGroups;
        SiloView(plant.tables.Equip[Unlinked]).SiloGroup() = c.link;
        SiloView(plant.tables.Equip[Unlinked]).SiloCorpsMask() = 1;
        test::LogCapture log("granary.silos.system");
        ASSERT_TRUE(dialog.Form_Load(Unlinked));
        dialog.Form_Activate();
        EXPECT_EQ(dialog.Group(), -1);
        EXPECT_EQ(SiloView(Eq(Unlinked)).SiloGroup(), c.link);
        // Load and activation together log one line, so the refusal is not repeated when the view
        // is filled.
        EXPECT_EQ(log.Lines().size(), 1);
        EXPECT_FALSE(dialog.View().SilosEnabled);
        dialog.optSyl_Click(0);
        EXPECT_FALSE(dialog.chkRep_Click(true));
        for (int g = 0; g < SiloGroupCount; ++g)
            EXPECT_EQ(PackSiloGroupRecord(plant.tables.SiloGroups[size_t(g)]), PackSiloGroupRecord(before[size_t(g)]));
        EXPECT_EQ(File(), stored);
    }
}

TEST_F(SiloSystemDialogTest, WithoutAShownCorpsNoSectionIsChosenAndRepairDoesNothing)
{
    // A first opening shows a silo of group 4...
    ASSERT_TRUE(dialog.Form_Load(SiloSystem));
    dialog.Form_Activate();
    dialog.optSyl_Click(3);
    // ...the next opening, of an element whose corps were never shown,
    // selects nothing: a repair click has no silo to mark.
    SiloView(plant.tables.Equip[Second]).SiloGroup() = 5;
    // Second points at the same group 4 but its corps mask has no bit set, while silo 3 was chosen
    // in this same dialog object before; the word checked below must keep its repair bit clear.
    ASSERT_TRUE(dialog.Form_Load(Second));
    dialog.Form_Activate();
    const SiloSystemView& v = dialog.View();
    EXPECT_EQ(v.CheckedSection, -1);
    for (const QString& caption : v.SectionCaptions)
        EXPECT_TRUE(caption.isEmpty());
    EXPECT_FALSE(v.SilosEnabled);
    EXPECT_EQ(Eq(Second).NoSwitchOff, 1);
    EXPECT_FALSE(dialog.chkRep_Click(true));
    EXPECT_EQ(plant.tables.SiloGroups[4].Sections[1].Silos[3], qint16(0x8000 | (2 << 8) | 7));
    EXPECT_EQ(File(), stored);
}

TEST_F(SiloSystemDialogTest, TheMaskedCorpsOpensWithItsSilosAndEachSiloShowsItsOwnState)
{
    ASSERT_TRUE(dialog.Form_Load(SiloSystem));
    dialog.Form_Activate();
    const SiloSystemView& v = dialog.View();
    EXPECT_EQ(v.Caption, QStringLiteral("Силос 5"));
    EXPECT_EQ(v.CheckedSection, 1);
    EXPECT_EQ(v.SectionCaptions[1], QStringLiteral("силкорпус 12"));
    EXPECT_EQ(v.CorpsNumber, QStringLiteral("12"));
    EXPECT_EQ(v.Aspiration, QStringLiteral("Вентилятор АС"));
    EXPECT_TRUE(v.SilosEnabled);
    EXPECT_EQ(v.CheckedSilo, 0);
    EXPECT_EQ(v.SiloCaptions[0], QStringLiteral("силос01"));
    EXPECT_EQ(v.SiloCaptions[3], QStringLiteral("силос07*"));
    EXPECT_EQ(v.SiloCaptions[4], QStringLiteral("силос08"));
    EXPECT_EQ(v.SiloCaptions[5], QStringLiteral("силос"));

    struct Case
    {
        int silo;
        const char* number;
        const char* row;
        bool marker;
        bool repair;
        int code;
    };
    // The values follow from the stored words: 0x8207 gives number 07, row 2 and the marker,
    // 0x0088 gives number 08 with the repair bit, and a zero word gives an empty number. Code 64
    // is shown as stored, 70 becomes 0.
    const Case cases[] = {
        { 3, "07", "2", true, false, 0 },  // code 70 lies beyond the spinner
        { 4, "08", "0", false, true, 64 },
        { 5, "", "0", false, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silo);
        dialog.optSyl_Click(c.silo);
        EXPECT_EQ(v.SiloNumber, QString::fromUtf8(c.number));
        EXPECT_EQ(v.Row, QString::fromUtf8(c.row));
        EXPECT_EQ(v.Marker, c.marker);
        EXPECT_EQ(v.Repair, c.repair);
        EXPECT_EQ(v.PosCode, c.code);
    }
    // Showing 0 for a code out of the spinner's range must not reach the table, or the next repair
    // write would lose the stored 70.
    EXPECT_EQ(plant.tables.SiloGroups[4].Sections[1].PosCodes[3], 70);

    // A corps without a number shows no silos; its bit stays clear.
    dialog.optSylcor_Click(2);
    EXPECT_EQ(v.SectionCaptions[1], QString());
    EXPECT_EQ(v.SectionCaptions[2], QStringLiteral("силкорпус "));
    EXPECT_FALSE(v.SilosEnabled);
    EXPECT_EQ(v.CorpsNumber, QString());
    EXPECT_EQ(v.SiloCaptions[3], QString());
    EXPECT_EQ(v.Aspiration, QString());
    EXPECT_EQ(SiloView(Eq(SiloSystem)).SiloCorpsMask(), 2);
    EXPECT_FALSE(dialog.chkRep_Click(true));
    EXPECT_EQ(File(), stored);
}

TEST_F(SiloSystemDialogTest, RepairOfSilo3OfSection1OfGroup4RewritesOnlyItsBit)
{
    ASSERT_TRUE(dialog.Form_Load(SiloSystem));
    dialog.Form_Activate();
    dialog.optSyl_Click(3);
    ASSERT_TRUE(dialog.chkRep_Click(true));
    QByteArray expected = stored;
    // Byte 3348 holds the low half of the silo's word: 0x07 becomes 0x87, while the half with
    // marker and row stays 0x82.
    expected[3348] = char(expected[3348] | 0x80);
    EXPECT_EQ(File(), expected);
    EXPECT_TRUE(dialog.View().Repair);
    EXPECT_EQ(plant.tables.SiloGroups[4].Sections[1].Silos[3], qint16(0x8000 | (2 << 8) | 0x80 | 7));
    ASSERT_TRUE(dialog.chkRep_Click(false));
    EXPECT_EQ(File(), stored);
}

TEST_F(SiloSystemDialogTest, AFailedWriteIsLoggedAndLeavesTheFileAlone)
{
    // The silo file cannot be replaced: a folder stands in its place.
    plant.settings.ProjectBase = dir.FilePath(QStringLiteral("DATA/blocked"));
    ASSERT_TRUE(dir.MakeDir(QStringLiteral("DATA/blocked.syl")));
    ASSERT_TRUE(dialog.Form_Load(SiloSystem));
    dialog.Form_Activate();
    dialog.optSyl_Click(3);
    test::LogCapture log("granary.silos.system");
    // The result tells that a silo was there to mark, not that the file was written; the failed
    // write shows in the log.
    EXPECT_TRUE(dialog.chkRep_Click(true));
    ASSERT_EQ(log.Lines().size(), 1);
    EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("silo group 4 not written")));
    EXPECT_TRUE(dir.Exists(QStringLiteral("DATA/blocked.syl")));
    EXPECT_EQ(File(), stored);
}

TEST_F(SiloSystemDialogTest, TheTripperCarModeFollowsTheElement)
{
    EquipRecord& e = plant.tables.Equip[SiloSystem];
    SiloView(e).TripperCar() = 5;
    ASSERT_TRUE(dialog.Form_Load(SiloSystem));
    EXPECT_FALSE(dialog.View().TripperShown);
    dialog.Form_Activate();
    EXPECT_TRUE(dialog.View().TripperShown);
    EXPECT_TRUE(dialog.View().PositionTicked);
    // Activation turns the stored 5 into 1, so this nonzero value ends up as a plain flag;
    // Form_Load alone leaves the car hidden.
    EXPECT_EQ(SiloView(e).TripperCar(), 1);

    SiloView(e).TripperCar() = 0;
    ASSERT_TRUE(dialog.Form_Load(SiloSystem));
    dialog.Form_Activate();
    EXPECT_FALSE(dialog.View().TripperShown);
    EXPECT_TRUE(dialog.View().PositionBoxShown);
}

TEST(TripperCarWindow, RowsWithAFlagWordArePresentAndThePositionInputIsSplit)
{
    EquipRecord e;
    e.Chan[0] = ChanRecord { 2, 3, 4, 5 };  // only the phase bit
    e.Chan[2] = ChanRecord { 1, 6, 7, 8 };
    e.Chan[5] = ChanRecord { 3, 9, 10, 11 };
    e.Chan[8] = ChanRecord { 1, 1, 1, 1 };  // beyond the shown rows
    e.TimeParam = 45;
    TripperCarView v = LoadTripperCar(e);
    // Bit 0 of the flag word means present and bit 1 phase. A row with the phase bit alone counts
    // as present, so 2 is completed to 3 in the record itself; this is why the function needs a
    // record it can change.
    EXPECT_EQ(e.Chan[0].Flags, 3);
    EXPECT_EQ(e.Chan[2].Flags, 1);
    EXPECT_EQ(e.Chan[8].Flags, 1);
    EXPECT_TRUE(v.Rows[0].Present);
    EXPECT_TRUE(v.Rows[0].Phase);
    EXPECT_EQ(v.Rows[0].Controller + v.Rows[0].Card + v.Rows[0].Channel, QStringLiteral("345"));
    EXPECT_FALSE(v.Rows[2].Phase);
    EXPECT_TRUE(v.Rows[5].Phase);
    EXPECT_FALSE(v.Rows[1].Present);
    EXPECT_EQ(v.Rows[1].Controller, QString());
    EXPECT_EQ(v.PositionController, QString());
    EXPECT_EQ(v.PositionCard, QString());
    EXPECT_EQ(v.TimeOut, QStringLiteral("45"));

    // Controller in the high byte, card in the low byte: 3 * 256 + 5 = 773 splits into 3 and 5,
    // while the unset word gave empty texts above.
    SiloView(e).TripperControllerWord() = 3 * 256 + 5;
    v = LoadTripperCar(e);
    EXPECT_EQ(v.PositionController, QStringLiteral("3"));
    EXPECT_EQ(v.PositionCard, QStringLiteral("5"));
}

}  // namespace
}  // namespace granary
