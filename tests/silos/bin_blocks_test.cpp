// The bin-block file: bytes laid out by hand member by member, read and
// written back; damaged files link nothing; a save replaces the file whole.
#include "silos/bin_blocks.h"

#include "support/log_capture.h"
#include "support/temp_station.h"
#include "util/file_write_report.h"

#include <QDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <limits>

namespace granary {
namespace {

// Little-endian bytes as the file lays them out.
struct Bytes
{
    QByteArray b;
    // The width in the file follows T, so float and double members need the type spelled out:
    // Put<float>(120) appends a four-byte float, where a bare 120 would go in as an integer.
    // I16(0x1000) appends 00 10.
    template <class T> Bytes& Put(T v)
    {
        char raw[sizeof(T)];
        qToLittleEndian(v, raw);
        b.append(raw, sizeof(T));
        return *this;
    }
    Bytes& I16(qint16 v) { return Put(v); }
    Bytes& I32(qint32 v) { return Put(v); }
    // The 16-bit prefix counts cp1251 bytes, one per character, and no terminator follows:
    // SiloName becomes 05 00 and its five bytes, an empty text just 00 00.
    Bytes& Text(const QByteArray& cp1251)
    {
        Put<quint16>(quint16(cp1251.size()));
        b.append(cp1251);
        return *this;
    }
    // A dimensioned array opens with ten bytes: the number of dimensions, the element count and
    // the lower bound. An undimensioned one is the two-byte 0 alone, so the forms differ in length
    // as well as in meaning.
    Bytes& Array(qint32 count, qint32 lower) { return I16(1).I32(count).I32(lower); }
    Bytes& Undimensioned() { return I16(0); }
    // One silo: the fixed members, its sensors and gate arrays as given.
    Bytes& Silo(const QByteArray& name, qint16 shape, float weight, bool gate)
    {
        Put<float>(120).Put<float>(240).I16(shape).Text(name);
        I16(0).I16(0).I16(-1);  // OnePartOnly, BottomOnly, InRepair
        // Ten bytes of array header, then sixteen for the one sensor; its closing 32-bit 250 is
        // read back as AntiChatterMs.
        Array(1, 0).I16(-1).I16(7).I16(1).I16(3).I16(5).I16(-1).I32(250);  // BottomLevelSensor
        Undimensioned();  // TopLevelSensor
        // Nineteen bytes with no padding between them: the 7 is read back as TrolleyPosCode, the 3
        // as CropIdx, the last two as Weight and WeightDate.
        Put<quint8>(7).I16(-1).I16(12).I16(3).Put<float>(weight).Put<double>(46000.5);
        if (!gate)
            return Undimensioned();
        // The single -1 in this group comes back as ManualOpen. The rows after it count their
        // channel up from 17, so row 3 must hold 20 and swapped rows would show.
        Array(1, 0).I16(0).I16(0).I16(-1).I16(0);
        for (int row = 0; row < 4; ++row)
            I16(0x1000).I16(1).I16(3).I16(qint16(17 + row));
        return I16(15).I16(2);
    }
};

// "Силос" in cp1251.
const QByteArray SiloName = QByteArray::fromHex("d1e8ebeef1");

TEST(BinBlocks, HandLaidBytesReadAndWriteBackUnchanged)
{
    // Block 0: empty name, users {5, 9}, one silo without a gate; block 1:
    // users {9} with lower bound 1, two silos, the second with its gate.
    Bytes f;
    f.Text({}).Array(2, 0).I16(5).I16(9).Array(1, 0).Silo(SiloName, 1, 1000, false);
    f.Text("B").Array(1, 1).I16(9).Array(2, 0).Silo("1", 2, 0, false).Silo("2", 3, 500, true);

    std::vector<BinBlockRecord> blocks;
    ASSERT_TRUE(UnpackBinBlocks(f.b, blocks));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[0].Name.isEmpty());
    EXPECT_EQ(blocks[0].Users.Items, (std::vector<qint16> { 5, 9 }));
    const SilageRecord& first = blocks[0].Silages.Items[0];
    EXPECT_EQ(first.Name, QStringLiteral("Силос"));
    EXPECT_EQ(first.Shape, 1);
    EXPECT_EQ(first.InRepair, -1);
    ASSERT_EQ(first.BottomLevelSensor.Items.size(), 1u);
    EXPECT_EQ(first.BottomLevelSensor.Items[0].AntiChatterMs, 250);
    EXPECT_FALSE(first.TopLevelSensor.Dimensioned);
    EXPECT_EQ(first.TrolleyPosCode, 7);
    EXPECT_EQ(first.CropIdx, 3);
    EXPECT_EQ(first.Weight, 1000.0f);
    EXPECT_EQ(first.WeightDate, 46000.5);
    EXPECT_FALSE(first.Gates.Dimensioned);
    // The lower bound is kept and honoured.
    EXPECT_EQ(blocks[1].Users.LowerBound, 1);
    EXPECT_TRUE(BinBlockContains(blocks[1], 9));
    const SilageRecord& gated = blocks[1].Silages.Items[1];
    ASSERT_EQ(gated.Gates.Items.size(), 1u);
    EXPECT_EQ(gated.Gates.Items[0].ManualOpen, -1);
    EXPECT_EQ(gated.Gates.Items[0].Channels[3].Channel, 20);
    EXPECT_EQ(gated.Gates.Items[0].TravelTime, 15);
    EXPECT_EQ(gated.Gates.Items[0].GateSystem, 2);

