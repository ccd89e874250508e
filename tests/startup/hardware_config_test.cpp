/*
 * Exercises the load of a station's controller, card and channel files into a table of start
 * phases, and the range checks of a start phase's own setters. The load tests write the three
 * files under one base path in a temporary station folder, run the loader on that path and compare
 * its result code with the phases it left in the table. The last test needs no files: it drives
 * the setters directly, because a refused address is what clears a phase's existence there.
 */
#include "startup/hardware_config.h"

#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// Card file records: byte 9 start-phase kind, bytes 10..12 controller, card, channel.
QByteArray CardRecord(quint8 typ, quint8 contr, quint8 card, quint8 chann)
{
    // Zero-filled, so each byte the test does not name reads as 0.
    QByteArray record(CardRecordSize, '\0');
    record[9] = char(typ);
    record[10] = char(contr);
    record[11] = char(card);
    record[12] = char(chann);
    return record;
}

class HardwareConfigTest : public ::testing::Test
{
protected:
    QString Base() const { return station.FilePath(QStringLiteral("DATA/proj")); }
    void Write(const char* suffix, const QByteArray& bytes)
    {
        ASSERT_TRUE(station.WriteBytes(QStringLiteral("DATA/proj") + suffix, bytes));
    }

    test::TempStation station;
    StartPhaseTable phases;
};

TEST_F(HardwareConfigTest, MissingFileEndsTheLoadWithItsCode)
{
    struct Case
    {
        bool contr, card, chan;
        quint8 result;
        bool created;
    };
    const Case cases[] = {
        { false, true, true, HardwareConfigResult::ContrFileMissing, false },
        { true, false, true, HardwareConfigResult::CardFileMissing, false },
        { true, true, false, HardwareConfigResult::ChanFileMissing, true },
        { true, true, true, HardwareConfigResult::Read, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.result));
        test::TempStation folder;
        // One record for each controller 1 to 31, all the same valid address, so a missing file is
        // the only thing that can spoil a case.
        const QByteArray card = CardRecord(1, 5, 2, 3).repeated(31);
        ASSERT_TRUE(!c.contr || folder.WriteBytes("DATA/proj_contr.bin", QByteArray(31, '\1')));
        ASSERT_TRUE(!c.card || folder.WriteBytes("DATA/proj_card.bin", card));
        ASSERT_TRUE(!c.chan || folder.WriteBytes("DATA/proj_chan.bin", QByteArray(31 * ChanRecordSize, '\0')));
        StartPhaseTable table;
        EXPECT_EQ(LoadHardwareConfig(folder.FilePath("DATA/proj"), table), c.result);
        // A missing channel file still leaves the phases created, while a missing card file does
        // not: the phases depend on the card file, and the result code alone does not tell whether
        // they exist.
        EXPECT_EQ(table.Created, c.created);
        EXPECT_EQ(table.ForController(1) != nullptr && table.ForController(1)->Exist(), c.created);
    }
}

TEST_F(HardwareConfigTest, CardRecordsGiveTheStartPhases)
{
    Write("_contr.bin", QByteArray(31, '\0'));
    // An empty channel file counts as present: the load must still end with Read.
    Write("_chan.bin", QByteArray());
    // Controller 4's record is cut short: the file holds three and a half records.
    Write("_card.bin",
        CardRecord(1, 5, 2, 3) + CardRecord(2, 3, 9, 1) + CardRecord(0, 7, 1, 1) + CardRecord(3, 31, 8, 8).left(12));
    ASSERT_EQ(LoadHardwareConfig(Base(), phases), HardwareConfigResult::Read);

    const CStartPhase* first = phases.ForController(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Exist());
    EXPECT_EQ(first->Typ(), 1);
    EXPECT_EQ(first->Contr(), 5);
    EXPECT_EQ(first->Card(), 2);
    EXPECT_EQ(first->Chann(), 3);

    // Card 9 is outside the controller: kind kept, the phase does not exist.
    const CStartPhase* second = phases.ForController(2);
    // The rejected card reads back as 0, not 9, while kind 2 from byte 9 is kept.
    EXPECT_FALSE(second->Exist());
    EXPECT_EQ(second->Typ(), 2);
    EXPECT_EQ(second->Card(), 0);

    // Controller 3's address 7, 1, 1 is in range; its kind 0 alone means there is no phase.
    EXPECT_FALSE(phases.ForController(3)->Exist());
    EXPECT_FALSE(phases.ForController(4)->Exist());
    // The cut record still holds kind 3 at byte 9, yet nothing of it may be taken: a record counts
    // whole or not at all.
    EXPECT_EQ(phases.ForController(4)->Typ(), 0);
    EXPECT_EQ(phases.ForController(32), nullptr);  // no phase object for controller 32
}

TEST(StartPhaseTest, AddressOutsideTheControllerClearsExist)
{
    struct Case
    {
        const char* name;
        void (CStartPhase::*set)(quint8);
        quint8 (CStartPhase::*get)() const;
        quint8 bad;
    };
    const Case cases[] = {
        { "controller 0", &CStartPhase::SetContr, &CStartPhase::Contr, 0 },
        { "controller 32", &CStartPhase::SetContr, &CStartPhase::Contr, 32 },
        { "card 0", &CStartPhase::SetCard, &CStartPhase::Card, 0 },
        { "card 9", &CStartPhase::SetCard, &CStartPhase::Card, 9 },
        { "channel 0", &CStartPhase::SetChann, &CStartPhase::Chann, 0 },
        { "channel 9", &CStartPhase::SetChann, &CStartPhase::Chann, 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStartPhase phase;
        // Existence is switched on by hand first, so the loop can show that 4, valid for all three
        // parts, leaves it on and the bad value turns it off.
        phase.SetExist(true);
        (phase.*c.set)(4);
        EXPECT_TRUE(phase.Exist());
        (phase.*c.set)(c.bad);
        EXPECT_FALSE(phase.Exist());
        EXPECT_EQ((phase.*c.get)(), 4);  // the old value is kept
    }
}

}  // namespace
}  // namespace granary
