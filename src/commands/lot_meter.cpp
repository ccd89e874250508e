/*
 * Runs a level measurement as a chain of steps paced by a timer that the window owns. The
 * constructor checks the gates linked to the meter and decides whether measuring is allowed; Start
 * sends the first state request, and Tick then moves through steps 1, 10, 20, 30, 40 and 50.
 * Requests and replies meet in the plant's images: a request clears the device's reply flag, and a
 * later tick finds it at 1 once an answer has come. A silent device gets the same request again
 * until the step's limit is reached, and then Fail ends the run. A finished result goes into the
 * channel records of the meter's own plan item, which serve as its history, and the item is saved.
 */
#include "commands/lot_meter.h"

#include "commands/command_layer.h"
#include "commands/element_record_save.h"
#include "fieldbus/field_bus_images.h"
#include "fieldbus/modbus_rtu_requests.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "util/clock.h"
#include "util/text_trim.h"

#include <QLoggingCategory>

#include <algorithm>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcLotMeter, "granary.commands")

constexpr int ReadHolding = 3;
constexpr int WriteRegister = 6;
constexpr qint16 GateClosed = 0;
// Bits of the state word's low byte.
constexpr int Ready = 2;
// Ready and Valid together make 6, the state word that lets step 40 go on to read the result.
constexpr int Valid = 4;
constexpr int Busy = 8;
// Unanswered polls a step allows before the link counts as lost.
constexpr int StepRetries = 2;
// Twelve repeats at the 10 s measuring interval: the thirteenth silent tick in a row gives up,
// after about 130 s.
constexpr int MeasureRetries = 12;
// The simulated meter starts its levels here and adds a step each time.
constexpr int SimulatedBase = 1000;
constexpr int SimulatedStep = 25;

const QString NoSilo = QStringLiteral("НЕИЗВЕСТНО,НА КАКОМ СИЛОСЕ УСТАНОВЛЕН ЛОТ ! РАБОТА НЕВОЗМОЖНА!");
const QString UpperOpen = QStringLiteral("НЕ ЗАКРЫТА ЗАДВИЖКА НАД СИЛОСОМ! ЗАПУСК ЛОТА НА ИЗМЕРЕНИЕ ЗАПРЕЩЕН!");
const QString NoLowerGate = QStringLiteral("С ЛОТОМ НЕ  СВЯЗАНА НИЖНЯЯ ЗАДВИЖКА ! РАБОТА НЕВОЗМОЖНА!");
const QString LowerOpen = QStringLiteral("НЕ ЗАКРЫТА ЗАДВИЖКА ПОД СИЛОСОМ! ЗАПУСК ЛОТА НА ИЗМЕРЕНИЕ ЗАПРЕЩЕН!");
const QString NoLink = QStringLiteral("ОТСУТСТВУЕТ СВЯЗЬ С ЛОТОМ");

QString TwoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

