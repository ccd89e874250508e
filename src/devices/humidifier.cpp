/*
 * Drives one grain humidifier: it asks the device for its values, sends setpoints and commands,
 * and keeps the panel, the control window and the log in step with the answers. A request lives in
 * a numbered slot: BuildRequest makes the frame, then ApplyValueAnswer takes the answer or
 * FailureCleanup tidies up, and ShowOutcome paints the result. The state reported by the device
 * decides, through StateTaken, which quantities are given and which are measured, and so what the
 * next frames ask. The captions chosen in BuildRequest are shared state too, since the answer is
 * read by them. Create has to run before any slot is used.
 */
#include "devices/humidifier.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/failure_messages.h"
#include "devices/device_collection.h"
#include "devices/device_frames.h"
#include "devices/start_devices.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/input_parsers.h"
#include "util/text_trim.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <QLoggingCategory>
#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcHumidifier, "granary.devices")

const QString CurrentInHumidity = QStringLiteral("Текущая ВХОДная влажность");
const QString GivenInHumidity = QStringLiteral("Заданная ВХОДная влажность");
const QString CurrentGrain = QStringLiteral("Текущий расход зерна");
// SetGrain and CalcWater are compared as well as shown: ApplyValueAnswer tests lab2Description_
// and calcWaterDescription_ against them to learn which question an answer belongs to. Assigning
// either description another text would change how the answer is read.
const QString SetGrain = QStringLiteral("Установленный расход зерна");
const QString CalcWater = QStringLiteral("Расчетный расход воды");
const QString GivenWater = QStringLiteral("Заданный расход воды");
const QString CurrentWater = QStringLiteral("Текущий расход воды");

// The humidifier's states; 2..6 are the regulation modes 1..5.
QString RegulationStateName(int code)
{
    if (code == 1)
        return QStringLiteral("Инициализация");
    if (code >= 2 && code <= 6)
        return QStringLiteral("Режим регулирования %1").arg(code - 1);
    if (code == 7)
        return QStringLiteral("Остановка");
    if (code == 8)
        return QStringLiteral("Режим ручного регулирования");
    // State 0 and codes above 8 end here. ModeName passes 0 on purpose to get this text.
    return QStringLiteral("Неопределенное состояние");
}


float RealLE(const QByteArray& data)
{
    // The four bytes are reinterpreted as a float, not converted from an integer. The callers
    // check for a length of four first.
    return std::bit_cast<float>(PayloadUInt32(data));
}

qint32 WordLE(const QByteArray& data)
{
    // Low byte first: 2C 01 gives 44 + 256 * 1 = 300. The casts matter because a char may be
    // signed, and then F0 would count as -16. The callers check that there are two bytes.
    return static_cast<quint8>(data[0]) + 256 * static_cast<quint8>(data[1]);
}

QByteArray RealBytes(float value)
{
    // The float's bit pattern is sent low byte first: 1.0 is 3F800000 and goes out as 00 00 80 3F.
    // The last shift needs no mask, because an unsigned 32-bit value has only eight bits left
    // after it.
    const quint32 v = std::bit_cast<quint32>(value);
    return PayloadBytes({ static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF),
        static_cast<int>(v >> 24) });
}

// A real value as the humidifier's captions write it: a point whatever the
// locale, at most seven significant digits.
QString PointText(double value)
{
    if (value == 0.0)
        value = 0.0;  // no "-0"
    return QString::number(value, 'g', 7);
}

QString WithUnit(const QString& value, const QString& unit)
{
    // The trim removes the blank that an empty unit would leave at the end, so "12" without a unit
    // stays "12".
    return Trim(value + QLatin1Char(' ') + unit);
}

}  // namespace

Humidifier::Humidifier(frmStartDevices& host, PlantContext& plant, int index)
    : PanelDevice(host, plant, index, { CommandSlot, CommandStateSlot, StateSlot, ResetAckSlot }, 0)
{
}

QString Humidifier::name() const
{
    // An index outside the equipment table gives an empty name; the other accessors of the record
    // return a neutral value in the same way, so they can be called before the plan is consistent.
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return {};
    return TrimPlanText(plant_.tables.Equip[static_cast<size_t>(eqIndex_)].Name);
}

int Humidifier::Mode() const
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return 0;
    return plant_.tables.Equip[static_cast<size_t>(eqIndex_)].PosCode;
}

int Humidifier::ShiftCode() const
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return 0;
    return HumidifierRecordView { plant_.tables.Equip[static_cast<size_t>(eqIndex_)] }.ShiftCode();
}

bool Humidifier::isLogDB() const
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return false;
    // The logging choice is one bit of the record's Flags, not a field of this object, so it lives
    // and is stored with the record.
    return (plant_.tables.Equip[static_cast<size_t>(eqIndex_)].Flags & 0x10) != 0;
}

void Humidifier::SetIsLogDB(bool on)
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return;
    qint16& flags = plant_.tables.Equip[static_cast<size_t>(eqIndex_)].Flags;
    // The other bits are kept: 0x03 becomes 0x13 when switched on and 0x03 again when switched
    // off. The arithmetic is done in int, hence the cast back to qint16.
    flags = static_cast<qint16>(on ? flags | 0x10 : flags & ~0x10);
}