    // Packing has to give the very same bytes, which also covers the members not checked one by
    // one, the lower bound 1 and the undimensioned arrays: written as dimensioned but empty, those
    // would take ten bytes instead of two.
    EXPECT_EQ(PackBinBlocks(blocks), f.b);
}

// Silos are addressed by block index, so a block with no silos must survive the round trip;
// dropping it would move the next block from index 1 to 0.
TEST(BinBlocks, ABlockWithoutSilosKeepsItsPlace)
{
    BinBlockRecord empty;
    empty.Name = QStringLiteral("пустой");
    empty.Users = { true, 0, { 4 } };
    BinBlockRecord next;
    next.Name = QStringLiteral("СК2");
    next.Users = { true, 0, { 6 } };
    next.Silages = { true, 0, { SilageRecord {} } };

    std::vector<BinBlockRecord> back;
    ASSERT_TRUE(UnpackBinBlocks(PackBinBlocks({ empty, next }), back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_FALSE(HasSilages(back[0]));
    EXPECT_EQ(back[1], next);
}

struct DamagedCase
{
    const char* name;
    QByteArray bytes;
    qint64 offset;  // where the file stops being readable
};

// Four of the files carry a sound first block, yet the table must stay empty: a load takes all
// blocks or none. The dirty flag is then raised by hand to show that it cannot push the empty
// table over the file.
TEST(BinBlocks, ADamagedFileLinksNothingAndIsNeverOverwritten)
{
    Bytes good;
    good.Text("A").Array(1, 0).I16(5).Array(1, 0).Silo("1", 0, 10, false);
    // The good block takes 93 bytes, so a damaged second block starts at 93.
    const qint64 second = good.b.size();
    Bytes longName = good;
    // The prefix promises 200 bytes and three follow. The offset reported is that of the prefix,
    // not of the text.
    longName.Put<quint16>(200).b.append("xyz");
    Bytes hugeCount = good;
    // The count bytes are 00 00 00 80, 2^31 unsigned and the lowest value signed. The offset
    // expected is 93 + 3 = 96, the start of the array after the three bytes of "B", not the count
    // itself.
    hugeCount.Text("B").I16(1).I32(std::numeric_limits<qint32>::min()).I32(0);
    Bytes manyUsers = good;
    // A thousand users would need 2000 bytes and only two are there, so the count has to be held
    // against what is left of the file.
    manyUsers.Text("B").Array(1000, 0).I16(5);
    Bytes twoDims = good;
    twoDims.Text("B").I16(2);
    const DamagedCase cases[] = {
        { "name past the end", longName.b, second }, { "count of 2^31", hugeCount.b, second + 3 },
        { "more users than bytes", manyUsers.b, second + 3 }, { "two dimensions", twoDims.b, second + 3 },
        { "last record cut", good.b.left(good.b.size() - 3), 83 },  // inside WeightDate
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("DATA/elev_BinBlocks.bin"), c.bytes));
        BinBlockLinks links;
        InitBinBlocksPath(dir.FilePath(QStringLiteral("DATA")), dir.FilePath(QStringLiteral("DATA/elev")), links);
        test::LogCapture log("granary.silos");
        // The load returns the highest block index, not a count, and the caller stores it: -1 is
        // no table, 0 is one block.
        links.BinBlockMax = LoadBinBlocks(links);
        EXPECT_EQ(links.BinBlockMax, -1);
        EXPECT_TRUE(links.BinBlocks.empty());
        ASSERT_EQ(log.Lines().size(), 1);
        EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("elev_BinBlocks.bin"))) << qPrintable(log.Lines()[0]);
        EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("byte %1").arg(c.offset))) << qPrintable(log.Lines()[0]);
        links.BinBlocksDirty = true;
        SaveBinBlocksIfDirty(links);
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("DATA/elev_BinBlocks.bin")), c.bytes);
    }
}

