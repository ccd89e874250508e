/*
 * Turns a day's archived equipment events into the rows of the history list. LoadStatusHistory
 * reads the day's records, drops those outside the query's time window and item filters, has
 * DecodeEquipEvent word the rest, and formats item name and time. HistoryResultText then tells the
 * outcome of that listing. The filter list is edited apart from this, by item index when adding
 * and by list position when removing. Item numbers in records may carry a position as well, so
 * they are split before any comparison or table lookup.
 */
#include "alarms/history_view.h"

#include "alarms/process_records.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/ole_date.h"
#include "util/text_trim.h"

#include <algorithm>
#include <functional>

namespace granary {

namespace {

// Event word bits.
constexpr quint16 EventAlarm = 0x8000;
constexpr quint16 EventOn = 0x4000;
constexpr quint16 EventRouteStart = 0x2000;
constexpr quint16 EventRemote = 0x1000;
constexpr quint16 EventLocal = 0x0800;
constexpr quint16 EventNorm = 0x0200;
constexpr quint16 EventPartOpen = 0x0100;
// This bit lies in the low byte, which alarm and norm events use for a sensor number, so it may be
// tested only after those cases have returned.
constexpr quint16 EventInterlockOff = 0x0020;

// Command word bits.
constexpr quint16 CommandOff = 0x0001;
constexpr quint16 CommandOn = 0x0002;
constexpr quint16 CommandRepairOn = 0x0004;
constexpr quint16 CommandRepairOff = 0x0008;

// Element families as the history names their positions.
constexpr qint16 ModeUpDown = 2;
constexpr qint16 ModeLeftRight = 3;
constexpr qint16 ModeGate = 4;
constexpr qint16 ModePosition = 6;

// Values below this are the archive's mark for no value.
constexpr qint16 FirstShownValue = -29998;

constexpr int SecondsPerDay = 86400;

// The first match wins: a word with both 0x2000 and 0x1000 set reads as a route start. Each text
// opens with a blank so that it can be joined straight to the wording before it.
QString Suffix(quint16 event)
{
    if (event & EventRouteStart)
        return QStringLiteral(" ПРИ ПУСКЕ МАРШРУТА");
    if (event & EventRemote)
        return QStringLiteral(" ДИСТАНЦИОННО");
    if (event & EventLocal)
        return QStringLiteral(" В МЕСТНОМ РЕЖИМЕ");
    return {};
}

// Later tests overwrite earlier ones: the repair commands replace any on or off wording, and
// taking out of repair wins over putting in. A command word with none of the four bits gives an
// empty text.
QString CommandText(quint16 command, qint16 mode, int position, const QString& suffix)
{
    QString text;
    // Set by a gate's close command, to keep the open wording from replacing it. For other modes a
    // word of 0x0003 ends with the wording of the on command.
    bool toRepair = false;
    if ((command & CommandOff) && mode == ModeGate) {
        text = QStringLiteral("КОМАНДА ЗАКРЫТЬ") + suffix;
        toRepair = true;
    } else if (command & CommandOff) {
        text = QStringLiteral("КОМАНДА ВЫКЛЮЧИТЬ!");
    }
    if (!toRepair && (command & CommandOn)) {
        switch (mode) {
        case ModeUpDown:
            text = (position == 1 ? QStringLiteral("КОМАНДА ПЕРЕКЛЮЧИТЬ ВВЕРХ!") : QStringLiteral("КОМАНДА ПЕРЕКЛЮЧИТЬ ВНИЗ!"))
                + suffix;
            break;
        case ModeLeftRight:
            text = (position == 1 ? QStringLiteral("КОМАНДА ПЕРЕКЛЮЧИТЬ ВЛЕВО") : QStringLiteral("КОМАНДА ПЕРЕКЛЮЧИТЬ ВПРАВО"))
                + suffix;
            break;
        case ModeGate:
            text = QStringLiteral("КОМАНДА ОТКРЫТЬ") + suffix;
            break;
        case ModePosition:
            text = QStringLiteral("КОМАНДА УСТАНОВИТЬ ") + suffix;
            break;
        default:
            text = QStringLiteral("КОМАНДА ВКЛЮЧИТЬ!");
            break;
        }
    }
    if (command & CommandRepairOn)
        text = QStringLiteral("КОМАНДА ПОСТАВИТЬ В РЕМОНТ!");
    if (command & CommandRepairOff)
        text = QStringLiteral("КОМАНДА СНЯТЬ С РЕМОНТА!");
    return text;
}

// Seconds since midnight, to the nearest second as the pickers hold them.
int SecondOfDay(double oleDate)
{
    const QDateTime at = FromOleDate(oleDate);
    // Below every second of the day, so a time filter drops a record whose date cannot be read.
    if (!at.isValid())
        return -1;
    // The remainder brings a time that rounds up to midnight back into range: 23:59:59.600 gives
    // 86400, which becomes 0.
    return ((at.time().msecsSinceStartOfDay() + 500) / 1000) % SecondsPerDay;
}

int SecondOfDay(const QTime& time)
{
    // An invalid time counts as midnight: as the start of the window it bars nothing, as its end
    // it lets through second 0 alone.
    return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0;
}

}  // namespace

bool AddHistoryFilterEquip(HistoryViewState& state, qint16 curEquipIndex)
{
    if (curEquipIndex == 0)
        return false;
    // An index already listed is added again; LoadStatusHistory only asks whether an index is
    // present, so this does not change the rows.
    state.HistoryFilterList.push_back(curEquipIndex);
    return true;
}

void RemoveHistoryFilterEntries(HistoryViewState& state, std::vector<int> ticked)
{
    // From the last to the first, so each position still names its entry.
    std::sort(ticked.begin(), ticked.end(), std::greater<>());
    // A position ticked twice would otherwise also erase the entry that moved into its place. For
    // A B C D, ticks 1, 3, 1 become 3, 1 and leave A C.
    ticked.erase(std::unique(ticked.begin(), ticked.end()), ticked.end());
    for (int k : ticked)
        if (k >= 0 && size_t(k) < state.HistoryFilterList.size())
            state.HistoryFilterList.erase(state.HistoryFilterList.begin() + k);
}

// The order of the tests matters: a command word is worded before any state, then alarm, on, part
// open, norm, plain off and interlock. No value means the record cannot be worded and gets no row.
// The second member of the result tells whether the row is dropped when only switch-offs are asked
// for; alarms, plain off and interlock stay.
std::optional<EquipEventText> DecodeEquipEvent(const Tables& tables, const EquipEventRecord& record)
{
    // The item number is position * base + index: with a base of 1000, 1005 is item 5 in position
    // 1. Without a positive base the whole number is the index. A negative number keeps its sign
    // in the remainder and fails the range check below.
    const int base = tables.EquipCodeBase;
    const int index = base > 0 ? record.Equip % base : record.Equip;
    const int position = base > 0 ? record.Equip / base : 0;
    if (index < 0 || size_t(index) >= tables.Equip.size())
        return std::nullopt;
    const qint16 mode = tables.Equip[size_t(index)].Mode;
    const quint16 event = quint16(record.Event);
    const quint16 command = quint16(record.Value1);
    const QString suffix = Suffix(event);

    if (command != 0)
        return EquipEventText { CommandText(command, mode, position, suffix), true };

    // Sensors are numbered from 1 here and from 0 in the table: 0x8003 asks for sensor 2 of the
    // item. In an alarm, 0 means the starter itself.
    const int slot = event & 0xFF;
    if (event & EventAlarm) {
        if (slot == 0)
            return EquipEventText { QStringLiteral("АВАРИЯ  (ПУСКАТЕЛЬ)"), false };
        const SensorRecord* sensor = tables.Sensors.At(index, slot - 1);
        if (!sensor)
            return std::nullopt;
        // Sensors of these kinds have several failure texts, and the record's Flag picks one; a
        // Flag past the end of the list leaves the event without a row.
        if (sensor->Kind == 2 || sensor->Kind == 3) {
            if (record.Flag >= sensor->Texts.size())
                return std::nullopt;
            return EquipEventText { QStringLiteral("АВАРИЯ  ") + sensor->Texts[record.Flag], false };
        }
        return EquipEventText { QStringLiteral("АВАРИЯ  ") + sensor->Name, false };
    }
    if (event & EventOn) {
        QString text;
        switch (mode) {
        case ModePosition: text = QStringLiteral("ПОЗИЦИЯ УСТАНОВЛЕНА"); break;
        case ModeUpDown: text = QStringLiteral("УСТАНОВЛЕНА ВЕРХНЯЯ ПОЗИЦИЯ"); break;
        case ModeLeftRight: text = QStringLiteral("УСТАНОВЛЕНА ЛЕВАЯ ПОЗИЦИЯ"); break;
        case ModeGate: text = QStringLiteral("ЗАДВИЖКА ОТКРЫТА"); break;
        default: text = QStringLiteral("ВКЛЮЧЕНО"); break;
        }
        return EquipEventText { text + suffix, true };
    }
    // For a mode other than a gate only the suffix is left, which may be empty.
    if (event & EventPartOpen)
        return EquipEventText { (mode == ModeGate ? QStringLiteral("ЗАДВИЖКА ПРИОТКРЫТА") : QString()) + suffix, true };
    if (event & EventNorm) {
        const SensorRecord* sensor = slot >= 1 ? tables.Sensors.At(index, slot - 1) : nullptr;
        if (!sensor)
            return std::nullopt;
        return EquipEventText { QStringLiteral("НОРМА  ") + sensor->Name, true };
    }
    // Only a word with no bit set at all is the plain off state, or the opposite position of a
    // two-way item.
    if (event == 0) {
        switch (mode) {
        case ModeUpDown: return EquipEventText { QStringLiteral("УСТАНОВЛЕНА НИЖНЯЯ ПОЗИЦИЯ"), true };
        case ModeLeftRight: return EquipEventText { QStringLiteral("УСТАНОВЛЕНА ПРАВАЯ ПОЗИЦИЯ"), true };
        case ModeGate: return EquipEventText { QStringLiteral("ЗАДВИЖКА ЗАКРЫТА"), true };
        case ModePosition: return EquipEventText { QStringLiteral("ПОЗИЦИЯ ОСТАВЛЕНА"), true };
        default: return EquipEventText { QStringLiteral("ВЫКЛЮЧЕНО"), false };
        }
    }
    if (event & EventInterlockOff)
        return EquipEventText { QStringLiteral("ВЫКЛЮЧЕНО ПО БЛОКИРОВКЕ В МАРШРУТЕ"), false };
    // A word that matches nothing above still returns a value, so its record keeps a row.
    return EquipEventText {};
}

QString GeneralDateText(double oleDate)
{
    const QDateTime at = FromOleDate(oleDate);
    if (!at.isValid())
        return {};
    // The time to the second, as it is printed; a moment that rounds up to
    // midnight belongs to the next day.
    const int second = (at.time().msecsSinceStartOfDay() + 500) / 1000;
    // At 23:59:59.600 the seconds come to 86400, which adds one day and leaves time 0, so the next
    // day's date is printed alone.
    const QDate date = at.date().addDays(second / SecondsPerDay);
    const QTime time = QTime::fromMSecsSinceStartOfDay((second % SecondsPerDay) * 1000);
    // Day zero of OLE dates marks a value with no date part: 0.5 prints as 12 o'clock without a
    // date.
    const bool dayZero = date == QDate(1899, 12, 30);
    if (time == QTime(0, 0))
        return dayZero ? FormatTime(time) : FormatDate(date);
    return dayZero ? FormatTime(time) : FormatDate(date) + QLatin1Char(' ') + FormatTime(time);
}

HistoryListing LoadStatusHistory(const PlantContext& plant, const HistoryQuery& query)
{
    const Tables& tables = plant.tables;
    const DayArchiveRecords read = ReadDayArchive(
        plant.settings.ArchivePath, EquipEventArchiveName(query.day), EquipEventRecordSize);
    HistoryListing out;
    out.result = read.result;
    if (read.result != DayArchiveRead::Records)
        return out;
    const bool showValues = plant.settings.Site.ShowsEventValues();
    const int from = SecondOfDay(query.from);
    const int to = SecondOfDay(query.to);
    const int base = tables.EquipCodeBase;
    for (const QByteArray& bytes : read.records) {
        const EquipEventRecord record = UnpackEquipEvent(bytes);
        if (query.timeFilter) {
            const int second = SecondOfDay(record.Time);
            // Both ends belong to the window. The window does not wrap past midnight: with `from`
            // later than `to`, no record passes.
            if (second < from || second > to)
                continue;
        }
        // Split as in DecodeEquipEvent, so the filters match an item in whichever position the
        // event names.
        const int index = base > 0 ? record.Equip % base : record.Equip;
        // An empty filter list lets every item through even with the filter on.
        if (query.equipFilter && !query.filterIndices.empty()
            && std::find(query.filterIndices.begin(), query.filterIndices.end(), index) == query.filterIndices.end())
            continue;
        // This narrows further what the filter list let through: a record must pass both.
        if (query.fromMenu && index != query.curEquipIndex)
            continue;
        const std::optional<EquipEventText> decoded = DecodeEquipEvent(tables, record);
        // Must come before the name lookup below, which relies on DecodeEquipEvent having refused
        // an index outside the table.
        if (!decoded || (query.offOnly && decoded->droppedWhenOffOnly))
            continue;
        HistoryRow row;
        row.name = TrimPlanText(tables.Equip[size_t(index)].Name).toUpper();
        row.text = decoded->text;
        // Value2 alone decides whether the pair is shown; the NoValue mark, -32000, lies below the
        // limit.
        if (showValues && record.Value2 >= FirstShownValue)
            row.text += QStringLiteral("  (") + QString::number(record.Value2) + QStringLiteral(" / ")
                + QString::number(record.Value3) + QLatin1Char(')');
        row.text = TrimPlanText(row.text);
        row.time = GeneralDateText(record.Time);
        row.index = QString::number(index);
        out.rows.push_back(std::move(row));
    }
    return out;
}

QString HistoryResultText(const HistoryListing& listing)
{
    switch (listing.result) {
    case DayArchiveRead::Missing: return DataFileMissingText;
    case DayArchiveRead::Empty: return {};
    case DayArchiveRead::Records: break;
    }
    // Records were read here, so an empty list means that none of them passed the filters and the
    // decoding.
    return listing.rows.empty() ? DataNoneShownText : DataFoundText;
}

QString OnTimeLine(const RunHoursRecord& record)
{
    const QDateTime since = FromOleDate(record.SinceDate);
    // An unreadable start date leaves its place blank, and the total is still printed.
    return QStringLiteral("Сумм.время во включ.состоянии ( начиная c ")
        + (since.isValid() ? FormatDate(since.date()) : QString()) + QStringLiteral(" г") + QStringLiteral(") - ")
        + QString::number(record.CounterTotal) + QStringLiteral(" мин.  ");
}

// Flips the flag only for a user with extended access. The result tells whether it was flipped,
// not which state it is in now.
bool SwitchLogDB(PlantContext& plant)
{
    if (!plant.historyView.ExtendedAccess)
        return false;
    plant.processLog.LogDBActive = !plant.processLog.LogDBActive;
    return true;
}

}  // namespace granary
