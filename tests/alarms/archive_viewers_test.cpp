// What the archive and history windows list: the text archives split into
// their five values, the equipment events decoded into words and narrowed by
// the history filters, and the lists of recent alarms, repairs and a route.
#include "alarms/archive_view.h"
#include "alarms/history_view.h"
#include "alarms/list_views.h"
#include "alarms/process_records.h"
#include "alarms/route_archive.h"
#include "model/equip_kinds.h"
#include "support/plant_fixture.h"
#include "util/ole_date.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Tests the viewers from the stored record up to the text on screen. ViewerPlant points the
// archive path into a temporary folder; AddEvent and the text appenders write day files there, and
// the loaders read them back into rows that are compared word for word. Decode leaves out the
// files and hands one record straight to the decoder, so a wrong wording and a wrong filter show
// up in different tests. Item names, kinds and sensors come from the plant tables, which must be
// filled before a record is decoded. Splitting a record and deleting an alarm need no plant.
constexpr int Machine = 3;
constexpr int Gate = 4;
constexpr int FlapLr = 5;
constexpr int Flap = 6;
// Multiples of 1024 on top of an item number carry a position: FlapLr + 2 * Code is 5 + 2048 =
// 2053 and reads as item 5 switched to the right, FlapLr + Code = 1029 as item 5 to the left. The
// route equipment test uses the same packing.
constexpr int Code = 1024;

// Event words use bit 0x8000, which has no positive value in a qint16. Going through quint16 keeps
// the bit pattern, so 0x8000 is stored as -32768.
qint16 Bits(unsigned value)
{
    return qint16(quint16(value));
}

struct ViewerPlant : ::testing::Test
{
    ViewerPlant()
    {
        // The closing slash is needed: the tests put an archive's file name straight after this
        // path.
        plant.settings.ArchivePath = dir.path() + QStringLiteral("/ARCH/");
        // The sensor slots below are dereferenced without a check, so the table has to cover the
        // item numbers first.
        plant.tables.Sensors.Resize(plant.tables.EquipCount);
        // Names are padded with blanks to fixed widths, 32 for items and 16 for sensors, so that
        // the tests show where the padding is cut. A history row gives "НОРИЯ 3", trimmed and in
        // capitals, while an alarm text keeps the blanks after the sensor's name.
        plant.AddItem(Machine, 1, 1).Name = QStringLiteral("Нория 3").leftJustified(32);
        plant.AddItem(Gate, 4, 21).Name = QStringLiteral("Задвижка 4").leftJustified(32);
        plant.AddItem(FlapLr, 3, 22).Name = QStringLiteral("Клапан 5").leftJustified(32);
        plant.AddItem(Flap, 2, 22).Name = QStringLiteral("Клапан 6").leftJustified(32);
        SensorRecord& speed = *plant.tables.Sensors.At(Machine, 0);
        speed.Kind = 1;
        speed.Name = QStringLiteral("ПОДПОР").leftJustified(16);
        SensorRecord& combined = *plant.tables.Sensors.At(Machine, 1);
        combined.Kind = 2;
        combined.Name = QStringLiteral("УРОВЕНЬ").leftJustified(16);
        // An alarm of this sensor takes its words from Texts at the record's Flag, so flag 3 reads
        // ЗАВАЛ. Its return to normal uses the sensor's own name instead.
        combined.Texts[3] = QStringLiteral("ЗАВАЛ   ");
    }

    // Gives "<skipped>" when the decoder makes no text. That keeps such a record apart from one
    // decoded to an empty text, which the table expects for some events.
    QString Decode(int equip, unsigned event, int value1, quint8 flag = 0)
    {
        EquipEventRecord record;
        record.Equip = qint16(equip);
        record.Event = Bits(event);
        record.Value1 = qint16(value1);
        record.Flag = flag;
        const std::optional<EquipEventText> text = DecodeEquipEvent(plant.tables, record);
        return text ? text->text : QStringLiteral("<skipped>");
    }

