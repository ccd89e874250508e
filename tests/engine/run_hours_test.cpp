// Run hours: the .tow file at start-up, the per-minute accounting, its dated
// copies and the XML export.
#include "engine/run_hours.h"

#include "plant/element_modes.h"
#include "model/equip_kinds.h"
#include "support/file_size_limit.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "util/cp1251.h"
#include "util/ole_date.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace granary {
namespace {

const QDateTime Start(QDate(2024, 1, 15), QTime(23, 58, 30));

// One 52-byte record as the file keeps it: cp1251 name blank-padded to 32,
// the start date as a little-endian double, then three little-endian longs.
QByteArray Record(const QString& name, double since, qint32 total, qint32 day, char pad = ' ')
{
    QByteArray r = ToCp1251(name);
    r.append(QByteArray(32 - r.size(), pad));
    char buf[8];
    qToLittleEndian(since, buf);
    r.append(buf, 8);
    for (const qint32 v : { total, day, qint32(0) }) {
        qToLittleEndian(v, buf);
        r.append(buf, 4);
    }
    return r;
}

struct HoursPlant : test::PlantFixture
{
    HoursPlant()
        : PlantFixture(3)
    {
        dir.MakeDir(QStringLiteral("DATA"));
        settings.ProjectBase = dir.FilePath(QStringLiteral("DATA/elev"));
        settings.ProjectName = QStringLiteral("elev");
        settings.Site = MatchSiteProfile(settings.ProjectName);
        ctx.programFolder = dir.Path();
        AddSlot(1, ElementMode::Machine, PictureKind::Conveyor, "  Нория 1 ", 1);
        AddSlot(2, ElementMode::Machine, PictureKind::Conveyor, "Конвейер 2", 1);
        AddSlot(3, ElementMode::Gate, PictureKind::Gate, "Задвижка 5", 2);
        tables.Sensors.Resize(tables.EquipCount);
        clock.SetNow(Start);
    }
    void AddSlot(int i, qint16 mode, quint8 kind, const char* name, qint16 controller)
    {
        EquipRecord& eq = AddItem(i, mode, kind);
        eq.Name = QString::fromUtf8(name).leftJustified(32);
        eq.Chan[0].Controller = controller;
    }
    void ReadAt(const QDateTime& now)
    {
        clock.SetNow(now);
        ReadTimeOfWork(tables, runHoursInfo, settings.ProjectBase, dir.Path(), now);
    }
    void ScanAt(const QDateTime& now)
    {
        clock.SetNow(now);
        CountRunHours(ctx);
    }
    QByteArray Tow() const { return dir.ReadBytes(QStringLiteral("DATA/elev.tow")); }
    QByteArray Copy(const char* date, int ref) const
    {
        return dir.ReadBytes(QStringLiteral("ARCH_WT/%1_%2.tow").arg(QString::fromUtf8(date)).arg(ref));
    }
    const RunHoursRecord& Hours(int i) const { return tables.RunHours[size_t(i)]; }