void Humidifier::Create(qint32 x, qint32 y)
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(eqIndex_)];
    const DeviceSettings& common = host_.Settings;
    NameAfterItem(eq, QStringLiteral("Увлажнение"));

    // The common settings are the defaults, and the device's own section, if it has one, overrides
    // them key by key. The reads pass false for writing back, so a key missing there stays missing
    // and keeps following the common setting.
    humInstabilityInformFlag_ = common.InformAboutHumidityInstabilityFlag;
    changeLimit_ = common.InformAboutHumidityInstabilityChangeLimit;
    if (CheckOwnSection()) {
        DevicesINIFile& ini = host_.DevicesIni;
        humInstabilityInformFlag_ = ini.GetIniBool(
            iniSection_, QStringLiteral("InformAboutHumidityInstabilityFlag"), humInstabilityInformFlag_, false);
        changeLimit_
            = ini.GetIniSingle(iniSection_, QStringLiteral("InformAboutHumidityInstabilityChangeLimit"), changeLimit_, false);
    }

    // The request table: the window's and the background requests, then one
    // row of the panel each.
    AddRecord(PlainRequest());  // ReadInGivenHumSlot
    // The order of these calls is the slot numbering, because requests_ is indexed by the slot
    // constants. The read and write slots of a box must stay next to each other with the read
    // first: SendWrite and ShowOutcome find one from the other by arithmetic.
    AddRecord(PlainRequest());  // WriteInGivenHumSlot
    AddRecord(PlainRequest());  // ReadGivenHumSlot
    AddRecord(BackgroundRequest(false));  // WriteGivenHumSlot
    AddRecord(PlainRequest());  // ReadAdjustHumSlot
    AddRecord(PlainRequest());  // WriteAdjustHumSlot
    AddRecord(PlainRequest());  // ReadGivenWaterSlot
    AddRecord(BackgroundRequest(false));  // WriteGivenWaterSlot
    AddRecord(PlainRequest());  // ResetGrainAmountSlot
    AddRecord(PlainRequest());  // GrainAmountSlot
    AddRecord(PlainRequest());  // ResetWaterAmountSlot
    AddRecord(PlainRequest());  // WaterAmountSlot
    AddRecord(PlainRequest());  // CommandSlot
    AddRecord(PlainRequest());  // CommandStateSlot
    AddRecord(BackgroundRequest(true));  // StateSlot
    AddRecord(BackgroundRequest(false));  // ResetAckSlot

    const HumidifierRecordView record { eq };
    // The configured mode only sets the starting picture. Once the device reports an active state,
    // StateTaken sets the flags of the given quantities anew. In mode 4 the first two rows start
    // blank, as humidity and grain stream are not used there.
    const int configured = record.ConfiguredMode();
    PlacePanel(QStringLiteral("frameHumidifier%1").arg(eqIndex_), x, y);
    // The rows are counted apart from the background requests.
    const QString rowCaption = configured != 4 ? QStringLiteral("0") : QString();
    AddPanelRow(display_.lab1, {}, rowCaption);  // HumiditySlot
    AddPanelRow(display_.lab2, {}, rowCaption);  // GrainStreamSlot
    AddPanelRow(display_.labCalcWaterStream, {}, QStringLiteral("0"));  // CalcWaterSlot
    AddPanelRow(display_.lab3, {}, QStringLiteral("0"));  // WaterStreamSlot
    display_.Height = 4 * display_.LabelHeight + 440;

    // Units separated by single blanks; a unit without "/" names no rate,
    // and its whole text is the amount's unit.
    const QStringList units = record.UnitsText().split(QLatin1Char(' '));
    // For "% kg/h l/h" the units become "%", "kg/h" and "l/h", and the amounts get "kg" and "l". A
    // missing part reads as an empty string, which WithUnit tolerates; two blanks in a row would
    // count as an empty unit and shift the rest.
    Units1 = units.value(0);
    Units2 = units.value(1);
    Units3 = units.value(2);
    Units4 = TextBeforeSlash(Units2).value_or(Units2);
    Units5 = TextBeforeSlash(Units3).value_or(Units3);

    // What is given depends on the mode: 3 the grain stream, 4 the water stream, 5 the input
    // humidity, 6 the input humidity and the grain stream. In the remaining modes the device
    // measures for itself.
    if (configured == 4) {
        calcWaterDescription_ = GivenWater;
        waterStreamGiven_ = true;
        display_.lab1.NoToolTip = true;
        display_.lab2.NoToolTip = true;
    } else {
        if (configured == 5 || configured == 6) {
            lab1Description_ = GivenInHumidity;
            (configured == 5 ? inHumidityGiven_ : inHumidityAndGrainGiven_) = true;
        } else {
            lab1Description_ = CurrentInHumidity;
        }
        display_.lab1.ToolTipName = lab1Description_;
        grainStreamGiven_ = configured == 3;
        lab2Description_ = grainStreamGiven_ ? SetGrain : CurrentGrain;
        display_.lab2.ToolTipName = lab2Description_;
        calcWaterDescription_ = CalcWater;
    }
    display_.labCalcWaterStream.ToolTipName = calcWaterDescription_;
    display_.lab3.ToolTipName = CurrentWater;
}

void Humidifier::Load()
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(eqIndex_)];
    SetName(TrimPlanText(eq.Name));
    indexPic_ = eq.Mode;
    ReadLogSettings();
    ShowRepairState();
}

bool Humidifier::IsActiveMode() const
{
    // Initialization (1), stopping (7) and an unknown state are not active, nor is a device under
    // repair whatever its state. StateTaken, the row colours and the frame colour all depend on
    // this test.
    return ((currentMode_ >= 2 && currentMode_ <= 6) || currentMode_ == 8) && !isRepair();
}

// --- the watch ---

void Humidifier::SetInformAboutHumidityInstabilityFlag(bool on)
{
    // Each call reaches the host's timer, also one that repeats the present value, so callers
    // should call this only on a real change.
    humInstabilityInformFlag_ = on;
    if (on)
        host_.StartThinningTimer();
    else
        host_.StopThinningTimer();
}

void Humidifier::ClearAvrgInHumidity()
{
    // The values collected for the next mean stay: they enter the first mean
    // once the watch is switched on again.
    humidityAverages_.clear();
}

void Humidifier::ThinningHumidityValues(const QDateTime& now)
{
    // While the watch is off or the device is under repair the collected values are left as they
    // are. The test for an empty list also guards the division by the count further down.
    if (!humInstabilityInformFlag_ || isRepair() || thinningValues_.empty())
        return;
    // The outliers are removed from a copy; the collected values themselves are cleared only after
    // the mean is stored.
    std::vector<float> values = thinningValues_;
    // From four values on, at least two remain after the trimming, so the mean never rests on a
    // single survivor. With three or fewer, all of them count.
    if (values.size() >= 4) {
        // One outlier on each side is dropped; with all values equal only one goes.
        const auto smallest = std::min_element(values.begin(), values.end()) - values.begin();
        const auto largest = std::max_element(values.begin(), values.end()) - values.begin();
        // The first erase moves everything behind it down by one, so the position of the largest
        // is corrected. With 9, 15, 12, 13 the smallest is at 0 and the largest at 1; after the
        // first erase 15 stands at 0, and 12 and 13 remain with a mean of 12.5.
        values.erase(values.begin() + smallest);
        if (largest != smallest)
            values.erase(values.begin() + (largest > smallest ? largest - 1 : largest));
    }
    float sum = 0;
    for (float v : values)
        sum += v;
    const float mean = sum / static_cast<float>(values.size());
    // The new mean is stored before the comparison, so it is one of the means compared and lies
    // between the extremes found below. That is why at least two means are needed for a verdict.
    AddHumidityAverage(now, mean);
    thinningValues_.clear();
    if (humidityAverages_.size() < 2)
        return;
    const auto [low, high] = std::minmax_element(humidityAverages_.begin(), humidityAverages_.end(),
        [](const HumidityAverage& a, const HumidityAverage& b) { return a.Mean < b.Mean; });
    // The two values are copied out of the entries found, and the newest mean is then compared
    // with each of them.
    const float smallest = low->Mean;
    const float largest = high->Mean;
    // The negated form makes a difference equal to the limit count as unstable, and also one that
    // is not a number. With a limit of 1.5 and means of 12, 12.5 and a newest 13.5, the difference
    // to the smallest is exactly 1.5 and is reported. The means are kept after a report, so a
    // lasting change is reported again on later passes.
    if (!(static_cast<float>(std::fabs(mean - smallest)) < changeLimit_)
        || !(static_cast<float>(std::fabs(largest - mean)) < changeLimit_))
        ReportInHumidityInstability(smallest, largest);
}