    // Appends one event to the file of `day`. A failed ASSERT leaves only this helper, not the
    // test that called it, so the test goes on and then fails on its row counts.
    void AddEvent(const QTime& time, int equip, unsigned event, int value1 = 0, qint16 value2 = NoValue,
        qint16 value3 = NoValue)
    {
        EquipEventRecord record;
        record.Equip = qint16(equip);
        record.Event = Bits(event);
        record.Value1 = qint16(value1);
        record.Time = ToOleDate(QDateTime(day, time));
        record.Value2 = value2;
        record.Value3 = value3;
        ASSERT_TRUE(AppendEquipEvent(plant.settings.ArchivePath + EquipEventArchiveName(day), record));
    }

    std::vector<QString> Texts(const HistoryQuery& query)
    {
        std::vector<QString> texts;
        for (const HistoryRow& row : LoadStatusHistory(ctx, query).rows)
            texts.push_back(row.text);
        return texts;
    }

    QTemporaryDir dir;
    PlantFixture plant;
    // Has to stay below `plant`, because members are initialised in the order they are declared.
    // Settings changed in the plant afterwards are seen through it, as the constructor and the
    // site test rely on.
    PlantContext ctx = plant.Context();
    QDate day { 2026, 12, 9 };
};

TEST(ArchiveView, RecordsSplitIntoFiveValues)
{
    // The second value joins two fields with a blank. In A/B/C/D/E/F/G that gives "A", "B C", "D",
    // "E", "F", and the seventh field is dropped. Fields that are not there give empty values,
    // without a stray blank in the second.
    struct Case
    {
        const char* record;
        ArchiveViewRow row;
    } cases[] = {
        // A route start: field 2 is empty, so the time is followed by one blank.
        { "ЗАПУЩЕН МАРШРУТ3:/10:15:00//Н1-С5/ПШЕНИЦА/Иванов   ",
            { "ЗАПУЩЕН МАРШРУТ3:", "10:15:00 ", "Н1-С5", "ПШЕНИЦА", "Иванов" } },
        { "A/B/C/D/E/F/G", { "A", "B C", "D", "E", "F" } },
        // Blanks next to a "/" stay; only the ends of the record are trimmed.
        { "  A / B/C/D /E/ F  ", { "A ", " B C", "D ", "E", " F" } },
        { "ONLY", { "ONLY", "", "", "", "" } },
        { "", { "", "", "", "", "" } },
    };
    for (const Case& c : cases) {
        const ArchiveViewRow row = SplitArchiveRecord(QString::fromUtf8(c.record));
        for (size_t k = 0; k < row.size(); ++k)
            EXPECT_EQ(row[k], c.row[k]) << c.record << " value " << k;
    }
}

