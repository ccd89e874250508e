// The sensor and timing files: record places, a record through save and load,
// the newer layout's conversion, damaged files and the installed saver.
#include "interlocks/sensor_files.h"
#include "model/sensor_table.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QtEndian>

namespace granary {
namespace {

constexpr int Items = 5;  // equipment 0..5: 72 records per file
// One record per slot, with 12 slots to an item: 6 items * 12 = 72 records in each file.
constexpr qint64 Records = (Items + 1) * SensorSlots;

// Every field distinct, texts of cp1251 letters with their padding.
SensorRecord FullSensor()
{
    // Kind 3 and Source 6 have to be values the loader accepts, because this record is also loaded
    // back; the damaged-file test uses 9 and 8 as the rejected ones.
    SensorRecord r;
    r.Kind = 3;
    r.Source = 6;
    r.Name = QStringLiteral("Подпор нории    ");
    r.Addr = { ChanRecord { 1, 2, 3, 4 }, ChanRecord { -5, 6, 7, 0x7F00 }, ChanRecord { 9, 10, 11, -12 } };
    for (int k = 0; k < 8; ++k) {
        // Five characters, one digit and two spaces fill the 8-byte text exactly, so no padding is
        // added or lost on the way through the file.
        r.Texts[size_t(k)] = QStringLiteral("АВАР %1  ").arg(k);
        r.Flags[size_t(k)] = qint16(0x21 + k);
    }
    r.Flags[7] = qint16(0x8004);  // in repair: a negative word
    // Too large for 16 bits, so a field packed or read as a word would not compare equal; the
    // negative chatter time does the same for the sign.
    r.NoOperationTime = 400000;
    r.ChatterTime = -70;
    r.StartDelay = 12;
    return r;
}

SensorTimeRecord FullTimes()
{
    return SensorTimeRecord { { 1, 2, 3, -4, 5, 600, 7, 32767 } };
}

// Reads the word byte by byte in file order, so odd offsets and the host's byte order do not
// matter. Nothing checks the range: the caller keeps at + 2 within the array.
qint16 I16At(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<qint16>(b.constData() + at);
}

class SensorFiles : public ::testing::Test
{
protected:
    // The path carries no extension; the loader and the writer derive elev.sen, elev.sti and
    // elev.sen_new from it.
    QString Base() const { return dir.FilePath(QStringLiteral("elev")); }
    QByteArray Sen() const { return dir.ReadBytes(QStringLiteral("elev.sen")); }
    QByteArray Sti() const { return dir.ReadBytes(QStringLiteral("elev.sti")); }
    // A file whose time says it was written `secondsAgo` before now.
    void Age(const QString& name, int secondsAgo)
    {
        QFile f(dir.FilePath(name));
        // The file must be open for its time to be set, and ReadWrite keeps the contents where
        // WriteOnly alone would truncate them. A failed ASSERT leaves only this helper, not the
        // test that called it.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    }

    test::TempStation dir;
};

// Pins the byte offsets of the saved record, which a round trip alone cannot do: if pack and
// unpack moved a field together, save and load would still agree.
TEST_F(SensorFiles, PackedRecordLayout)
{
    const QByteArray b = PackSensorRecord(FullSensor());
    ASSERT_EQ(b.size(), SensorFileRecordSize);
    EXPECT_EQ(quint8(b[0]), 3);
    EXPECT_EQ(quint8(b[1]), 6);
    EXPECT_EQ(b.mid(2, 16), ToCp1251(QStringLiteral("Подпор нории    ")));
    // An address is four words, so Addr(i) starts at 18 + 8 * i and its channel lies 6 bytes
    // further: Addr(2).Channel is at 18 + 16 + 6 = 40. Flags(k) is at 106 + 2 * k.
    const struct { const char* field; int offset; qint16 value; } words[] = {
        { "Addr(0).Flags", 18, 1 }, { "Addr(0).Channel", 24, 4 }, { "Addr(1).Flags", 26, -5 },
        { "Addr(1).Channel", 32, 0x7F00 }, { "Addr(2).Controller", 36, 10 }, { "Addr(2).Channel", 40, -12 },
        { "Flags(0)", 106, 0x21 }, { "Flags(6)", 118, 0x27 }, { "Flags(7)", 120, qint16(0x8004) },
        { "StartDelay", 130, 12 },
    };
    for (const auto& w : words)
        EXPECT_EQ(I16At(b, w.offset), w.value) << w.field;
    EXPECT_EQ(b.mid(42, 8), ToCp1251(QStringLiteral("АВАР 0  ")));
    EXPECT_EQ(b.mid(42 + 7 * 8, 8), ToCp1251(QStringLiteral("АВАР 7  ")));
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 122), 400000);
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 126), -70);

    const QByteArray t = PackSensorTimeRecord(FullTimes());
    ASSERT_EQ(t.size(), SensorTimeRecordSize);
    // Eight words without a header: index 3 is at byte 6 and index 7 at byte 14.
    EXPECT_EQ(I16At(t, 6), -4);
    EXPECT_EQ(I16At(t, 14), 32767);
}