void Humidifier::AddHumidityAverage(const QDateTime& time, float mean)
{
    humidityAverages_.push_back({ time, mean });
    // The window is counted back from the newest mean. With an interval of 600 at 12:10:00, a mean
    // from 11:59:59 goes and one from 12:00:00 stays. Removing only from the front relies on the
    // means being added in time order.
    const QDateTime limit = time.addSecs(-static_cast<qint64>(host_.Settings.InformAboutHumidityInstabilityLongInterv));
    while (!humidityAverages_.empty() && humidityAverages_.front().Time < limit)
        humidityAverages_.pop_front();
}

void Humidifier::ReportInHumidityInstability(float smallest, float largest)
{
    // The setting silences only the bell; the message, the journal entry and the log line are
    // produced in either case.
    if (host_.Settings.InformAboutHumidityInstabilityBellFlag)
        StartAlarmBell(plant_, 15000, 0);
    const QString text = msgPrefix_ + QStringLiteral("Превышение допустимого изменения входной влажности.")
        + QStringLiteral(" (") + PointText(smallest) + QStringLiteral(" .. ") + PointText(largest)
        + QLatin1Char(')');
    ShowFailureMsg(plant_, text);
    AddJournalMsg(plant_, text);
    WriteLogLine(plant_, text, 1);
}

void Humidifier::RequestArchive()
{
    // PublishShift is what makes ApplyValueAnswer pass the amount on to the shift totals; an
    // answer asked for the window alone is not published. Both flags must be set before the
    // request goes out.
    requests_[GrainAmountSlot].Pending = true;
    requests_[GrainAmountSlot].PublishShift = true;
    SendNow(GrainAmountSlot);
}

void Humidifier::Write2INI()
{
    // Without an own section nothing is written, so the device goes on following the common
    // settings. The keys must match those read in Create.
    if (!HasOwnSection())
        return;
    host_.DevicesIni.WriteIniBool(iniSection_, QStringLiteral("InformAboutHumidityInstabilityFlag"), humInstabilityInformFlag_);
    host_.DevicesIni.WriteIniSingle(iniSection_, QStringLiteral("InformAboutHumidityInstabilityChangeLimit"), changeLimit_);
}

// --- setpoints and commands ---

void Humidifier::SetInGivenHumidity(float value)
{
    // Written as a negation so that a value that is not a number is refused along with the
    // negative ones. The refusal is silent, and the last accepted setpoint stays.
    if (!(value >= 0))
        return;
    inGivenHumidityToSet_ = value;
    ProgramWrite(WriteInGivenHumSlot);
}

void Humidifier::SetGivenHumidity(float value)
{
    if (!(value >= 0))
        return;
    givenHumidityToSet_ = value;
    ProgramWrite(WriteGivenHumSlot);
}

void Humidifier::SetGivenWaterStream(float value)
{
    // The stream travels as two bytes, hence the upper bound. It is tested before the rounding,
    // which takes halves to the even neighbour: 100.5 becomes 100 and 101.5 becomes 102.
    if (!(value >= 0 && value <= 65535))
        return;
    givenWaterStreamToSet_ = static_cast<qint32>(RoundHalfEven(value));
    ProgramWrite(WriteGivenWaterSlot);
}

void Humidifier::SetAdjustingHumidity(float value)
{
    // Unlike the other setpoints this is a correction, so a negative value is accepted.
    adjustingHumidityToSet_ = value;
    ProgramWrite(WriteAdjustHumSlot);
}

bool Humidifier::ApplyTaskInput(int slot, QString& text)
{
    // This is the operator's way in and needs the open window; the Set methods above are the
    // program's way in and do not. Both store into the same fields, so the later one wins.
    if (!display_.TaskOpen)
        return false;
    // The parsing works on a copy, and the caller's text is replaced only after success. A refused
    // entry returns false with the text, the setpoint and the box unchanged.
    QString entered = text;
    float real = 0;
    qint32 word = 0;
    QString what;
    switch (slot) {
    case WriteInGivenHumSlot:
        if (!ParseNonNegativeSingle(plant_.dialogs, entered, real))
            return false;
        inGivenHumidityToSet_ = real;
        what = QStringLiteral("заданная входная влажность ");
        break;
    case WriteGivenHumSlot:
        if (!ParseNonNegativeSingle(plant_.dialogs, entered, real))
            return false;
        givenHumidityToSet_ = real;
        what = QStringLiteral("заданная выходная влажность ");
        break;
    case WriteAdjustHumSlot:
        if (!ParseSingle(plant_.dialogs, entered, real))
            return false;
        adjustingHumidityToSet_ = real;
        what = QStringLiteral("поправочная влажность ");
        break;
    case WriteGivenWaterSlot:
        if (!ParseWord(plant_.dialogs, entered, word))
            return false;
        givenWaterStreamToSet_ = word;
        what = QStringLiteral("заданный расход воды ");
        break;
    default:
        return false;
    }
    text = entered;
    // BoxOf cannot return null here, because the switch above has let through only the four write
    // slots.
    BoxOf(slot)->Caption = entered;
    // Visible has to be set before SendWrite, which recolours and locks the box only for a visible
    // request.
    requests_[static_cast<size_t>(slot)].Visible = true;
    WriteLogLine(plant_, msgPrefix_ + what + entered, 1);
    SendWrite(slot);
    return true;
}

void Humidifier::ResetAmount(int slot)
{
    // Only the two reset slots are accepted. Each is handed to ResetCounter together with the slot
    // that reads the same counter.
    if (!display_.TaskOpen || (slot != ResetGrainAmountSlot && slot != ResetWaterAmountSlot))
        return;
    if (slot == ResetGrainAmountSlot)
        ResetCounter(slot, GrainAmountSlot, QStringLiteral("обнуление количества пропущенного зерна"));
    else
        ResetCounter(slot, WaterAmountSlot, QStringLiteral("обнуление количества пропущенной воды"));
}

void Humidifier::ExecuteCommand(quint8 code)
{
    if (!display_.TaskOpen)
        return;
    OperatorCommand(code, QStringLiteral("команда ") + QString::number(code));
}

void Humidifier::ProgramWrite(int slot)
{
    // The mark has to be on the request before SendWrite, because that sends at once.
    requests_[static_cast<size_t>(slot)].ProgramRequest = true;
    SendWrite(slot);
}

void Humidifier::SendWrite(int slot)
{
    // A write from the program also shows in the box when the window has made its slot visible.
    // The controls locked here are released by the answer in ApplyValueAnswer or, after a failure,
    // by FailureCleanup.
    if (Rearm(slot).Visible) {
        // Each write slot follows the read slot of its box, which holds the box's colour.
        SetBack(*BoxOf(slot), requests_[static_cast<size_t>(slot - 1)].Color);
        LockSlotControls(slot);
    }
    SendNow(slot);
}

void Humidifier::StartHumidifiyng()
{
    // Command 2 starts and command 1 stops, as in HumidifierCommandText. ModeAfterCommand uses the
    // same codes.
    ProgramCommand(2);
}

void Humidifier::StopHumidifiyng()
{
    ProgramCommand(1);
}