// The gate checks, caption and history are set up here. The returns on a bad index or a link that
// is no gate leave device_ at 0 and the history empty; an open gate just disables measuring, so
// the caption and the old results still show.
LotMeter::LotMeter(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
    if (!IsEquipIndex(plant_.tables, index_)) {
        measureEnabled_ = false;
        return;
    }
    const EquipRecord& eq = Item();
    int upper = 0;
    int lower = 0;
    // The first positive link is the gate above the silo, and the last positive one after it is
    // the gate below. Links 12, 0, 15, 18 give upper 12 and lower 18. Zero and negative entries
    // are empty places.
    for (qint16 link : eq.NextLinks) {
        if (link <= 0)
            continue;
        if (upper == 0)
            upper = link;
        else
            lower = link;
    }
    // Null stands for both a link outside the tables and a link to something other than a gate, so
    // the callers need one test.
    const auto gate = [this](int link) -> const EquipStateRecord* {
        if (!IsEquipIndex(plant_.tables, link) || plant_.tables.Equip[size_t(link)].Mode != ElementMode::Gate)
            return nullptr;
        return &plant_.tables.EquipState[size_t(link)];
    };
    const EquipStateRecord* upperGate = upper > 0 ? gate(upper) : nullptr;
    if (!upperGate) {
        ShowError(NoSilo);
        measureEnabled_ = false;
        return;
    }
    // There is no return here, so the lower gate is examined too. When both are open, the lower
    // gate's message replaces this one.
    if (upperGate->RunState != GateClosed) {
        ShowError(UpperOpen);
        measureEnabled_ = false;
    }
    // A missing lower link is accepted; a lower link that leads to no gate is refused.
    if (lower > 0) {
        const EquipStateRecord* lowerGate = gate(lower);
        if (!lowerGate) {
            ShowError(NoLowerGate);
            measureEnabled_ = false;
            return;
        }
        if (lowerGate->RunState != GateClosed) {
            ShowError(LowerOpen);
            measureEnabled_ = false;
        }
    }
    caption_ = QStringLiteral("ЛОТ: ") + TrimPlanText(eq.Name);
    device_ = eq.Chan[0].Controller;
    netAddr_ = QString::number(device_);
    if (!DeviceInImages()) {
        // The images hold devices 1..52 only: such a meter is never asked.
        qCWarning(lcLotMeter).noquote()
            << QStringLiteral("level meter item %1: device %2 is outside 1..52; no measurement").arg(index_).arg(device_);
        measureEnabled_ = false;
    }
    ShowLotHistory();
}

// The index is not checked here. With a bad index the constructor leaves measuring disabled and
// the timer stopped, which keeps Start and Tick away, and ClearHistory makes its own check.
EquipRecord& LotMeter::Item()
{
    return plant_.tables.Equip[size_t(index_)];
}

// Device numbers start at 1 and the images at 0, hence the minus one. Register 50 is the highest
// of the three used, so testing it covers 44 and 45 as well.
bool LotMeter::DeviceInImages() const
{
    return plant_.busImages.LotLevels.Contains(device_ - 1) && plant_.tables.Images.ModbusRegB.Contains(device_ - 1, StartRegister);
}

qint16 LotMeter::Register(int reg) const
{
    return plant_.tables.Images.ModbusRegB.At(device_ - 1, reg);
}

void LotMeter::ClearReply()
{
    plant_.busImages.LotLevels.Set(0, device_ - 1);
}

bool LotMeter::Answered() const
{
    return plant_.busImages.LotLevels.At(device_ - 1) == 1;
}

// The flag is cleared along with the request, so that a 1 left from an earlier answer is not taken
// for the answer to this one.
void LotMeter::ReadRegister(int reg)
{
    Modb_RegisterRead(plant_.commands.ModbusRtu, Item(), ReadHolding, reg);
    ClearReply();
}

void LotMeter::WriteStart(int value)
{
    Modb_RegisterWrite(plant_.commands.ModbusRtu, Item(), WriteRegister, StartRegister, value);
    ClearReply();
}

void LotMeter::ShowError(const QString& text)
{
    error_ = text;
    errorVisible_ = true;
}

// The counter grows even if the timer is already running, because a changed interval must also
// make the window start its timer afresh.
void LotMeter::Restart(int ms)
{
    timerMs_ = ms;
    timerRunning_ = true;
    ++timerStarts_;
}

// Ends a run on a silent device and allows a new one. The step number stays where it was, as Start
// sets it back to 1.
void LotMeter::Fail()
{
    retries_ = 0;
    timerRunning_ = false;
    ShowError(NoLink);
    measureEnabled_ = true;
}