TEST_F(SensorFiles, MissingFilesAreCreatedBlankAtTheirFullLength)
{
    SensorTable sensors;
    const SensorLoadReport report = LoadSensorTables(Base(), Items, sensors);
    EXPECT_TRUE(report.Lines.isEmpty()) << qPrintable(report.Lines.join(QLatin1Char('|')));
    EXPECT_FALSE(report.SensorsLost());
    ASSERT_EQ(sensors.Rows(), Items + 1);
    // The last slot of the last item, so the whole table is known to be filled.
    EXPECT_EQ(*sensors.At(Items, 11), MakeBlankSensor());

    // A blank record is not all zeros: the name (bytes 2..17) and the eight texts (bytes 42..105)
    // are spaces, everything else is 0.
    QByteArray blank(SensorFileRecordSize, '\0');
    blank.replace(2, 16, QByteArray(16, ' '));
    blank.replace(42, 64, QByteArray(64, ' '));
    EXPECT_EQ(Sen(), blank.repeated(Records));
    EXPECT_EQ(Sti(), QByteArray(Records * SensorTimeRecordSize, '\0'));
}

TEST_F(SensorFiles, OneSensorThroughSaveAndLoadKeepsEveryField)
{
    SensorTable saved;
    // Loading first gives the table its rows and puts blank files on disk, so whatever differs
    // later comes from the save.
    LoadSensorTables(Base(), Items, saved);
    *saved.At(3, 5) = FullSensor();
    *saved.TimeAt(3, 5) = FullTimes();
    ASSERT_TRUE(WriteEquipSensors(Base(), saved, 3));

    // Equipment 3, slot 5 is record 42 of both files; the files keep their length.
    const QByteArray sen = Sen();
    const QByteArray sti = Sti();
    ASSERT_EQ(sen.size(), Records * SensorFileRecordSize);
    ASSERT_EQ(sti.size(), Records * SensorTimeRecordSize);
    // Record numbers count from 1: 3 * 12 + 5 + 1 = 42. Byte offsets count from 0, hence the 41 in
    // the comparisons below.
    EXPECT_EQ(SensorRecordNumber(3, 5), 42);
    EXPECT_EQ(sen.mid(41 * SensorFileRecordSize, SensorFileRecordSize), PackSensorRecord(FullSensor()));
    EXPECT_EQ(sti.mid(41 * SensorTimeRecordSize, SensorTimeRecordSize), PackSensorTimeRecord(FullTimes()));
    EXPECT_EQ(sen.mid(40 * SensorFileRecordSize, SensorFileRecordSize), PackSensorRecord(MakeBlankSensor()));

    SensorTable loaded;
    const SensorLoadReport report = LoadSensorTables(Base(), Items, loaded);
    EXPECT_TRUE(report.Lines.isEmpty());
    EXPECT_EQ(*loaded.At(3, 5), FullSensor());
    EXPECT_EQ(*loaded.TimeAt(3, 5), FullTimes());
    EXPECT_EQ(*loaded.At(3, 4), MakeBlankSensor());
}