void Humidifier::SetStream(const std::vector<qint32>& grainStreams, bool& isBadValue)
{
    // The sum is kept in 64 bits so that many large streams cannot overflow it before the range
    // test. Streams of zero or less add nothing.
    qint64 sum = 0;
    for (qint32 stream : grainStreams)
        if (stream > 0)
            sum += stream;
    // The device takes the stream as two bytes, so a larger sum is held at 65535 and marked bad:
    // 30000, -5 and 40000 make 70000 and give 65535. The mark is only raised here, so a true
    // passed in by the caller is kept.
    if (sum < 0 || sum > 65535) {
        GrainStreamToSet = 65535;
        isBadValue = true;
    } else {
        GrainStreamToSet = static_cast<qint32>(sum);
    }
    DeviceRequest& r = requests_[GrainStreamSlot];
    r.Once = true;
    r.Visible = true;
    if (isBadValue)
        r.ValueInvalid = true;
    // A bad sum leaves the last good stream in grainStream_ and only withdraws its quality.
    grainStreamQual_ = !isBadValue;
    if (!isBadValue)
        grainStream_ = GrainStreamToSet;
}

// --- the request kinds ---

DeviceFrameRequest Humidifier::BuildRequest(int i)
{
    // In most exchanges the first payload byte tells reading (0) from writing or resetting (1), so
    // a read and a write share one function code. The choice of branch here also sets the
    // descriptions that ApplyValueAnswer uses to interpret the answer.
    const bool window = display_.TaskOpen;
    switch (i) {
    case HumiditySlot:
        // With the water stream given there is no humidity to ask for, so the result carries no
        // function code and no payload. The grain stream below is treated alike.
        if (waterStreamGiven_)
            return { true, 0, {}, false };
        if (inHumidityGiven_ || inHumidityAndGrainGiven_) {
            lab1Description_ = GivenInHumidity;
            return { true, 12, PayloadBytes({ 0 }) };
        }
        lab1Description_ = CurrentInHumidity;
        return { true, 1, {} };
    case GrainStreamSlot:
        if (waterStreamGiven_)
            return { true, 0, {}, false };
        if (grainStreamGiven_ || inHumidityAndGrainGiven_) {
            // The value sent is remembered because the answer does not repeat it and
            // GrainStreamToSet may change before the answer comes. ApplyValueAnswer takes
            // grainStream_ from this copy.
            grainStreamSent_ = GrainStreamToSet;
            display_.lab2.Caption = WithUnit(QString::number(GrainStreamToSet), Units2);
            lab2Description_ = SetGrain;
            LabelsChanged();
            // Low byte first: a stream of 300 goes out as 44, 1. SetStream keeps the value within
            // 65535, so the high part fits a byte.
            return { true, 8, PayloadBytes({ 1, GrainStreamToSet % 256, GrainStreamToSet / 256 }) };
        }
        lab2Description_ = CurrentGrain;
        return { true, 2, {} };
    case CalcWaterSlot:
        // The same row shows either the given or the calculated water stream, read by different
        // functions. The description records which one was asked.
        if (waterStreamGiven_) {
            calcWaterDescription_ = GivenWater;
            return { true, 9, PayloadBytes({ 0 }) };
        }
        calcWaterDescription_ = CalcWater;
        return { true, 6, {} };
    case WaterStreamSlot:
        return { true, 3, {} };
    case StateSlot:
        if (window)
            LockSlotControls(StateSlot);
        // Function 10 reads the state with 0 and acknowledges a reset with 1, so here the 1 is not
        // a setpoint write.
        return { true, 10, PayloadBytes({ 0 }) };
    case ResetAckSlot:
        return { true, 10, PayloadBytes({ 1 }) };
    case ReadInGivenHumSlot:
        return { true, 12, PayloadBytes({ 0 }) };
    case WriteInGivenHumSlot:
        if (window) {
            SetBack(display_.txtInGrainHum, VbWhite);
            LockSlotControls(i);
        }
        return { true, 12, PayloadBytes({ 1 }) + RealBytes(inGivenHumidityToSet_) };
    case ReadGivenHumSlot:
        if (window) {
            LockSlotControls(i);
            SetBack(display_.tasktxt1, VbWhite);
        }
        return { true, 4, PayloadBytes({ 0 }) };
    case WriteGivenHumSlot:
        if (requests_[static_cast<size_t>(i)].Visible) {
            SetBack(display_.tasktxt1, VbWhite);
            LockSlotControls(i);
        }
        return { true, 4, PayloadBytes({ 1 }) + RealBytes(givenHumidityToSet_) };
    case ReadAdjustHumSlot:
        if (window) {
            LockSlotControls(i);
            SetBack(display_.tasktxt2, VbWhite);
        }
        return { true, 7, PayloadBytes({ 0 }) };
    case WriteAdjustHumSlot:
        if (requests_[static_cast<size_t>(i)].Visible) {
            LockSlotControls(i);
            SetBack(display_.tasktxt2, VbWhite);
        }
        // The write of the correction is marked by 5, not by 1 as in the other setpoint writes.
        return { true, 7, PayloadBytes({ 5 }) + RealBytes(adjustingHumidityToSet_) };
    case ReadGivenWaterSlot:
    case WriteGivenWaterSlot:
        if (requests_[static_cast<size_t>(i)].Visible) {
            LockSlotControls(i);
            SetBack(display_.txtGivenWtrStrm, VbWhite);
        }
        if (i == ReadGivenWaterSlot)
            return { true, 9, PayloadBytes({ 0 }) };
        // Both ways of setting this value keep it within two bytes: SetGivenWaterStream tests the
        // range and ApplyTaskInput uses ParseWord.
        return { true, 9, PayloadBytes({ 1, givenWaterStreamToSet_ % 256, givenWaterStreamToSet_ / 256 }) };
    case GrainAmountSlot:
        return { true, 5, PayloadBytes({ 0 }) };
    case ResetGrainAmountSlot:
        return { true, 5, PayloadBytes({ 1 }) };
    case WaterAmountSlot:
        return { true, 11, PayloadBytes({ 0 }) };
    case ResetWaterAmountSlot:
        return { true, 11, PayloadBytes({ 1 }) };
    case CommandSlot: {
        // The number is taken while the frame is being built, so the code and the number in the
        // payload come from the same request record.
        const DeviceRequest& r = NumberCommand();
        return { true, 31, PayloadBytes({ r.CmdCode, r.CmdNumber }) };
    }
    case CommandStateSlot:
        return { true, 33, {} };
    default:
        return {};
    }
}

DeviceLabel* Humidifier::BoxOf(int slot)
{
    switch (slot) {
    case ReadInGivenHumSlot:
    case WriteInGivenHumSlot: return &display_.txtInGrainHum;
    case ReadGivenHumSlot:
    case WriteGivenHumSlot: return &display_.tasktxt1;
    case ReadAdjustHumSlot:
    case WriteAdjustHumSlot: return &display_.tasktxt2;
    case ReadGivenWaterSlot:
    case WriteGivenWaterSlot: return &display_.txtGivenWtrStrm;
    // Slots without an input box give null, which the callers with a general slot test for.
    // SendWrite does not, so it must be given write slots only.
    default: return nullptr;
    }
}