TEST_F(ViewerPlant, TextArchivesOfOneDayAreTwoFiles)
{
    // Asked before anything is written, so there is no file yet and the answer differs from that
    // for a file whose count is 0.
    EXPECT_EQ(LoadRouteArchive(plant.settings.ArchivePath, TextArchiveKind::RouteEvents, day).result,
        DayArchiveRead::Missing);
    ASSERT_TRUE(AppendRouteArchiveRecord(plant.settings.ArchivePath, day, QStringLiteral("ВХОД В ПРОГРАММУ:/08:00:00//")));
    // This appender takes a whole path, so the file name is put together here. If both kinds went
    // into one file, each listing below would have two rows instead of one.
    ASSERT_TRUE(AppendRouteArchiveRecordTo(plant.settings.ArchivePath + SensorRepairArchiveName(day),
        QStringLiteral("ПОСТАВЛЕН В РЕМОНТ/09.12.2026/08:01:00/Нория 3/ПОДПОР/3")));
    const ArchiveListing routes = LoadRouteArchive(plant.settings.ArchivePath, TextArchiveKind::RouteEvents, day);
    ASSERT_EQ(routes.result, DayArchiveRead::Records);
    ASSERT_EQ(routes.rows.size(), 1u);
    EXPECT_EQ(routes.rows[0][0], QStringLiteral("ВХОД В ПРОГРАММУ:"));
    const ArchiveListing sensors = LoadRouteArchive(plant.settings.ArchivePath, TextArchiveKind::SensorRepairs, day);
    ASSERT_EQ(sensors.rows.size(), 1u);
    // The date and the time are two fields of the record and join into value 1. That moves the
    // rest up by one, so the sixth field, "3", is found in value 4.
    EXPECT_EQ(sensors.rows[0][1], QStringLiteral("09.12.2026 08:01:00"));
    EXPECT_EQ(sensors.rows[0][4], QStringLiteral("3"));

    // A count of 0 in record 1: the window keeps what it showed.
    QFile empty(plant.settings.ArchivePath + RouteArchiveName(day.addDays(1)));
    // Opening a file does not create its folder; this relies on the appends above having left the
    // archive folder in place.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    // The file has 128 bytes, blanks after a 16-bit zero, so the result Empty must come from the
    // count and not from the file's size.
    empty.write(QByteArray(128, ' ').replace(0, 2, QByteArray(2, '\0')));
    // Closing writes out the buffered bytes before the loader opens the file for itself.
    empty.close();
    EXPECT_EQ(LoadRouteArchive(plant.settings.ArchivePath, TextArchiveKind::RouteEvents, day.addDays(1)).result,
        DayArchiveRead::Empty);
}