// Another station saved item 3: this one re-reads that item only, and a
// missing or short file changes nothing.
TEST_F(SensorFiles, ReloadEquipSensorsTakesOneItemFromTheFiles)
{
    SensorTable other;
    LoadSensorTables(Base(), Items, other);
    // Both tables start equal, so a later change in this one can only have come through the files.
    SensorTable mine = other;
    *other.At(3, 5) = FullSensor();
    *other.TimeAt(3, 5) = FullTimes();
    *other.At(2, 0) = FullSensor();  // changed in memory only
    ASSERT_TRUE(WriteEquipSensors(Base(), other, 3));

    EXPECT_TRUE(ReloadEquipSensors(Base(), mine, 3));
    EXPECT_EQ(*mine.At(3, 5), FullSensor());
    EXPECT_EQ(*mine.TimeAt(3, 5), FullTimes());
    EXPECT_EQ(*mine.At(3, 4), MakeBlankSensor());
    EXPECT_EQ(*mine.At(2, 0), MakeBlankSensor());

    // Keeps 3 * 12 = 36 timing records, items 0..2, while item 3 needs records 37..48. The sensor
    // file is still complete, so the blank slot staying blank shows that one good file is not
    // applied without the other.
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("elev.sti"), Sti().left(3 * SensorSlots * SensorTimeRecordSize)));
    *mine.At(3, 5) = MakeBlankSensor();
    EXPECT_FALSE(ReloadEquipSensors(Base(), mine, 3));
    EXPECT_EQ(*mine.At(3, 5), MakeBlankSensor());
    // Item 6 is past the last row, 5, and is refused.
    EXPECT_FALSE(ReloadEquipSensors(Base(), mine, Items + 1));
}