void Humidifier::FailureCleanup(int i)
{
    // A background request can fail while its label is not in use, so the flag is passed on or
    // tested before the window is touched. The panel rows have no case here; ShowOutcome deals
    // with their failure.
    const bool shown = requests_[static_cast<size_t>(i)].Visible;
    auto question = [this, shown](DeviceLabel& label) { ReplaceRequesting(label, shown, QStringLiteral("?")); };
    switch (i) {
    case StateSlot: question(display_.CurrentModeLabel); break;
    case GrainAmountSlot: question(display_.GrainAmountLabel); break;
    case WaterAmountSlot: question(display_.lblWaterArchive); break;
    case CommandStateSlot: question(display_.CommandStateLabel); break;
    case ResetGrainAmountSlot: UnlockSlotControls(i); break;
    case CommandSlot:
        if (shown)
            UnlockSlotControls(i);
        break;
    default:
        // A box falls back to "0" where a label gets "?", and its controls are released so that
        // the operator can try again.
        if (DeviceLabel* box = BoxOf(i); box && shown) {
            ReplaceRequesting(*box, true, QStringLiteral("0"));
            UnlockSlotControls(i);
        }
        break;
    }
}

bool Humidifier::ApplyValueAnswer(int i, const QByteArray& data)
{
    // Returning false refuses the answer, and the length tests come before any field is changed,
    // so a refused answer leaves the old values. Slots whose answers are not plain values also end
    // in false.
    const DeviceSettings& s = host_.Settings;
    DeviceRequest& r = requests_[static_cast<size_t>(i)];
    switch (i) {
    case HumiditySlot: {
        // An answer to a question sent before the device went to the given water stream can still
        // arrive afterwards. Without this test it would fill the row that StateTaken has just
        // blanked.
        if (r.Suppressed || data.size() != 4)
            return false;
        const float v = RealLE(data);
        humidity_ = v;
        humidityQual_ = true;
        // This is the only place that feeds the watch; ThinningHumidityValues later turns the
        // collected values into one mean.
        if (humInstabilityInformFlag_)
            AddThinningValue(v);
        // The value goes to the given or to the measured humidity, and the quality of the other is
        // withdrawn, so the two are not both valid at once.
        if (inHumidityGiven_ || inHumidityAndGrainGiven_) {
            inGivenHumidity_ = v;
            inGivenHumidityQual_ = true;
            inHumidityQual_ = false;
        } else if (!waterStreamGiven_) {
            inHumidity_ = v;
            inHumidityQual_ = true;
            inGivenHumidityQual_ = false;
        }
        // Only the caption is rounded, so the watch and the log get the full value. An ordinary
        // user sees 14.25 as 14.2, halves going to the even digit.
        const double shown = s.AdvancedUserFlag ? static_cast<double>(v) : RoundHalfEven(static_cast<double>(v), 1);
        display_.lab1.Caption = WithUnit(PointText(shown), Units1);
        display_.lab1.ToolTipName = lab1Description_;
        display_.lab1.NoToolTip = false;
        LabelsChanged();
        FinishRequest(i, false);
        return true;
    }
    case GrainStreamSlot:
        if (r.Suppressed)
            return false;
        if (lab2Description_ == SetGrain) {
            // The answer to the setpoint write: the stream is the one sent.
            grainStream_ = grainStreamSent_;
        } else {
            // A length is required only of a reading, because the reply to the setpoint write is
            // not used for its data.
            if (data.size() != 2)
                return false;
            grainStream_ = WordLE(data);
            display_.lab2.Caption = WithUnit(QString::number(grainStream_), Units2);
        }
        grainStreamQual_ = true;
        display_.lab2.ToolTipName = lab2Description_;
        display_.lab2.NoToolTip = false;
        LabelsChanged();
        FinishRequest(i, false);
        return true;
    case CalcWaterSlot: {
        if (data.size() != 2)
            return false;
        const qint32 word = WordLE(data);
        // The description set by BuildRequest tells the two apart. A given water stream is only
        // shown; calcWaterStream_ and its quality are kept for the calculated one.
        const bool calculated = calcWaterDescription_ == CalcWater;
        if (calculated) {
            calcWaterStream_ = word;
            calcWaterStreamQual_ = true;
        }
        display_.labCalcWaterStream.Caption = WithUnit(QString::number(word), Units3);
        display_.labCalcWaterStream.ToolTipName = calculated ? CalcWater : GivenWater;
        LabelsChanged();
        FinishRequest(i, false);
        return true;
    }
    case WaterStreamSlot:
        if (r.Suppressed || data.size() != 2)
            return false;
        waterStream_ = WordLE(data);
        waterStreamQual_ = true;
        display_.lab3.Caption = WithUnit(QString::number(waterStream_), Units3);
        display_.lab3.ToolTipName = CurrentWater;
        LabelsChanged();
        FinishRequest(i, false);
        return true;
    case ReadInGivenHumSlot:
    case ReadGivenHumSlot:
    case ReadAdjustHumSlot: {
        if (data.size() != 4)
            return false;
        const float v = RealLE(data);
        if (i == ReadInGivenHumSlot) {
            display_.txtInGrainHum.Caption = PointText(RoundHalfEven(static_cast<double>(v), 2));
        } else if (i == ReadGivenHumSlot) {
            display_.tasktxt1.Caption = PointText(v);
        } else {
            display_.tasktxt2.Caption = PointText(v);
            // The spinner counts in tenths, so -0.5 sets it to -5. If the number does not fit, the
            // spinner keeps its former position while the box still shows the value.
            display_.taskupd2 = CInt(static_cast<double>(v) * 10).value_or(display_.taskupd2);
        }
        LabelsChanged();
        FinishRequest(i, false);
        UnlockSlotControls(i);
        return true;
    }
    case ReadGivenWaterSlot:
        if (data.size() != 2)
            return false;
        display_.txtGivenWtrStrm.Caption = QString::number(WordLE(data));
        LabelsChanged();
        FinishRequest(i, false);
        UnlockSlotControls(i);
        return true;
    case WriteInGivenHumSlot:
    case WriteGivenHumSlot:
    case WriteAdjustHumSlot:
    case WriteGivenWaterSlot:
    case ResetGrainAmountSlot:
    case ResetWaterAmountSlot:
        // For a write or a reset the arrival of the answer is enough; its data is not examined.
        // The new value is not copied into the measured fields.
        FinishRequest(i, false);
        UnlockSlotControls(i);
        return true;
    case GrainAmountSlot: {
        if (data.size() != 4)
            return false;
        const qint32 n = static_cast<qint32>(PayloadUInt32(data));
        // The counter may also be read in the background, and then the label is left alone. The
        // shift total below does not depend on the window.
        if (r.Visible) {
            display_.GrainAmountLabel.Caption = WithUnit(QString::number(n), Units4);
            display_.GrainAmountLabel.ToolTipName.clear();
            LabelsChanged();
        }
        const int code = ShiftCode();
        // Two conditions must meet: the record names a shift code, and the request was made for
        // the archive by RequestArchive.
        if (code > 0 && r.PublishShift)
            PublishTotalGrainStream(plant_, code, n);
        FinishRequest(i, false);
        return true;
    }
    case WaterAmountSlot:
        if (data.size() != 4)
            return false;
        if (r.Visible) {
            display_.lblWaterArchive.Caption = WithUnit(QString::number(PayloadUInt32(data)), Units5);
            display_.lblWaterArchive.ToolTipName.clear();
            LabelsChanged();
        }
        FinishRequest(i, false);
        return true;
    default:
        return false;
    }
}