TEST_F(ViewerPlant, EventTextsFollowTheDecodingTable)
{
    struct Case
    {
        int equip;
        // Alarms (0x8000) and returns to normal (0x0200) carry the sensor slot plus one in the low
        // bits: 0x8000 | 1 names slot 0, ПОДПОР. With 0 there, an alarm means the starter, but a
        // return to normal has no text.
        unsigned event;
        // With 0 here the event bits tell the state; a command has its number here, and its
        // meaning depends on the item. For the gate 1 and 3 both close, while for the machine 1
        // switches off and 3 switches on.
        int value1;
        quint8 flag;
        const char* text;
    } cases[] = {
        { Machine, 0x4000 | 0x2000 | 0x1000, 0, 0, "ВКЛЮЧЕНО ПРИ ПУСКЕ МАРШРУТА" },
        { Machine, 0x4000 | 0x0800, 0, 0, "ВКЛЮЧЕНО В МЕСТНОМ РЕЖИМЕ" },
        { Machine, 0x1000, 0, 0, "" },
        { Gate, 0x1000, 1, 0, "КОМАНДА ЗАКРЫТЬ ДИСТАНЦИОННО" },
        { Gate, 0x1000, 3, 0, "КОМАНДА ЗАКРЫТЬ ДИСТАНЦИОННО" },
        { Gate, 0, 2, 0, "КОМАНДА ОТКРЫТЬ" },
        { Machine, 0x1000, 1, 0, "КОМАНДА ВЫКЛЮЧИТЬ!" },
        { Machine, 0x1000, 3, 0, "КОМАНДА ВКЛЮЧИТЬ!" },
        { Machine, 0, 12, 0, "КОМАНДА СНЯТЬ С РЕМОНТА!" },
        { Gate, 0, 5, 0, "КОМАНДА ПОСТАВИТЬ В РЕМОНТ!" },
        { Machine, 0, 16, 0, "" },
        { FlapLr + 2 * Code, 0x1000, 2, 0, "КОМАНДА ПЕРЕКЛЮЧИТЬ ВПРАВО ДИСТАНЦИОННО" },
        { FlapLr + Code, 0, 2, 0, "КОМАНДА ПЕРЕКЛЮЧИТЬ ВЛЕВО" },
        { Flap + Code, 0, 2, 0, "КОМАНДА ПЕРЕКЛЮЧИТЬ ВВЕРХ!" },
        { Machine, 0x8000, 0, 0, "АВАРИЯ  (ПУСКАТЕЛЬ)" },
        { Machine, 0x8000 | 0x2000, 0, 0, "АВАРИЯ  (ПУСКАТЕЛЬ)" },
        { Machine, 0x8000 | 1, 0, 0, "АВАРИЯ  ПОДПОР          " },
        { Machine, 0x8000 | 2, 0, 3, "АВАРИЯ  ЗАВАЛ   " },
        { Machine, 0x0200 | 2, 0, 0, "НОРМА  УРОВЕНЬ         " },
        { Gate, 0, 0, 0, "ЗАДВИЖКА ЗАКРЫТА" },
        { Gate, 0x4000, 0, 0, "ЗАДВИЖКА ОТКРЫТА" },
        { Gate, 0x0100 | 0x1000, 0, 0, "ЗАДВИЖКА ПРИОТКРЫТА ДИСТАНЦИОННО" },
        { Machine, 0, 0, 0, "ВЫКЛЮЧЕНО" },
        { FlapLr, 0, 0, 0, "УСТАНОВЛЕНА ПРАВАЯ ПОЗИЦИЯ" },
        { Flap, 0x4000, 0, 0, "УСТАНОВЛЕНА ВЕРХНЯЯ ПОЗИЦИЯ" },
        { Machine, 0x0020 | 0x0001, 0, 0, "ВЫКЛЮЧЕНО ПО БЛОКИРОВКЕ В МАРШРУТЕ" },
        // No text can be made: the record is left out.
        { Machine, 0x8000 | 13, 0, 0, "<skipped>" },
        { Machine, 0x0200, 0, 0, "<skipped>" },
        { Machine, 0x8000 | 2, 0, 8, "<skipped>" },
        { 32, 0x4000, 0, 0, "<skipped>" },
        { -5, 0x4000, 0, 0, "<skipped>" },
    };
    // std::hex stays in force for the rest of the message, so value1 is printed in hexadecimal
    // too: 12 shows as c.
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.equip, c.event, c.value1, c.flag), QString::fromUtf8(c.text))
            << c.equip << " " << std::hex << c.event << " " << c.value1;
}

TEST_F(ViewerPlant, HistoryFiltersNarrowTheDay)
{
    // The times lie around the window used below: 07:59:59 and 08:30:01 are one second outside it,
    // 08:00:00 and 08:30:00 exactly on its ends.
    AddEvent(QTime(7, 59, 59), Machine, 0x4000);
    AddEvent(QTime(8, 0, 0), Gate, 0);
    AddEvent(QTime(8, 15, 0), Machine, 0x8000);
    AddEvent(QTime(8, 30, 0), Machine, 0);
    AddEvent(QTime(8, 30, 1), Gate, 0x4000);

    HistoryQuery query;
    query.day = day;
    EXPECT_EQ(Texts(query).size(), 5u);

    // Both ends of the time window are included, to the second.
    query.timeFilter = true;
    query.from = QTime(8, 0, 0);
    query.to = QTime(8, 30, 0);
    EXPECT_EQ(Texts(query), (std::vector<QString> { "ЗАДВИЖКА ЗАКРЫТА", "АВАРИЯ  (ПУСКАТЕЛЬ)", "ВЫКЛЮЧЕНО" }));

    // Switch-offs only: the gate's closing goes, the alarm and the machine's stop stay.
    query.offOnly = true;
    EXPECT_EQ(Texts(query), (std::vector<QString> { "АВАРИЯ  (ПУСКАТЕЛЬ)", "ВЫКЛЮЧЕНО" }));

    // An empty device list narrows nothing; a list keeps only its devices.
    query = HistoryQuery { .day = day, .equipFilter = true };
    EXPECT_EQ(Texts(query).size(), 5u);
    query.filterIndices = { Gate };
    EXPECT_EQ(Texts(query), (std::vector<QString> { "ЗАДВИЖКА ЗАКРЫТА", "ЗАДВИЖКА ОТКРЫТА" }));

    // One item from its menu.
    query = HistoryQuery { .day = day, .fromMenu = true, .curEquipIndex = Machine };
    const HistoryListing one = LoadStatusHistory(ctx, query);
    ASSERT_EQ(one.rows.size(), 3u);
    EXPECT_EQ(one.rows[0].name, QStringLiteral("НОРИЯ 3"));
    EXPECT_EQ(one.rows[0].time, QStringLiteral("09.12.2026 07:59:59"));
    EXPECT_EQ(one.rows[0].index, QStringLiteral("3"));
    EXPECT_EQ(HistoryResultText(one), DataFoundText);

    // The flap has no event in a day that has a file, and the day before has no file at all; the
    // two cases must give different messages.
    query.curEquipIndex = Flap;
    EXPECT_EQ(HistoryResultText(LoadStatusHistory(ctx, query)), DataNoneShownText);
    query.day = day.addDays(-1);
    EXPECT_EQ(HistoryResultText(LoadStatusHistory(ctx, query)), DataFileMissingText);
    EXPECT_EQ(DataFileMissingText, QStringLiteral("ДАННЫЕ НЕ НАЙДЕНЫ!  "));
}