void LotMeter::Start()
{
    if (!measureEnabled_ || !DeviceInImages())
        return;
    if (plant_.settings.WorkMode) {
        ReadRegister(StateRegister);
        // The old result is wiped from the image, so a level from the previous run does not remain
        // there while the new one is under way.
        plant_.tables.Images.ModbusRegB.Set(0, device_ - 1, ResultRegister);
        state_ = 1;
        retries_ = 0;
        Restart(StepMs);
        measureEnabled_ = false;
        errorVisible_ = false;
        return;
    }
    // Demonstration: a measurement a little deeper than the last one.
    int level = std::max<int>(Register(ResultRegister), SimulatedBase) + SimulatedStep;
    // The simulated level has to be in the image before StoreResult, which takes its value from
    // there. From an empty register the first press gives 1000 + 25 = 1025, shown as 1.03, and the
    // next gives 1050.
    plant_.tables.Images.ModbusRegB.Set(static_cast<qint16>(level), device_ - 1, ResultRegister);
    StoreResult();
    diagn_ = QStringLiteral("ЗАПРОС РАЗРЕШЕНИЯ НА СТАРТ");
    errorVisible_ = false;
}

void LotMeter::Tick()
{
    if (!timerRunning_ || !DeviceInImages())
        return;
    const bool answered = Answered();
    // Each step repeats its request while the device stays silent.
    const auto again = [this](int limit, auto request) {
        // With a limit of 2, the first and second silent ticks repeat the request and the third
        // calls Fail. At 7 s a tick that is 21 s after the first request.
        if (retries_ >= limit) {
            Fail();
            return;
        }
        request();
        ++retries_;
    };
    const auto state = [this] { return static_cast<quint16>(Register(StateRegister)); };
    switch (state_) {
    case 1:
        if (!answered) {
            again(StepRetries, [this] { ReadRegister(StateRegister); });
            return;
        }
        ViewStatus();
        if (!(state() & Ready)) {
            ShowError(QStringLiteral("ЗАПУСТИТЬ ИЗМЕРЕНИЕ НЕВОЗМОЖНО!ПРИБОР ЗАНЯТ!"));
            measureEnabled_ = true;
            return;
        }
        // The start is a pulse: 1 is written here, and 0 follows in step 10 once the write of 1
        // has been answered.
        WriteStart(1);
        state_ = 10;
        retries_ = 0;
        diagn_ = QStringLiteral("ПЕРЕДАНА КОМАНДА СТАРТ(1) ");
        return;
    case 10:
        if (!answered) {
            again(StepRetries, [this] { WriteStart(1); });
            return;
        }
        WriteStart(0);
        state_ = 20;
        retries_ = 0;
        diagn_ = QStringLiteral("ПЕРЕДАНА КОМАНДА СТАРТ(0) ");
        return;
    case 20:
        if (!answered) {
            again(StepRetries, [this] { WriteStart(0); });
            return;
        }
        ReadRegister(StateRegister);
        state_ = 30;
        retries_ = 0;
        diagn_ = QStringLiteral("ЗАПРОШЕНО СОСТОЯНИЕ ЛОТА(ПОЕХАЛ ЛИ?)");
        return;
    case 30:
        if (!answered) {
            again(StepRetries, [this] { ReadRegister(StateRegister); });
            return;
        }
        ViewStatus();
        retries_ = 0;
        if (state() & Busy) {
            diagn_ = QStringLiteral("ПОЛУЧЕНО ПОДТВЕРЖДЕНИЕ: ЛОТ ПОЕХАЛ");
            state_ = 40;
            // The travel of the weight takes longer than an exchange of messages, so the polls go
            // over to the 10 s interval.
            Restart(MeasureMs);
        } else {
            ShowError(QStringLiteral("ОШИБКА! ПОПРОБУЙТЕ ПОВТОРНО ЗАПУСТИТЬ ИЗМЕРЕНИЕ!"));
            measureEnabled_ = true;
        }
        return;
    case 40:
        if (!answered) {
            again(MeasureRetries, [this] { ReadRegister(StateRegister); });
            return;
        }
        ViewStatus();
        // A reply resets the count, so the limit of twelve applies to silence in a row and not to
        // the length of the measurement.
        retries_ = 0;
        // The poll's reply is used up: the next tick asks again.
        ClearReply();
        if (state() & Busy)
            return;
        // Both bits are needed: a device that is ready but marks its measurement as not valid has
        // no result to fetch.
        if ((state() & Ready) && (state() & Valid)) {
            diagn_ = QStringLiteral("ИЗМЕРЕНИЕ ЗАВЕРШЕНО:ЗАПРОС РЕЗУЛЬТАТА");
            ReadRegister(ResultRegister);
            state_ = 50;
            Restart(ResultMs);
        }
        return;
    case 50:
        if (!answered) {
            again(StepRetries, [this] { ReadRegister(ResultRegister); });
            return;
        }
        ViewStatus();
        diagn_ = QStringLiteral("ПОЛУЧЕН ОТВЕТ:ЕСТЬ РЕЗУЛЬТАТ ИЗМЕРЕНИЯ!");
        ClearReply();
        retries_ = 0;
        // StoreResult reads the result register from the image, so it must come after the answer
        // to the read of register 45.
        StoreResult();
        timerRunning_ = false;
        measureEnabled_ = true;
        return;
    default:
        return;
    }
}