QString Humidifier::StateName(quint8 state) const
{
    return RegulationStateName(state);
}

QString Humidifier::ErrorText(quint8 code) const
{
    switch (code) {
    case 1: return QStringLiteral("Невозможно стабилизировать расход воды.");
    case 3: return QStringLiteral("Нет связи с влагомером.");
    case 4: return QStringLiteral("Превышение максимального расхода зерна.");
    // An empty text means the code is not known here. SeriousError names the same codes as this
    // switch, so a new code has to be added to both.
    default: return {};
    }
}

bool Humidifier::SeriousError(quint8 code) const
{
    return code == 1 || code == 3 || code == 4;
}

bool Humidifier::StopsOnError(quint8 code) const
{
    // Losing the moisture meter (3) or exceeding the grain stream (4) can stop the device, and
    // only if the settings allow it. An unstable water stream (1) is serious but does not stop it.
    return (code == 3 || code == 4) && host_.Settings.EnableStopByErrorFlag;
}

QString Humidifier::CommandText(int code) const
{
    return HumidifierCommandText(code);
}

QString Humidifier::DoneWord(quint8 command) const
{
    // The word agrees with the command's text.
    if (command <= 8)
        return QStringLiteral("Выполнен");
    // In Russian the stop, start and transition commands up to 8 are masculine and the valve
    // movements 9 to 12 neuter. Other codes have no text of their own and take the feminine form.
    if (command <= 12)
        return QStringLiteral("Выполнено");
    return QStringLiteral("Выполнена");
}

void Humidifier::StateTaken(quint8 state, bool changed, bool visible)
{
    // Each accepted state answer renews the quality, also when the state is the same. The rest is
    // done only on a change, so the window's controls are not rebuilt on every pass.
    currentModeQual_ = true;
    if (!changed)
        return;
    // With the water stream given, the input humidity and the grain
    // stream mean nothing: their rows are blanked and not polled.
    const bool waterGiven = state == 4;
    requests_[HumiditySlot].Suppressed = waterGiven;
    requests_[GrainStreamSlot].Suppressed = waterGiven;
    if (waterGiven) {
        for (DeviceLabel* label : { &display_.lab1, &display_.lab2 }) {
            label->BackColor = LightGrey;
            label->Caption = QStringLiteral(" ");
            label->NoToolTip = true;
        }
        LabelsChanged();
    }
    // The flags follow the active states only, so after a stop they still describe the last mode.
    // Going from 4 to 7 lifts Suppressed, yet waterStreamGiven_ stays true and BuildRequest still
    // asks for neither humidity nor grain stream.
    if (IsActiveMode()) {
        grainStreamGiven_ = state == 3;
        waterStreamGiven_ = state == 4;
        inHumidityGiven_ = state == 5;
        inHumidityAndGrainGiven_ = state == 6;
    }
    if (visible) {
        EnableControlsForMode(state);
        FillCommandList(state);
    }
}

void Humidifier::CommandStateShown(quint8 state, bool changed)
{
    // The command list stays locked after a command until the device reports a changed, nonzero
    // command state.
    if (changed && state != 0)
        UnlockSlotControls(CommandSlot);
}

void Humidifier::ShowOutcome(int i, bool failed)
{
    const DeviceRequest& r = requests_[static_cast<size_t>(i)];
    // With nothing to paint, the success of certain background requests still counts as a sign of
    // life for the frame colour.
    if (!r.Visible) {
        if (!failed && (i == WriteGivenHumSlot || i == WriteGivenWaterSlot || i == StateSlot || i == ResetAckSlot))
            UpdateFrameColor();
        return;
    }
    switch (i) {
    case HumiditySlot:
    case GrainStreamSlot:
    case CalcWaterSlot:
    case WaterStreamSlot: {
        DeviceLabel& label = i == HumiditySlot ? display_.lab1
            : i == GrainStreamSlot             ? display_.lab2
            : i == CalcWaterSlot               ? display_.labCalcWaterStream
                                               : display_.lab3;
        // A failure withdraws the quality, so the log does not take the old number for a current
        // one. The descriptions are set back from the mode flags, as the failed question may have
        // been asked in another mode.
        if (failed) {
            switch (i) {
            case HumiditySlot:
                humidityQual_ = inHumidityQual_ = inGivenHumidityQual_ = false;
                lab1Description_ = inHumidityGiven_ || inHumidityAndGrainGiven_ ? GivenInHumidity : CurrentInHumidity;
                label.ToolTipName = lab1Description_;
                break;
            case GrainStreamSlot:
                grainStreamQual_ = false;
                lab2Description_ = grainStreamGiven_ ? SetGrain : CurrentGrain;
                label.ToolTipName = lab2Description_;
                break;
            case CalcWaterSlot:
                calcWaterStreamQual_ = false;
                calcWaterDescription_ = waterStreamGiven_ ? GivenWater : CalcWater;
                label.ToolTipName = calcWaterDescription_;
                break;
            default:
                waterStreamQual_ = false;
                label.ToolTipName = CurrentWater;
                break;
            }
            LabelsChanged();
        }
        // The request's colour is shown only while the device regulates; stopped or under repair,
        // the row stays grey even after a good answer.
        SetBack(label, IsActiveMode() ? r.Color : LightGrey);
        // A failure is no answer: the link supervision must still see the
        // device fall silent.
        UpdateFrameColor(!failed);
        return;
    }
    case StateSlot:
        if (failed) {
            currentModeQual_ = false;
            SetBack(display_.CurrentModeLabel, FailColor);
        } else {
            SetBack(display_.CurrentModeLabel, r.Color);
            UpdateFrameColor();
        }
        return;
    case GrainAmountSlot:
    case WaterAmountSlot:
    case CommandStateSlot:
    case CommandSlot: {
        const qint32 color = failed ? FailColor : r.Color;
        if (i == CommandSlot) {
            SetCommandBack(color);
        } else {
            SetBack(i == GrainAmountSlot ? display_.GrainAmountLabel
                    : i == WaterAmountSlot ? display_.lblWaterArchive
                                           : display_.CommandStateLabel,
                color);
        }
        if (!failed)
            UpdateFrameColor();
        return;
    }
    default:
        // A box's slots come in pairs with the read on the even number, so a write steps back by
        // one: slot 3 takes its colour from slot 2. Slots without a box are passed over.
        if (DeviceLabel* box = BoxOf(i)) {
            // The read entry of a box holds the box's own colour.
            const int read = i % 2 == 0 ? i : i - 1;
            SetBack(*box, failed ? FailColor : requests_[static_cast<size_t>(read)].Color);
            if (!failed)
                UpdateFrameColor();
        }
        return;
    }
}

// --- the panel ---