TEST_F(ViewerPlant, MidnightShowsTheDateAloneAndOneSiteShowsTheValues)
{
    // An OLE date keeps the time of day as a fraction, so midnight is a whole number and looks
    // like a date without a time.
    AddEvent(QTime(0, 0, 0), Machine, 0x4000, 0, 150, 148);
    AddEvent(QTime(0, 0, 1), Machine, 0, 0, NoValue, NoValue);
    HistoryQuery query { .day = day };
    HistoryListing listing = LoadStatusHistory(ctx, query);
    ASSERT_EQ(listing.rows.size(), 2u);
    EXPECT_EQ(listing.rows[0].time, QStringLiteral("09.12.2026"));
    EXPECT_EQ(listing.rows[0].text, QStringLiteral("ВКЛЮЧЕНО"));

    plant.settings.ProjectName = QStringLiteral("TalvDun1");
    // The profile is stored beside the name, so it is matched again after the name changes. Only
    // then does the first record show its values 150 and 148; the second holds NoValue in both and
    // stays plain.
    plant.settings.Site = MatchSiteProfile(plant.settings.ProjectName);
    listing = LoadStatusHistory(ctx, query);
    EXPECT_EQ(listing.rows[0].text, QStringLiteral("ВКЛЮЧЕНО  (150 / 148)"));
    EXPECT_EQ(listing.rows[1].text, QStringLiteral("ВЫКЛЮЧЕНО"));
}

TEST_F(ViewerPlant, OnTimeLineAndDeviceListEntries)
{
    RunHoursRecord hours;
    hours.SinceDate = ToOleDate(QDateTime(QDate(2015, 3, 5), QTime(10, 0)));
    hours.CounterTotal = 1234;
    EXPECT_EQ(OnTimeLine(hours), QStringLiteral("Сумм.время во включ.состоянии ( начиная c 05.03.2015 г) - 1234 мин.  "));

    HistoryViewState state;
    EXPECT_FALSE(AddHistoryFilterEquip(state, 0));
    EXPECT_TRUE(AddHistoryFilterEquip(state, Gate));
    EXPECT_TRUE(AddHistoryFilterEquip(state, Machine));
    EXPECT_TRUE(AddHistoryFilterEquip(state, Gate));
    // The numbers are positions counted from 0, not item numbers.
    RemoveHistoryFilterEntries(state, { 2 });
    EXPECT_EQ(state.HistoryFilterList, (std::vector<qint16> { Gate, Machine }));
    // Both positions refer to the list as it was before the call: taking out 0 and then 1 from the
    // shortened list would leave Machine behind. Position 7 is past the end and is ignored.
    RemoveHistoryFilterEntries(state, { 0, 1, 7 });
    EXPECT_TRUE(state.HistoryFilterList.empty());
}