TEST_F(SensorFiles, NewerLayoutIsConvertedOnceAndKeepsTheControllerTimes)
{
    // The sensor file holds the controller's times for item 3, slot 5.
    SensorTable old;
    LoadSensorTables(Base(), Items, old);
    old.At(3, 5)->Kind = 1;
    old.At(3, 5)->NoOperationTime = 5000;
    old.At(3, 5)->ChatterTime = 40;
    old.At(3, 5)->StartDelay = 9;
    *old.TimeAt(3, 5) = FullTimes();
    ASSERT_TRUE(WriteEquipSensors(Base(), old, 3));
    // Makes elev.sen clearly older than the elev.sen_new written below; two files written moments
    // apart would leave their order to the clock's resolution.
    Age(QStringLiteral("elev.sen"), 3600);

    // The newer record holds kind, source and a 16-byte name, three 4-byte addresses from byte 18,
    // eight 24-byte texts from 30, eight flag words from 222 and 44 further bytes from 238.
    QByteArray rec(SensorNewRecordSize, '\0');
    rec[0] = char(2);
    rec[1] = char(3);
    rec.replace(2, 16, ToCp1251(QStringLiteral("Сход ленты      ")));
    // Addresses here are bytes, not words. 0x80 checks that they widen unsigned: the channel must
    // become 128, not -128.
    const char addr[12] = { 1, 7, 2, 3, 0, 8, 1, char(0x80), 0, 0, 0, 0 };
    rec.replace(18, 12, QByteArray(addr, 12));
    for (int k = 0; k < 8; ++k) {
        rec.replace(30 + 24 * k, 24, ToCp1251(QStringLiteral("СХОД%1 длинный текст").arg(k).leftJustified(24)));
        qToLittleEndian<qint16>(qint16(k == 3 ? 0x0007 : 0), rec.data() + 222 + 2 * k);
    }
    // A nonzero filler, so a reader that strayed into these bytes would produce a visibly wrong
    // field.
    rec.replace(238, 44, QByteArray(44, char(0x55)));  // fields this program does not read
    QByteArray file(Records * SensorNewRecordSize, '\0');
    file.replace(41 * SensorNewRecordSize, SensorNewRecordSize, rec);
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("elev.sen_new"), file));

    SensorTable sensors;
    const SensorLoadReport report = LoadSensorTables(Base(), Items, sensors);
    EXPECT_TRUE(report.NewFileConverted);
    EXPECT_FALSE(report.SensorsLost());
    ASSERT_EQ(report.Lines.size(), 1);
    EXPECT_EQ(report.Lines[0], QStringLiteral("ДАТЧИКИ: ФАЙЛ elev.sen_new ПРЕОБРАЗОВАН В elev.sen"));

    SensorRecord want = MakeBlankSensor();
    want.Kind = 2;
    want.Source = 3;
    want.Name = QStringLiteral("Сход ленты      ");
    want.Addr = { ChanRecord { 1, 7, 2, 3 }, ChanRecord { 0, 8, 1, 0x80 }, ChanRecord {} };
    // A 24-byte text is cut to the 8 characters the sensor file can hold: "СХОД0 длинный текст"
    // becomes "СХОД0 дл".
    for (int k = 0; k < 8; ++k)
        want.Texts[size_t(k)] = QStringLiteral("СХОД%1 дл").arg(k);
    want.Flags[3] = 7;
    // These three come from the old elev.sen, not from the converted record, so a conversion must
    // read the old file before replacing it.
    want.NoOperationTime = 5000;
    want.ChatterTime = 40;
    want.StartDelay = 9;
    EXPECT_EQ(*sensors.At(3, 5), want);
    EXPECT_EQ(*sensors.TimeAt(3, 5), FullTimes());
    // The converted record must be on disk as well as in memory, or the next load would not find
    // it.
    EXPECT_EQ(Sen().mid(41 * SensorFileRecordSize, SensorFileRecordSize), PackSensorRecord(want));

    // From now on the sensor file loads, with the changes saved into it.
    sensors.At(3, 5)->Flags[3] = 0x27;
    // The save also makes elev.sen the later file. The next load must then keep 0x27; converting
    // again would bring back the 7 from elev.sen_new.
    ASSERT_TRUE(WriteEquipSensors(Base(), sensors, 3));
    SensorTable again;
    const SensorLoadReport second = LoadSensorTables(Base(), Items, again);
    EXPECT_TRUE(second.NewFileOutdated);
    EXPECT_FALSE(second.NewFileConverted);
    EXPECT_EQ(again.At(3, 5)->Flags[3], 0x27);
}