void Humidifier::UpdateFrameColor(bool answered)
{
    RefreshFrameColor(answered);
}

qint32 Humidifier::ModeFrameColor() const
{
    // A device under repair is not active, so it gets the normal colour here whatever state it
    // last reported.
    if (!IsActiveMode())
        return frameNormalColor_;
    return currentMode_ == 8 ? VbCyan : VbGreen;
}

void Humidifier::PaintRepairRows(bool repair)
{
    if (repair) {
        for (DeviceLabel* label : { &display_.lab1, &display_.lab2 }) {
            label->BackColor = VbBlue;
            // With the water stream given these two rows are meant to be blank, so they are not
            // filled with zeros.
            if (!waterStreamGiven_)
                label->Caption = QStringLiteral("0");
        }
        display_.labCalcWaterStream.BackColor = VbBlue;
        display_.lab3.BackColor = VbBlue;
        display_.lab3.Caption = QStringLiteral("0");
    } else {
        // Only the backgrounds are restored; the captions keep their repair values until the next
        // answers replace them.
        for (DeviceLabel* label : { &display_.lab1, &display_.lab2, &display_.labCalcWaterStream, &display_.lab3 })
            label->BackColor = LightGrey;
    }
}

// --- the control window ---

void Humidifier::SetTaskShow()
{
    if (!OpenTaskWindow())
        return;
    // The window's values are asked once, its labels every pass while it is open.
    // A box is asked for its value when its mode enables it.
    auto bindBox = [this](DeviceLabel& box, int read, int write) {
        // The box is replaced as a whole, so nothing from an earlier opening of the window remains
        // in it. Its read slot is not made visible here; EnableControlsForMode does that for the
        // boxes the mode enables.
        box = DeviceLabel {};
        box.BackColor = VbWhite;
        requests_[static_cast<size_t>(read)].Color = VbWhite;
        requests_[static_cast<size_t>(write)].Visible = true;
    };
    // EnableControlsForMode asks only for boxes that were not enabled before. Clearing the set
    // makes each box enabled now count as new, so a reopened window reads its values afresh.
    display_.EnabledControls.clear();
    bindBox(display_.txtInGrainHum, ReadInGivenHumSlot, WriteInGivenHumSlot);
    bindBox(display_.tasktxt1, ReadGivenHumSlot, WriteGivenHumSlot);
    bindBox(display_.tasktxt2, ReadAdjustHumSlot, WriteAdjustHumSlot);
    bindBox(display_.txtGivenWtrStrm, ReadGivenWaterSlot, WriteGivenWaterSlot);
    BindTaskLabel(display_.GrainAmountLabel, GrainAmountSlot);
    BindTaskLabel(display_.lblWaterArchive, WaterAmountSlot);
    BindTaskLabel(display_.CurrentModeLabel, StateSlot);
    ColorCommandList();
    requests_[CommandSlot].Visible = true;
    // This has to follow the binding of the boxes, which would otherwise wipe the "requesting"
    // caption set for them here.
    EnableControlsForMode(currentMode_);
    FillCommandList(currentMode_);
    FinishTaskShow();
}

std::vector<int> Humidifier::TaskSlots() const
{
    std::vector<int> slots;
    // The loop relies on the window's slots being numbered without a gap. StateSlot is added by
    // hand, and ResetAckSlot is left out because the window has no part in it.
    for (int slot = ReadInGivenHumSlot; slot <= CommandStateSlot; ++slot)
        slots.push_back(slot);
    slots.push_back(StateSlot);
    return slots;
}

// --- modes and the command list ---

namespace {

std::vector<int> PermittedModeList(const PlantContext& plant, int index)
{
    std::vector<int> modes;
    if (!IsEquipIndex(plant.tables, index))
        return modes;
    // The record's list ends at the first zero: 2, 4, 0, 5 yields 2 and 4. An index outside the
    // table yields an empty list, so nothing is permitted.
    for (qint16 m : HumidifierRecordView { plant.tables.Equip[static_cast<size_t>(index)] }.PermittedModes()) {
        if (m == 0)
            break;
        modes.push_back(m);
    }
    return modes;
}

}  // namespace

QString Humidifier::ModeName(int mode)
{
    // Mode lists know no manual mode: 8 reads as undefined there.
    return mode == 8 ? RegulationStateName(0) : RegulationStateName(mode);
}