TEST_F(ViewerPlant, LogDatabaseSwitchChecksTheExtendedAccessItself)
{
    EXPECT_FALSE(SwitchLogDB(ctx));
    EXPECT_FALSE(plant.processLog.LogDBActive);
    plant.historyView.ExtendedAccess = true;
    EXPECT_TRUE(SwitchLogDB(ctx));
    EXPECT_TRUE(plant.processLog.LogDBActive);
    // The result tells whether the switch was allowed, not the new state: this call returns true
    // and turns the database off again.
    EXPECT_TRUE(SwitchLogDB(ctx));
    EXPECT_FALSE(plant.processLog.LogDBActive);
}

TEST(AlarmList, DeleteRemovesTheEntryShownEvenAfterNewOnesArrived)
{
    QStringList recent { "c", "b", "a" };
    const QStringList shown = recent;
    // The scan adds two messages in front while the window shows the old list.
    recent.prepend("d");
    recent.prepend("e");
    // "b" was at position 1 when shown and is now at 3, where position 1 holds "d". Going by the
    // position alone would delete the wrong message, so the text is passed along with it.
    EXPECT_TRUE(DeleteShownAlarm(recent, 1, shown[1]));
    EXPECT_EQ(recent, (QStringList { "e", "d", "c", "a" }));
    // An entry dropped as the oldest meanwhile removes nothing.
    recent.removeLast();
    // "a" is gone, and position 2 now holds "c", which must stay.
    EXPECT_FALSE(DeleteShownAlarm(recent, 2, shown[2]));
    EXPECT_EQ(recent.size(), 3);
    EXPECT_FALSE(DeleteShownAlarm(recent, -1, "e"));
}

TEST_F(ViewerPlant, RepairListsAndRouteEquipment)
{
    plant.tables.EquipState[Gate].InRepair = 1;
    plant.tables.Sensors.At(Machine, 0)->Flags[0] = Bits(0x8000);
    // Another bit set beside 0x8000 must not keep the sensor off the list.
    plant.tables.Sensors.At(Machine, 1)->Flags[0] = Bits(0x8008);
    plant.tables.Sensors.At(Gate, 0)->Flags[0] = Bits(0x8000);  // no sensor in the slot
    const RepairLists lists = BuildRepairLists(plant.tables);
    EXPECT_EQ(lists.equipLines, QStringList { plant.tables.Equip[Gate].Name });
    EXPECT_EQ(lists.equipIndices, std::vector<qint16> { Gate });
    EXPECT_EQ(lists.sensorLines, (QStringList { "Нория 3 (ПОДПОР)", "Нория 3 (УРОВЕНЬ)" }));
    // The indices run parallel to the lines, so an item with two sensors in repair appears twice.
    EXPECT_EQ(lists.sensorIndices, (std::vector<qint16> { Machine, Machine }));

    plant.AddRoutes(2);
    RouteListRecord& list = plant.tables.Routes[1].Equipment;
    list.Count = 3;
    // 6 + 1024 = 1030 and 6 + 2048 = 2054 both come back as item 6. The entries are not merged, so
    // the flap is listed once for each position.
    list.Items = { qint16(Flap + Code), Machine, qint16(Flap + 2 * Code) };
    const std::vector<RouteEquipmentEntry> entries = RouteEquipmentList(plant.tables, 1);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].index, Flap);
    EXPECT_EQ(entries[2].index, Flap);
    EXPECT_TRUE(RouteEquipmentList(plant.tables, 5).empty());
}

}  // namespace
}  // namespace granary::test