// Compares the whole word, while Tick tests single bits. A word of 10 (8 + 2) counts as busy in
// Tick but leaves the status text unchanged here.
void LotMeter::ViewStatus()
{
    switch (Register(StateRegister)) {
    case 1: status_ = QStringLiteral("ЗАБЛОКИРОВАН"); break;
    case 2: status_ = QStringLiteral("ГОТОВ, ИЗМЕРЕНИЕ НЕДЕЙСТВИТЕЛЬНО"); break;
    case 6: status_ = QStringLiteral("ГОТОВ, ИЗМЕРЕНИЕ ДЕЙСТВИТЕЛЬНО"); break;
    case 8: status_ = QStringLiteral("ЗАНЯТ (ИДЕТ ИЗМЕРЕНИЕ)"); break;
    case 16: status_ = QStringLiteral("ПРИСУТСТВУЕТ ОШИБКА"); break;
    case 32: status_ = QStringLiteral("СЕЙЧАС НЕ ГОТОВ(ГРУЗ ДВИЖЕТСЯ ВВЕРХ)"); break;
    default: break;
    }
}

void LotMeter::StoreResult()
{
    EquipRecord& eq = Item();
    // Chan[0] is no history entry: it holds the device address, and its Flags field counts the
    // entries kept in Chan[1] to Chan[7]. The clamp keeps a damaged count from running past the
    // history.
    const int kept = std::clamp<int>(eq.Chan[0].Flags, 0, HistorySize);
    if (kept > 0) {
        // Moves from the oldest end, so an entry is copied before it is overwritten. With seven
        // kept, the oldest drops out.
        for (int i = HistorySize; i > 1; --i)
            eq.Chan[size_t(i)] = eq.Chan[size_t(i - 1)];
    }
    const QDateTime now = plant_.clock.Now();
    ChanRecord& newest = eq.Chan[1];
    // A result is packed into the four fields of a channel record: year, month and day, hour and
    // minute, level. 12 March becomes 3 * 256 + 12 = 780, and 14:05 becomes 14 * 256 + 5 = 3589.
    // ShowLotHistory unpacks the same layout, so the two must change together.
    newest.Controller = static_cast<qint16>(now.date().year());
    newest.Card = static_cast<qint16>(now.date().month() * 256 + now.date().day());
    newest.Channel = static_cast<qint16>(now.time().hour() * 256 + now.time().minute());
    newest.Flags = Register(ResultRegister);
    eq.Chan[0].Flags = static_cast<qint16>(std::min(kept + 1, HistorySize));
    ShowLotHistory();
    Save();
}