bool Humidifier::isModePermitted(int mode) const
{
    const std::vector<int> modes = PermittedModeList(plant_, eqIndex_);
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

std::vector<Humidifier::ModeListEntry> Humidifier::FillLstModes(bool isPermittedOnly) const
{
    std::vector<ModeListEntry> list;
    // The short list keeps the record's order and leaves the third member false, as each entry is
    // permitted anyway. The full list runs from 2 to 6 and uses that member to mark the permitted
    // ones.
    if (isPermittedOnly) {
        for (int m : PermittedModeList(plant_, eqIndex_))
            list.push_back({ ModeName(m), m, false });
    } else {
        for (int m = 2; m <= 6; ++m)
            list.push_back({ ModeName(m), m, isModePermitted(m) });
    }
    return list;
}

std::vector<quint8> Humidifier::FillModeCommandList(int mode) const
{
    std::vector<quint8> commands;
    // A mode is entered by the command one above its code, so mode 4 needs command 5. With free
    // switching off, permitted modes 2 and 4 and current mode 2, the result is 5 and 8: the other
    // permitted mode and manual regulation.
    if (host_.Settings.HumModeSwitchingFlag) {
        for (int m = 2; m <= 6; ++m)
            if (m != mode)
                commands.push_back(static_cast<quint8>(m + 1));
    } else {
        for (int m : PermittedModeList(plant_, eqIndex_)) {
            // Only the regulation modes have a command of their own.
            if (m < 2 || m > 6) {
                qCWarning(lcHumidifier).noquote()
                    << QStringLiteral("%1: permitted mode %2 is no regulation mode, ignored").arg(iniSection_).arg(m);
                continue;
            }
            if (m != mode)
                commands.push_back(static_cast<quint8>(m + 1));
        }
    }
    if (mode != 8)
        commands.push_back(8);
    return commands;
}

void Humidifier::FillCommandList(int mode)
{
    std::vector<quint8> commands;
    auto add = [&commands](std::initializer_list<quint8> codes) { commands.insert(commands.end(), codes); };
    // During initialization the list is empty, and a stopped device can only be started. A
    // regulating one gets the mode changes and the stop, manual regulation also the valve
    // commands, and an unknown state both start and stop as well as the valve.
    if (mode == 1) {
    } else if (mode == 7) {
        add({ 2 });
    } else {
        commands = FillModeCommandList(mode);
        if (mode >= 2 && mode <= 6)
            add({ 1 });
        else if (mode == 8)
            add({ 1, 9, 10, 11, 12 });
        else
            add({ 1, 2, 9, 10, 11, 12 });
    }
    display_.iCurrentMode = static_cast<qint16>(mode);
    ShowCommands(std::move(commands));
}

void Humidifier::EnableControlsForMode(int mode)
{
    const DeviceSettings& s = host_.Settings;
    // Normally the current mode alone decides. With the first setting, or in states 7 and 8 for an
    // ordinary user without free switching, the permitted modes decide together and their groups
    // are merged. If none is permitted, nothing is enabled.
    std::vector<int> modes { mode };
    if (s.HumAlwaysSetAllParams4AccessibleModesFlag
        || ((mode == 7 || mode == 8) && !s.HumModeSwitchingFlag && !s.AdvancedUserFlag))
        modes = PermittedModeList(plant_, eqIndex_);
    static const QStringList output { "tasklab3", "tasktxt1", "taskbtn1", "tasklab4", "tasktxt2", "taskupd2",
        "taskbtn2" };
    static const QStringList water { "TaskLab10", "txtGivenWtrStrm", "cmdSetGivenWtrStrm" };
    static const QStringList input { "TaskLab9", "txtInGrainHum", "cmdSetInGrainHum", "TaskLab5", "tasklab6",
        "taskbtn3" };
    static const QStringList grain { "TaskLab5", "tasklab6", "taskbtn3" };
    std::set<QString> on;
    auto add = [&on](const QStringList& group) { on.insert(group.begin(), group.end()); };
    for (int m : modes) {
        switch (m) {
        case 2:
        case 3:
            add(output), add(grain);
            break;
        case 4:
            add(water);
            break;
        case 5:
        case 6:
            add(output), add(input);
            break;
        default:
            // States without a group of their own, such as 0, 1, 7 and 8, enable all the inputs.
            add(output), add(water), add(input);
            break;
        }
    }
    // The new set is stored before the view is told, so that the view finds it, and the old one is
    // kept for the comparison below.
    const std::set<QString> before = std::exchange(display_.EnabledControls, on);
    if (view_)
        view_->EnableControlsChanged();
    // A box just enabled shows a value it never asked for: ask again.
    const std::pair<const char*, int> boxes[] = { { "tasktxt1", ReadGivenHumSlot }, { "tasktxt2", ReadAdjustHumSlot },
        { "txtGivenWtrStrm", ReadGivenWaterSlot }, { "txtInGrainHum", ReadInGivenHumSlot } };
    for (const auto& [name, slot] : boxes) {
        const QString box = QString::fromLatin1(name);
        // Going from mode 2 to 5 enables only txtInGrainHum anew, so only the input humidity is
        // asked; the two output boxes keep what they show.
        if (!on.count(box) || before.count(box))
            continue;
        if (DeviceLabel* label = BoxOf(slot)) {
            label->Caption = Requesting;
            LabelsChanged();
        }
        LockSlotControls(slot);
        DeviceRequest& r = requests_[static_cast<size_t>(slot)];
        // The count of tries starts again, so earlier failures of this slot do not shorten the new
        // attempt. The box stays locked until ApplyValueAnswer or FailureCleanup releases it.
        r.Tries = 0;
        r.Once = true;
        r.Visible = true;
        SendNow(slot);
    }
}

QString HumidifierCommandText(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("стоп увлажнения");
    case 2:
        return QStringLiteral("старт увлажнения");
    // Codes 3 to 7 lead to the states 2 to 6, which the operator knows as modes 1 to 5: command 3
    // gives state 2, shown as mode 1.
    case 3:
        return QStringLiteral("переход в режим регулирования 1");
    case 4:
        return QStringLiteral("переход в режим регулирования 2");
    case 5:
        return QStringLiteral("переход в режим регулирования 3");
    case 6:
        return QStringLiteral("переход в режим регулирования 4");
    case 7:
        return QStringLiteral("переход в режим регулирования 5");
    case 8:
        return QStringLiteral("переход в режим ручного регулирования");
    case 9:
        return QStringLiteral("приЗАКРытие вентиля подачи воды");
    case 10:
        return QStringLiteral("приОТКРытие вентиля подачи воды");
    case 11:
        return QStringLiteral("ЗАКРытие вентиля подачи воды");
    case 12:
        return QStringLiteral("ОТКРытие вентиля подачи воды");
    default:
        return {};
    }
}

std::optional<int> AdjustSpinnerValue(const QString& text, int minimum, int maximum)
{
    QString t = text.trimmed();
    // A comma is accepted as the decimal point, since the conversion itself knows only the point.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The conversion also accepts words such as "inf" and "nan", which are no setting for a
    // spinner.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    // The result and both bounds are in tenths: "1,25" gives 12.5 and, with halves to even, 12.
    // The range is tested while the number is still a double, so the cast to int cannot overflow.
    const double tenths = RoundHalfEven(v * 10.0);
    if (tenths < minimum || tenths > maximum)
        return std::nullopt;
    return static_cast<int>(tenths);
}

QString AdjustSpinnerText(int value)
{
    // The reverse of AdjustSpinnerValue: 12 gives "1.2", 10 gives "1" and -5 gives "-0.5".
    return QString::number(value / 10.0, 'g', 10);
}

// --- the log database and the shift totals ---

std::optional<HumidifierLogValues> HumidifierValuesOf(const DeviceCollection& devices, int equip)
{
    // The cast yields null both when no device is found and when the one found is of another kind;
    // either way the caller gets no values.
    const auto* h = dynamic_cast<const Humidifier*>(devices.Find(equip));
    if (!h)
        return std::nullopt;
    HumidifierLogValues v;
    // Value and Quality are parallel: humidity, grain stream, calculated water, water stream,
    // mode. A change of order in one must be made in the other, or a quality would vouch for the
    // wrong value.
    v.Value = { h->Humidity(), static_cast<float>(h->GrainStream()), static_cast<float>(h->CalcWaterStream()),
        static_cast<float>(h->WaterStream()), static_cast<float>(h->CurrentMode()) };
    v.Quality = { h->HumidityQual(), h->GrainStreamQual(), h->CalcWaterStreamQual(), h->WaterStreamQual(),
        h->CurrentModeQual() };
    return v;
}

void PublishTotalGrainStream(PlantContext& plant, int code, qint32 value)
{
    // The shift code is narrowed to a byte. ApplyValueAnswer calls this only with codes above
    // zero.
    LogShiftValue(plant, QStringLiteral("TotalGrainStream"), static_cast<double>(value), static_cast<quint8>(code));
}

quint8 Humidifier::ModeAfterCommand(quint8 code) const
{
    constexpr int FirstRegulationMode = 2;
    constexpr int LastRegulationMode = 6;
    constexpr quint8 Stopping = 7;
    // Only the start command leads to a regulation mode here; any other code gives the stopping
    // state.
    if (code != 2)
        return Stopping;
    // Started, it regulates in its configured mode.
    const int configured = IsEquipIndex(plant_.tables, eqIndex_)
        ? HumidifierRecordView { plant_.tables.Equip[static_cast<size_t>(eqIndex_)] }.ConfiguredMode()
        : 0;
    // A configured mode outside 2 to 6, or the 0 of an index outside the table, falls back to the
    // first regulation mode: configured 5 gives 5, configured 0 or 8 gives 2.
    return static_cast<quint8>(
        configured >= FirstRegulationMode && configured <= LastRegulationMode ? configured : FirstRegulationMode);
}

}  // namespace granary