TEST_F(SensorFiles, DamagedShortFilesLoadWhatIsValidAndSayWhatIsNot)
{
    QByteArray sen = PackSensorRecord(MakeBlankSensor()).repeated(Records);
    SensorRecord good = FullSensor();
    // Record 41 is item 3, slot 4: the last whole record before the cut, which must still load.
    sen.replace(40 * SensorFileRecordSize, SensorFileRecordSize, PackSensorRecord(good));  // record 41
    sen[1 * SensorFileRecordSize] = char(9);       // record 2: no such kind
    sen[2 * SensorFileRecordSize + 1] = char(8);   // record 3: no such source kind
    // Leaves 41 whole records and 50 bytes of the next. A partial record counts as missing, so the
    // first missing one is 42, not 43.
    sen.truncate(41 * SensorFileRecordSize + 50);  // cut inside record 42
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("elev.sen"), sen));
    // Ten records cover slots 0..9 of item 0 only; from record 11 on the times are zero.
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("elev.sti"), PackSensorTimeRecord(FullTimes()).repeated(10)));

    SensorTable sensors;
    const SensorLoadReport report = LoadSensorTables(Base(), Items, sensors);
    EXPECT_EQ(*sensors.At(3, 4), good);
    EXPECT_EQ(sensors.At(0, 1)->Kind, 0);
    EXPECT_EQ(sensors.At(0, 2)->Kind, 0);
    EXPECT_EQ(sensors.At(3, 5)->Kind, 0);
    EXPECT_EQ(*sensors.TimeAt(0, 9), FullTimes());
    EXPECT_EQ(*sensors.TimeAt(0, 10), SensorTimeRecord {});

    EXPECT_TRUE(report.SensorsLost());
    EXPECT_EQ(report.InvalidSensorRecords, (QList<qint64> { 2, 3 }));
    EXPECT_EQ(report.FirstMissingSensorRecord, 42);
    EXPECT_EQ(report.FirstMissingTimeRecord, 11);
    // The order is fixed: the short sensor file, its invalid records, then the timing file. Sensor
    // numbers in the text count from 1, so the slot read as At(0, 1) is reported as sensor 2 of
    // item 0.
    EXPECT_EQ(report.Lines,
        (QStringList { QStringLiteral("ДАТЧИКИ: ФАЙЛ elev.sen КОРОЧЕ ТАБЛИЦЫ: ЗАПИСИ 42..72 ПУСТЫ"),
            QStringLiteral("ДАТЧИКИ: ЗАПИСЬ 2 ФАЙЛА elev.sen ИСПОРЧЕНА: ДАТЧИК 2 ЭЛЕМЕНТА 0 НЕ ЗАГРУЖЕН"),
            QStringLiteral("ДАТЧИКИ: ЗАПИСЬ 3 ФАЙЛА elev.sen ИСПОРЧЕНА: ДАТЧИК 3 ЭЛЕМЕНТА 0 НЕ ЗАГРУЖЕН"),
            QStringLiteral("ДАТЧИКИ: ФАЙЛ elev.sti КОРОЧЕ ТАБЛИЦЫ: ЗАПИСИ 11..72 ПУСТЫ") }));
    // The loader does not rewrite a damaged file.
    EXPECT_EQ(Sen(), sen);

    // A save brings the short files to the table's length with blank records,
    // the cut record included, and keeps the records before it.
    ASSERT_TRUE(WriteEquipSensors(Base(), sensors, 5));
    const QByteArray after = Sen();
    ASSERT_EQ(after.size(), Records * SensorFileRecordSize);
    // Records 2 and 3 keep their damaged bytes although the table holds those slots as empty,
    // because saving item 5 writes no other item's existing records.
    EXPECT_EQ(after.left(41 * SensorFileRecordSize), sen.left(41 * SensorFileRecordSize));
    EXPECT_EQ(after.mid(41 * SensorFileRecordSize, SensorFileRecordSize), PackSensorRecord(MakeBlankSensor()));
    EXPECT_EQ(Sti().size(), Records * SensorTimeRecordSize);
}

TEST_F(SensorFiles, TheSaverWritesTheItemAndAnnouncesOnlyWhatWasWritten)
{
    SensorTable sensors;
    LoadSensorTables(Base(), Items, sensors);
    QStringList log;
    QList<int> announced;
    // Both callbacks hold references to the lists above, so the saver may run only while those
    // lists exist.
    sensors.Saver = MakeSensorSaver(
        Base(), [&](const QString& line) { log << line; }, [&](int equip) { announced << equip; });
    for (int s = 0; s < SensorSlots; ++s)
        sensors.At(5, s)->StartDelay = qint16(s + 1);
    SaveEquipSensors(sensors, 5);
    EXPECT_EQ(announced, QList<int> { 5 });
    EXPECT_TRUE(log.isEmpty());
    // Item 5: records 61..72.
    for (int s = 0; s < SensorSlots; ++s)
        EXPECT_EQ(I16At(Sen(), (60 + s) * SensorFileRecordSize + 130), s + 1) << "slot " << s;

    // The folder does not exist, so the write fails. The failure must reach the log, and the item
    // must not be announced: the list still holds the single 5 from the first save.
    sensors.Saver = MakeSensorSaver(
        dir.FilePath(QStringLiteral("no such folder/elev")), [&](const QString& line) { log << line; },
        [&](int equip) { announced << equip; });
    SaveEquipSensors(sensors, 5);
    EXPECT_EQ(announced, QList<int> { 5 });
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("ДАТЧИКИ: НЕ УДАЛОСЬ ЗАПИСАТЬ ДАТЧИКИ ЭЛЕМЕНТА 5")));
}

}  // namespace
}  // namespace granary