void LotMeter::ClearHistory()
{
    if (!IsEquipIndex(plant_.tables, index_))
        return;
    EquipRecord& eq = Item();
    for (int i = 1; i <= HistorySize; ++i)
        eq.Chan[size_t(i)] = ChanRecord {};
    // Just the count is reset in Chan[0]; its Controller is the meter's device number and must
    // survive.
    eq.Chan[0].Flags = 0;
    ShowLotHistory();
    Save();
}

void LotMeter::Save()
{
    SaveElementRecord(plant_, index_);
}

// For example 12345 gives 1235 hundredths and "12.35", and 500 gives ".50" without a leading zero.
// A register of 40000 arrives as -25536, and the cast turns it back, giving "40.00".
QString LotMeter::LevelText(qint16 level)
{
    // Thousandths of a metre, shown in hundredths rounded half up; the
    // register is unsigned, so a deep silo never shows a negative level.
    const int hundredths = (static_cast<quint16>(level) + 5) / 10;
    const int metres = hundredths / 100;
    const QString fraction = QStringLiteral(".") + TwoDigits(hundredths % 100);
    return metres > 0 ? QString::number(metres) + fraction : fraction;
}

// Rebuilds the list from the record, so it is called after each change of the history. With no
// entries the last date and level end up empty.
void LotMeter::ShowLotHistory()
{
    history_.clear();
    lastDate_.clear();
    lastMeasure_.clear();
    const EquipRecord& eq = Item();
    const int kept = std::clamp<int>(eq.Chan[0].Flags, 0, HistorySize);
    for (int i = 1; i <= kept; ++i) {
        const ChanRecord& entry = eq.Chan[size_t(i)];
        const quint16 monthDay = static_cast<quint16>(entry.Card);
        const quint16 hourMinute = static_cast<quint16>(entry.Channel);
        // The date reads year-day-month: 780 splits into day 780 & 0xFF = 12 and month 780 >> 8 =
        // 3.
        const QString date = QString::number(entry.Controller) + QLatin1Char('-') + TwoDigits(monthDay & 0xFF) + QLatin1Char('-')
            + TwoDigits(monthDay >> 8) + QStringLiteral("  ") + TwoDigits(hourMinute >> 8) + QLatin1Char(':')
            + TwoDigits(hourMinute & 0xFF);
        const QString level = LevelText(entry.Flags);
        // A shorter level gets a wider gap, to keep the column roughly in line: 6 spaces before
        // "12.35", 8 before "1.03".
        const QString gap(level.size() > 4 ? 6 : 8, QLatin1Char(' '));
        history_ << date + gap + level + QStringLiteral(" м");
        if (i == 1) {
            lastDate_ = date;
            lastMeasure_ = level;
        }
    }
}

// Entries are told apart by position, not by text: the rope service interval stands under both
// headings with the same wording.
QStringList LotDiagnostTexts()
{
    return {
        QStringLiteral("ЛОТ: ДИАГНОСТИКА/ОШИБКИ"),
        QStringLiteral("ТЕХНИЧЕСКОЕ ОБСЛУЖИВАНИЕ"),
        QStringLiteral("интервал обслуживания мотора"),
        QStringLiteral("интервал технического обслуживания троса / ленты"),
        QStringLiteral("чувствительный груз заблокирован в верхнем крайнем положении"),
        QStringLiteral("направляющий ролик вращается неравномерно"),
        QStringLiteral("ОШИБКИ"),
        QStringLiteral("- интервал обслуживания мотора"),
        QStringLiteral("интервал технического обслуживания троса / ленты"),
        QStringLiteral("ток питания слишком мал"),
        QStringLiteral("недостаточная длина троса / ленты, или трос заклинило в катушке"),
        QStringLiteral("обрыв троса / ленты"),
        QStringLiteral("чувствительный груз засыпан или застрял"),
        QStringLiteral("мотор или управляющая электроника повреждены"),
    };
}

}  // namespace granary