    test::TempStation dir;
    PlantContext ctx = Context();
};

TEST(RunHours, NewFileHoldsEveryNameAndTheStartTime)
{
    HoursPlant p;
    p.ReadAt(Start);
    const double since = ToOleDate(Start);
    EXPECT_EQ(p.Tow(),
        QByteArray(52, '\0') + Record(QStringLiteral("Нория 1"), since, 0, 0)
            + Record(QStringLiteral("Конвейер 2"), since, 0, 0) + Record(QStringLiteral("Задвижка 5"), since, 0, 0));
    EXPECT_EQ(p.runHoursInfo.RefIndex, 0);
    EXPECT_FALSE(p.dir.Exists(QStringLiteral("ARCH_WT/REF")));  // no comparison for a new file
}

TEST(RunHours, MinuteAndDayRollWriteTheFileAndItsDatedCopies)
{
    HoursPlant p;
    p.ReadAt(Start);
    p.runHoursInfo.RefIndex = 7;
    p.tables.EquipState[1].RunState = 1;  // running
    p.tables.EquipState[3].RunState = 3;  // running (gate kind: counts minutes too)
    const double since = ToOleDate(Start);

    p.ScanAt(Start.addSecs(20));  // same minute
    EXPECT_FALSE(p.dir.Exists(QStringLiteral("ARCH_WT")));

    // The first accounting of the day's copy starts the day counts, and
    // the minute just accounted is in them.
    p.ScanAt(QDateTime(QDate(2024, 1, 15), QTime(23, 59, 5)));
    const QByteArray header = Record(QString(32, QChar(0)), 0, 7, 3, '\0');
    QByteArray slots = Record(QStringLiteral("Нория 1"), since, 1, 1)
        + Record(QStringLiteral("Конвейер 2"), since, 0, 0) + Record(QStringLiteral("Задвижка 5"), since, 1, 1);
    EXPECT_EQ(p.Tow(), QByteArray(52, '\0') + slots);
    EXPECT_EQ(p.Copy("2024-01-15", 7), header + slots);

    p.ScanAt(QDateTime(QDate(2024, 1, 16), QTime(0, 0, 10)));
    const QByteArray dayOne = header + slots;
    slots = Record(QStringLiteral("Нория 1"), since, 2, 1) + Record(QStringLiteral("Конвейер 2"), since, 0, 0)
        + Record(QStringLiteral("Задвижка 5"), since, 2, 1);
    EXPECT_EQ(p.Copy("2024-01-16", 7), header + slots);
    EXPECT_EQ(p.Copy("2024-01-15", 7), dayOne);  // the old day stays as it was

    p.tables.EquipState[3].RunState = 0;
    p.ScanAt(QDateTime(QDate(2024, 1, 16), QTime(0, 1, 0)));
    EXPECT_EQ(p.Hours(1).CounterTotal, 3);
    EXPECT_EQ(p.Hours(1).CounterDay, 2);
    EXPECT_EQ(p.Hours(3).CounterTotal, 2);
    EXPECT_EQ(p.Hours(3).CounterDay, 1);
    EXPECT_EQ(p.Tow().mid(52, 52), Record(QStringLiteral("Нория 1"), since, 3, 2));
}

TEST(RunHours, OncePerCalendarMinuteEvenAfterAnHour)
{
    HoursPlant p;
    p.ReadAt(Start);
    p.tables.EquipState[1].RunState = 1;
    p.ScanAt(Start.addSecs(40));  // 23:59:10
    p.ScanAt(Start.addSecs(45));
    EXPECT_EQ(p.Hours(1).CounterTotal, 1);
    p.ScanAt(Start.addSecs(40 + 3600));  // the same minute of the next hour
    EXPECT_EQ(p.Hours(1).CounterTotal, 2);
}

// The minute is counted when the copy cannot be written; the next scan
// writes it without counting it again.
TEST(RunHours, FailedWriteIsRetriedWithoutCountingTwice)
{
    HoursPlant p;
    p.ReadAt(Start);
    p.tables.EquipState[1].RunState = 1;
    ASSERT_TRUE(p.dir.WriteBytes(QStringLiteral("ARCH_WT"), "not a folder"));
    p.ScanAt(Start.addSecs(40));
    EXPECT_EQ(p.Hours(1).CounterTotal, 1);
    ASSERT_TRUE(QFile::remove(p.dir.FilePath(QStringLiteral("ARCH_WT"))));
    p.ScanAt(Start.addSecs(41));
    EXPECT_EQ(p.Hours(1).CounterTotal, 1);
    EXPECT_EQ(p.Tow().mid(52 + 40, 4), QByteArray::fromHex("01000000"));
    EXPECT_EQ(p.Copy("2024-01-15", 0).mid(52 + 40, 8), QByteArray::fromHex("0100000001000000"));
}

// Three minutes on a full disk: every minute the machine ran is counted, and
// the file holds them all once it can be written again, with the first
// minute of the day's copy starting the day counts only once.
TEST(RunHours, MinutesOnAFullDiskAreKeptAndWrittenOnceTheFileTakesThem)
{
    HoursPlant p;
    const QDateTime ten(QDate(2024, 1, 15), QTime(10, 0, 30));
    p.ReadAt(ten);
    p.tables.EquipState[1].RunState = 1;
    const QByteArray before = p.Tow();
    {
        // The .tow file is 208 bytes long: no replacement of it can be written.
        test::FileSizeLimit full(100);
        ASSERT_TRUE(full.Active());
        for (int second = 30; second <= 190; second += 20)  // 10:01:00 .. 10:03:40, three scans a minute
            p.ScanAt(ten.addSecs(second));
    }
    EXPECT_EQ(p.Tow(), before);
    EXPECT_EQ(p.Hours(1).CounterTotal, 3);
    p.ScanAt(ten.addSecs(195));  // still 10:03: written, not counted again
    EXPECT_EQ(p.Tow().mid(52 + 40, 8), QByteArray::fromHex("0300000003000000"));
    p.ScanAt(ten.addSecs(210));  // 10:04
    EXPECT_EQ(p.Tow().mid(52 + 40, 8), QByteArray::fromHex("0400000004000000"));
    EXPECT_EQ(p.Copy("2024-01-15", 0).mid(52 + 40, 8), QByteArray::fromHex("0400000004000000"));
}

// The disk is full across two midnights. Each day's dated copy gets every
// minute of its own day once the disk has room again, whether that comes
// within the minute the disk filled last or a minute later, and the files end
// as those of a station whose disk never filled.
TEST(RunHours, DaysThatEndOnAFullDiskReachTheirOwnDatedCopies)
{
    const QDate day1(2024, 1, 15), day2(2024, 1, 16), day3(2024, 1, 17);
    struct Scan
    {
        QDateTime at;
        bool diskFull;
    };
    const std::vector<Scan> onAFullDisk = {
        { QDateTime(day1, QTime(23, 58, 0)), false },
        { QDateTime(day1, QTime(23, 59, 0)), true },
        { QDateTime(day2, QTime(0, 0, 0)), true },
        { QDateTime(day2, QTime(12, 0, 0)), true },
        { QDateTime(day2, QTime(23, 59, 0)), true },
        { QDateTime(day3, QTime(0, 0, 0)), true },
    };
    struct Case
    {
        const char* name;
        QTime roomAgain;
        QByteArray lastDay;  // CounterTotal and CounterDay of the running machine on day 3
    } cases[] = {
        { "room within the same minute", QTime(0, 0, 30), QByteArray::fromHex("0600000001000000") },
        { "room a minute later", QTime(0, 1, 0), QByteArray::fromHex("0700000002000000") },
    };
    for (const Case& c : cases) {
        HoursPlant full;
        HoursPlant room;
        for (HoursPlant* p : { &full, &room }) {
            p->ReadAt(QDateTime(day1, QTime(23, 57, 30)));
            p->tables.EquipState[1].RunState = 1;
        }
        for (const Scan& scan : onAFullDisk) {
            room.ScanAt(scan.at);
            if (!scan.diskFull) {
                full.ScanAt(scan.at);
                continue;
            }
            // The files are 208 bytes long: none of them can be written.
            test::FileSizeLimit limit(100);
            ASSERT_TRUE(limit.Active());
            full.ScanAt(scan.at);
        }
        EXPECT_EQ(full.Copy("2024-01-15", 0).mid(52 + 40, 8), QByteArray::fromHex("0100000001000000")) << c.name;
        EXPECT_FALSE(full.dir.Exists(QStringLiteral("ARCH_WT/2024-01-16_0.tow"))) << c.name;

        full.ScanAt(QDateTime(day3, c.roomAgain));
        room.ScanAt(QDateTime(day3, c.roomAgain));
        EXPECT_EQ(full.Copy("2024-01-15", 0).mid(52 + 40, 8), QByteArray::fromHex("0200000002000000")) << c.name;
        EXPECT_EQ(full.Copy("2024-01-16", 0).mid(52 + 40, 8), QByteArray::fromHex("0500000003000000")) << c.name;
        EXPECT_EQ(full.Copy("2024-01-17", 0).mid(52 + 40, 8), c.lastDay) << c.name;
        EXPECT_EQ(full.Tow().mid(52 + 40, 8), c.lastDay) << c.name;

        const auto copies = [](const HoursPlant& p) {
            return QDir(p.dir.FilePath(QStringLiteral("ARCH_WT"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        };
        const QStringList names = copies(full);
        EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), copies(room).join(QLatin1Char(' ')).toStdString())
            << c.name;
        for (const QString& name : names) {
            const QString rel = QStringLiteral("ARCH_WT/") + name;
            EXPECT_EQ(full.dir.ReadBytes(rel), room.dir.ReadBytes(rel)) << c.name << " " << name.toStdString();
        }
        EXPECT_EQ(full.Tow(), room.Tow()) << c.name;
    }
}

TEST(RunHours, MachinesWithoutControllerCountByTheirRunSensor)
{
    struct Case
    {
        const char* name;
        bool loaded;
        int controller;
        quint8 input;
        qint32 counted;
    } cases[] = {
        { "sensor at its running value", true, 2, 1, 1 },
        { "sensor at rest", true, 2, 0, 0 },
        { "norms not loaded", false, 2, 1, 0 },
        { "address outside the image", true, 65, 0, 0 },
    };
    for (const Case& c : cases) {
        HoursPlant p;
        p.ReadAt(Start);
        p.tables.Equip[2].Chan[0].Controller = 0;
        p.tables.Sensors.At(2, 0)->Addr[0] = { 0, qint16(c.controller), 3, 4 };
        p.images.InputBits.Set(c.input, 1, 2, 3);
        p.motoSens.MotoSensLoaded = c.loaded;
        p.motoSens.MotoSensNorma.insert(2, 1);
        p.ScanAt(Start.addSecs(40));
        EXPECT_EQ(p.Hours(2).CounterTotal, c.counted) << c.name;
        EXPECT_EQ(p.Tow().size(), 4 * 52) << c.name;  // every record written all the same
    }
}

TEST(RunHours, ExportsTheXmlEveryPeriod)
{
    HoursPlant p;
    p.controllers.Time_Read_Moto = 2;
    p.ReadAt(Start);
    p.tables.EquipState[3].RunState = 3;
    const QString xml = QStringLiteral("TimeWorkDevice.xml");
    p.ScanAt(Start.addSecs(40));
    EXPECT_FALSE(p.dir.Exists(xml));
    p.ScanAt(Start.addSecs(100));
    ASSERT_TRUE(p.dir.Exists(xml));
    const QString text = QString::fromUtf8(p.dir.ReadBytes(xml));
    EXPECT_TRUE(text.contains(QStringLiteral("<Project Name=\"elev\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<DeviceId>3</DeviceId>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<EquipName>Задвижка 5</EquipName>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<TimeDeviceBegin>15.01.2024 23:58:30</TimeDeviceBegin>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<CounterTotal>2</CounterTotal>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<CounterType>counter</CounterType>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<DeviceId>1</DeviceId>")));  // conveyors are not reported
}

}  // namespace
}  // namespace granary