TEST(BinBlocks, SavingReplacesTheFileWholeOrLeavesItAsItWas)
{
    test::TempStation dir;
    const QString file = QStringLiteral("DATA/elev_BinBlocks.bin");
    Bytes old;
    old.Text("A").Array(1, 0).I16(5).Array(1, 0).Silo("1", 0, 10, false);
    ASSERT_TRUE(dir.WriteBytes(file, old.b));
    BinBlockLinks links;
    InitBinBlocksPath(dir.FilePath(QStringLiteral("DATA")), dir.FilePath(QStringLiteral("DATA/elev")), links);
    links.BinBlockMax = LoadBinBlocks(links);
    ASSERT_EQ(links.BinBlockMax, 0);

    links.BinBlocks[0].Silages.Items[0].Weight = 2500;
    links.BinBlocksDirty = true;
    SaveBinBlocksIfDirty(links);
    EXPECT_FALSE(links.BinBlocksDirty);
    // The file is compared with the table in memory, so the new weight must have reached the disk.
    EXPECT_EQ(dir.ReadBytes(file), PackBinBlocks(links.BinBlocks));
    // One file in the folder means the temporary one did not stay behind.
    EXPECT_EQ(QDir(dir.FilePath(QStringLiteral("DATA"))).entryList(QDir::Files), QStringList { "elev_BinBlocks.bin" });

    // The folder of the temporary file is gone: nothing is written.
    const QByteArray kept = dir.ReadBytes(file);
    // Only the folder for the temporary file is redirected; the target path stays as
    // InitBinBlocksPath set it, so the old file is within reach and must still keep its bytes.
    links.BinBlocksDir = dir.FilePath(QStringLiteral("missing"));
    links.BinBlocks[0].Silages.Items[0].Weight = 1;
    // Declared before the report that refers to it, so it is destroyed after it.
    FileWriteNotices notices;  // as the station has it
    ScopedFileWriteReport installed(notices);
    test::LogCapture log("granary.files");
    EXPECT_FALSE(SaveBinBlocks(links));
    EXPECT_EQ(dir.ReadBytes(file), kept);
    ASSERT_EQ(log.Lines().size(), 1);
    // The line has to open with the path of the block file itself, not with that of the temporary
    // one.
    EXPECT_TRUE(log.Lines().at(0).startsWith(dir.FilePath(file) + QLatin1Char(':'))) << qPrintable(log.Lines().at(0));
    EXPECT_EQ(QDir(dir.FilePath(QStringLiteral("DATA"))).entryList(QDir::Files), QStringList { "elev_BinBlocks.bin" });
}

TEST(BinBlocks, AnUnloadedTableIsNeverWritten)
{
    test::TempStation dir;
    BinBlockLinks links;
    InitBinBlocksPath(dir.FilePath(QStringLiteral("DATA")), dir.FilePath(QStringLiteral("DATA/elev")), links);
    // The folder exists, so a missing folder cannot be the reason why no file appears below.
    ASSERT_TRUE(dir.MakeDir(QStringLiteral("DATA")));
    EXPECT_EQ(LoadBinBlocks(links), -1);
    links.BinBlocksDirty = true;
    SaveBinBlocksIfDirty(links);
    EXPECT_FALSE(dir.Exists(QStringLiteral("DATA/elev_BinBlocks.bin")));
}

}  // namespace
}  // namespace granary
