#include "devices/humidifier.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/failure_messages.h"
#include "devices/device_collection.h"
#include "devices/start_devices.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/file_lookup.h"
#include "util/form_helpers.h"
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

constexpr qint32 FailColor = VbRgb(230, 192, 114);
constexpr qint32 LightGrey = VbRgb(224, 224, 224);
// The system colour of a window's background (cboCommand's own colour).
constexpr qint32 VbWindowBackground = static_cast<qint32>(0x80000005u);
const QString Requesting = QStringLiteral("Запрос..");
const QString CurrentInHumidity = QStringLiteral("Текущая ВХОДная влажность");
const QString GivenInHumidity = QStringLiteral("Заданная ВХОДная влажность");
const QString CurrentGrain = QStringLiteral("Текущий расход зерна");
const QString SetGrain = QStringLiteral("Установленный расход зерна");
const QString CalcWater = QStringLiteral("Расчетный расход воды");
const QString GivenWater = QStringLiteral("Заданный расход воды");
const QString CurrentWater = QStringLiteral("Текущий расход воды");

QString StateName(int code)
{
    if (code == 1)
        return QStringLiteral("Инициализация");
    if (code >= 2 && code <= 6)
        return QStringLiteral("Режим регулирования %1").arg(code - 1);
    if (code == 7)
        return QStringLiteral("Остановка");
    if (code == 8)
        return QStringLiteral("Режим ручного регулирования");
    return QStringLiteral("Неопределенное состояние");
}

QString ErrorText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Ошибки нет.");
    case 1: return QStringLiteral("Невозможно стабилизировать расход воды.");
    case 3: return QStringLiteral("Нет связи с влагомером.");
    case 4: return QStringLiteral("Превышение максимального расхода зерна.");
    default: return QStringLiteral("Неизвестная ошибка #%1.").arg(code);
    }
}

QString CommandName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("внутренняя команда");
    case 1: return QStringLiteral("стоп увлажнения");
    case 2: return QStringLiteral("старт увлажнения");
    case 8: return QStringLiteral("переход в режим ручного регулирования");
    case 9: return QStringLiteral("приЗАКРытие вентиля подачи воды");
    case 10: return QStringLiteral("приОТКРытие вентиля подачи воды");
    case 11: return QStringLiteral("ЗАКРытие вентиля подачи воды");
    case 12: return QStringLiteral("ОТКРытие вентиля подачи воды");
    default:
        if (code >= 3 && code <= 7)
            return QStringLiteral("переход в режим регулирования %1").arg(code - 2);
        return QStringLiteral("неизвестная команда");
    }
}

bool SeriousError(int code)
{
    return code == 1 || code == 3 || code == 4;
}

// A name that cannot head a settings section: the file would read it as
// another section or key.
bool UsableSectionName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char(']')) && !name.contains(QLatin1Char('='))
        && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(static_cast<quint8>(v & 0xFF)));
    return out;
}

quint32 UInt32LE(const QByteArray& data)
{
    quint32 v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<quint32>(static_cast<quint8>(data[k])) << (8 * k);
    return v;
}

float RealLE(const QByteArray& data)
{
    return std::bit_cast<float>(UInt32LE(data));
}

qint32 WordLE(const QByteArray& data)
{
    return static_cast<quint8>(data[0]) + 256 * static_cast<quint8>(data[1]);
}

QByteArray RealBytes(float value)
{
    const quint32 v = std::bit_cast<quint32>(value);
    return Bytes({ static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF),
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
    return Trim(value + QLatin1Char(' ') + unit);
}

}  // namespace

Humidifier::Humidifier(frmStartDevices& host, PlantContext& plant, int index)
    : RequestCycleDevice(host, plant, index)
{
}

QString Humidifier::name() const
{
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
    return (plant_.tables.Equip[static_cast<size_t>(eqIndex_)].Flags & 0x10) != 0;
}

void Humidifier::SetIsLogDB(bool on)
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return;
    qint16& flags = plant_.tables.Equip[static_cast<size_t>(eqIndex_)].Flags;
    flags = static_cast<qint16>(on ? flags | 0x10 : flags & ~0x10);
}

void Humidifier::Create(qint32 x, qint32 y)
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(eqIndex_)];
    const DeviceSettings& common = host_.Settings;
    iniSection_ = TrimPlanText(eq.Name);
    msgPrefix_ = QStringLiteral("Увлажнение '") + iniSection_ + QStringLiteral("': ");

    float labelWidth = common.DevicesDisplayLabelWidth;
    float labelHeight = common.DevicesDisplayLabelHeight;
    humInstabilityInformFlag_ = common.InformAboutHumidityInstabilityFlag;
    changeLimit_ = common.InformAboutHumidityInstabilityChangeLimit;
    if (UsableSectionName(iniSection_)) {
        DevicesINIFile& ini = host_.DevicesIni;
        labelWidth = ini.GetIniSingle(iniSection_, QStringLiteral("DevicesDisplayLabelWidth"), labelWidth, false);
        labelHeight = ini.GetIniSingle(iniSection_, QStringLiteral("DevicesDisplayLabelHeight"), labelHeight, false);
        humInstabilityInformFlag_ = ini.GetIniBool(
            iniSection_, QStringLiteral("InformAboutHumidityInstabilityFlag"), humInstabilityInformFlag_, false);
        changeLimit_
            = ini.GetIniSingle(iniSection_, QStringLiteral("InformAboutHumidityInstabilityChangeLimit"), changeLimit_, false);
    } else {
        qCWarning(lcHumidifier).noquote()
            << QStringLiteral("%1item %2: the name cannot head a settings section; the common settings apply")
                   .arg(msgPrefix_)
                   .arg(eqIndex_);
    }

    // The request table: the window's and the background requests, then one
    // row of the panel each.
    auto plain = [&common] {
        DeviceRequest r;
        r.MaxTries = common.DevicesTries;
        return r;
    };
    int hidden = 0;
    auto background = [&](bool cyclic) {
        DeviceRequest r = plain();
        r.Name = QStringLiteral("notvisual%1").arg(++hidden);
        r.Permanent = true;
        r.Cyclic = cyclic;
        return r;
    };
    AddRecord(plain());  // ReadInGivenHumSlot
    AddRecord(plain());  // WriteInGivenHumSlot
    AddRecord(plain());  // ReadGivenHumSlot
    AddRecord(background(false));  // WriteGivenHumSlot
    AddRecord(plain());  // ReadAdjustHumSlot
    AddRecord(plain());  // WriteAdjustHumSlot
    AddRecord(plain());  // ReadGivenWaterSlot
    AddRecord(background(false));  // WriteGivenWaterSlot
    AddRecord(plain());  // ResetGrainAmountSlot
    AddRecord(plain());  // GrainAmountSlot
    AddRecord(plain());  // ResetWaterAmountSlot
    AddRecord(plain());  // WaterAmountSlot
    AddRecord(plain());  // CommandSlot
    AddRecord(plain());  // CommandStateSlot
    AddRecord(background(true));  // StateSlot
    AddRecord(background(false));  // ResetAckSlot

    const HumidifierRecordView record { eq };
    const int configured = record.ConfiguredMode();
    display_.FrameName = QStringLiteral("frameHumidifier%1").arg(eqIndex_);
    display_.Left = x;
    display_.Top = y;
    display_.FrameBackColor = VbButtonFace;
    frameColor0_ = display_.FrameBackColor;
    frameNormalColor_ = frameColor0_;
    display_.LabelWidth = labelWidth;
    display_.LabelHeight = labelHeight;
    int rows = 0;
    auto addRow = [&](DeviceLabel& label, bool zeroCaption) {
        // The rows are counted apart from the background requests.
        DeviceRequest r = plain();
        r.Name = QStringLiteral("label%1").arg(++rows);
        r.Permanent = true;
        r.Cyclic = true;
        r.Visible = true;
        r.Color = VbWhite;
        label.Caption = zeroCaption ? QStringLiteral("0") : QString();
        label.BackColor = LightGrey;
        AddRecord(std::move(r));
    };
    addRow(display_.lab1, configured != 4);  // HumiditySlot
    addRow(display_.lab2, configured != 4);  // GrainStreamSlot
    addRow(display_.labCalcWaterStream, true);  // CalcWaterSlot
    addRow(display_.lab3, true);  // WaterStreamSlot
    display_.Width = labelWidth + 120;
    display_.Height = 4 * labelHeight + 440;

    // Units separated by single blanks; a unit without "/" names no rate,
    // and its whole text is the amount's unit.
    const QStringList units = record.UnitsText().split(QLatin1Char(' '));
    Units1 = units.value(0);
    Units2 = units.value(1);
    Units3 = units.value(2);
    Units4 = TextBeforeSlash(Units2).value_or(Units2);
    Units5 = TextBeforeSlash(Units3).value_or(Units3);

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
    DeviceSettings& common = host_.Settings;
    SetName(TrimPlanText(eq.Name));
    indexPic_ = eq.Mode;
    hardwareTimeout_ = common.HardwareTimeout;
    IsWriteLogFlag = common.IsWriteLogFlag;
    if (UsableSectionName(iniSection_)) {
        DevicesINIFile& ini = host_.DevicesIni;
        hardwareTimeout_ = ini.GetIniLong(iniSection_, QStringLiteral("HardwareTimeout"), hardwareTimeout_, false);
        IsWriteLogFlag = ini.GetIniBool(iniSection_, QStringLiteral("IsWriteLogFlag"), IsWriteLogFlag, false);
    }
    if (IsWriteLogFlag)
        common.DeviceLogOn = true;
    // The name becomes part of the log file's name.
    logFileName_ = QStringLiteral("%1 (%2).log").arg(eqIndex_).arg(SafeFileName(iniSection_));
    ShowRepairState();
}

bool Humidifier::IsActiveMode() const
{
    return ((currentMode_ >= 2 && currentMode_ <= 6) || currentMode_ == 8) && !isRepair();
}

// --- the watch ---

void Humidifier::SetInformAboutHumidityInstabilityFlag(bool on)
{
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
    if (!humInstabilityInformFlag_ || isRepair() || thinningValues_.empty())
        return;
    std::vector<float> values = thinningValues_;
    if (values.size() >= 4) {
        // One outlier on each side is dropped; with all values equal only one goes.
        const auto smallest = std::min_element(values.begin(), values.end()) - values.begin();
        const auto largest = std::max_element(values.begin(), values.end()) - values.begin();
        values.erase(values.begin() + smallest);
        if (largest != smallest)
            values.erase(values.begin() + (largest > smallest ? largest - 1 : largest));
    }
    float sum = 0;
    for (float v : values)
        sum += v;
    const float mean = sum / static_cast<float>(values.size());
    AddHumidityAverage(now, mean);
    thinningValues_.clear();
    if (humidityAverages_.size() < 2)
        return;
    const auto [low, high] = std::minmax_element(humidityAverages_.begin(), humidityAverages_.end(),
        [](const HumidityAverage& a, const HumidityAverage& b) { return a.Mean < b.Mean; });
    const float smallest = low->Mean;
    const float largest = high->Mean;
    if (!(static_cast<float>(std::fabs(mean - smallest)) < changeLimit_)
        || !(static_cast<float>(std::fabs(largest - mean)) < changeLimit_))
        ReportInHumidityInstability(smallest, largest);
}

void Humidifier::AddHumidityAverage(const QDateTime& time, float mean)
{
    humidityAverages_.push_back({ time, mean });
    const QDateTime limit = time.addSecs(-static_cast<qint64>(host_.Settings.InformAboutHumidityInstabilityLongInterv));
    while (!humidityAverages_.empty() && humidityAverages_.front().Time < limit)
        humidityAverages_.pop_front();
}

void Humidifier::ReportInHumidityInstability(float smallest, float largest)
{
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
    requests_[GrainAmountSlot].Pending = true;
    requests_[GrainAmountSlot].PublishShift = true;
    SendNow(GrainAmountSlot);
}

void Humidifier::Write2INI()
{
    if (!UsableSectionName(iniSection_))
        return;
    host_.DevicesIni.WriteIniBool(iniSection_, QStringLiteral("InformAboutHumidityInstabilityFlag"), humInstabilityInformFlag_);
    host_.DevicesIni.WriteIniSingle(iniSection_, QStringLiteral("InformAboutHumidityInstabilityChangeLimit"), changeLimit_);
}

// --- setpoints and commands ---

void Humidifier::SendNow(int slot)
{
    const bool connected = Connected();
    SendRequest(connected, host_.DevicePacketCounter, slot);
}

void Humidifier::SetInGivenHumidity(float value)
{
    if (!(value >= 0))
        return;
    inGivenHumidityToSet_ = value;
    requests_[WriteInGivenHumSlot].ProgramRequest = true;
    SendWrite(WriteInGivenHumSlot, ReadInGivenHumSlot, display_.txtInGrainHum);
}

void Humidifier::SetGivenHumidity(float value)
{
    if (!(value >= 0))
        return;
    givenHumidityToSet_ = value;
    requests_[WriteGivenHumSlot].ProgramRequest = true;
    SendWrite(WriteGivenHumSlot, ReadGivenHumSlot, display_.tasktxt1);
}

void Humidifier::SetGivenWaterStream(float value)
{
    if (!(value >= 0 && value <= 65535))
        return;
    givenWaterStreamToSet_ = static_cast<qint32>(RoundHalfEven(value));
    requests_[WriteGivenWaterSlot].ProgramRequest = true;
    SendWrite(WriteGivenWaterSlot, ReadGivenWaterSlot, display_.txtGivenWtrStrm);
}

void Humidifier::SetAdjustingHumidity(float value)
{
    adjustingHumidityToSet_ = value;
    requests_[WriteAdjustHumSlot].ProgramRequest = true;
    SendWrite(WriteAdjustHumSlot, ReadAdjustHumSlot, display_.tasktxt2);
}

bool Humidifier::ApplyTaskInput(int slot, QString& text)
{
    if (!display_.TaskOpen)
        return false;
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
    const int readSlot = slot == WriteInGivenHumSlot ? ReadInGivenHumSlot
        : slot == WriteGivenHumSlot                  ? ReadGivenHumSlot
        : slot == WriteAdjustHumSlot                 ? ReadAdjustHumSlot
                                                     : ReadGivenWaterSlot;
    DeviceLabel& box = slot == WriteInGivenHumSlot ? display_.txtInGrainHum
        : slot == WriteGivenHumSlot                ? display_.tasktxt1
        : slot == WriteAdjustHumSlot               ? display_.tasktxt2
                                                   : display_.txtGivenWtrStrm;
    box.Caption = entered;
    requests_[static_cast<size_t>(slot)].Visible = true;
    WriteLogLine(plant_, msgPrefix_ + what + entered, 1);
    SendWrite(slot, readSlot, box);
    return true;
}

void Humidifier::ResetAmount(int slot)
{
    if (!display_.TaskOpen || (slot != ResetGrainAmountSlot && slot != ResetWaterAmountSlot))
        return;
    DeviceRequest& reset = requests_[static_cast<size_t>(slot)];
    reset.Once = true;
    reset.Visible = true;
    reset.Tries = 0;
    LockSlotControls(slot);
    const bool grain = slot == ResetGrainAmountSlot;
    WriteLogLine(plant_,
        msgPrefix_
            + (grain ? QStringLiteral("обнуление количества пропущенного зерна")
                     : QStringLiteral("обнуление количества пропущенной воды")),
        1);
    SendNow(slot);
    SendNow(grain ? GrainAmountSlot : WaterAmountSlot);
}

void Humidifier::ExecuteCommand(quint8 code)
{
    if (!display_.TaskOpen)
        return;
    commandCode_ = code;
    requests_[CommandSlot].Visible = true;
    WriteLogLine(plant_, msgPrefix_ + QStringLiteral("команда ") + QString::number(code), 1);
    SendCommand();
}

void Humidifier::SendWrite(int slot, int readSlot, DeviceLabel& box)
{
    DeviceRequest& write = requests_[static_cast<size_t>(slot)];
    write.Once = true;
    write.Tries = 0;
    if (write.Visible) {
        SetBack(box, requests_[static_cast<size_t>(readSlot)].Color);
        LockSlotControls(slot);
    }
    SendNow(slot);
}

void Humidifier::StartHumidifiyng()
{
    commandCode_ = 2;
    requests_[CommandSlot].ProgramRequest = true;
    SendCommand();
}

void Humidifier::StopHumidifiyng()
{
    commandCode_ = 1;
    requests_[CommandSlot].ProgramRequest = true;
    SendCommand();
}

void Humidifier::SendCommand()
{
    DeviceRequest& command = requests_[CommandSlot];
    command.Once = true;
    command.Tries = 0;
    if (command.Visible)
        LockSlotControls(CommandSlot);
    SendNow(CommandSlot);
    SendNow(CommandStateSlot);
    SendNow(StateSlot);
    SimulateCommandAnswer();
}

void Humidifier::AcknowledgeReset()
{
    DeviceRequest& ack = requests_[ResetAckSlot];
    ack.Once = true;
    ack.Tries = 0;
    SendNow(ResetAckSlot);
}

void Humidifier::SetStream(const std::vector<qint32>& grainStreams, bool& isBadValue)
{
    qint64 sum = 0;
    for (qint32 stream : grainStreams)
        if (stream > 0)
            sum += stream;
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
    grainStreamQual_ = !isBadValue;
    if (!isBadValue)
        grainStream_ = GrainStreamToSet;
}

// --- the request kinds ---

DeviceFrameRequest Humidifier::BuildRequest(int i)
{
    const bool window = display_.TaskOpen;
    switch (i) {
    case HumiditySlot:
        if (waterStreamGiven_)
            return { true, 0, {}, false };
        if (inHumidityGiven_ || inHumidityAndGrainGiven_) {
            lab1Description_ = GivenInHumidity;
            return { true, 12, Bytes({ 0 }) };
        }
        lab1Description_ = CurrentInHumidity;
        return { true, 1, {} };
    case GrainStreamSlot:
        if (waterStreamGiven_)
            return { true, 0, {}, false };
        if (grainStreamGiven_ || inHumidityAndGrainGiven_) {
            grainStreamSent_ = GrainStreamToSet;
            display_.lab2.Caption = WithUnit(QString::number(GrainStreamToSet), Units2);
            lab2Description_ = SetGrain;
            LabelsChanged();
            return { true, 8, Bytes({ 1, GrainStreamToSet % 256, GrainStreamToSet / 256 }) };
        }
        lab2Description_ = CurrentGrain;
        return { true, 2, {} };
    case CalcWaterSlot:
        if (waterStreamGiven_) {
            calcWaterDescription_ = GivenWater;
            return { true, 9, Bytes({ 0 }) };
        }
        calcWaterDescription_ = CalcWater;
        return { true, 6, {} };
    case WaterStreamSlot:
        return { true, 3, {} };
    case StateSlot:
        if (window)
            LockSlotControls(StateSlot);
        return { true, 10, Bytes({ 0 }) };
    case ResetAckSlot:
        return { true, 10, Bytes({ 1 }) };
    case ReadInGivenHumSlot:
        return { true, 12, Bytes({ 0 }) };
    case WriteInGivenHumSlot:
        if (window) {
            SetBack(display_.txtInGrainHum, VbWhite);
            LockSlotControls(i);
        }
        return { true, 12, Bytes({ 1 }) + RealBytes(inGivenHumidityToSet_) };
    case ReadGivenHumSlot:
        if (window) {
            LockSlotControls(i);
            SetBack(display_.tasktxt1, VbWhite);
        }
        return { true, 4, Bytes({ 0 }) };
    case WriteGivenHumSlot:
        if (requests_[static_cast<size_t>(i)].Visible) {
            SetBack(display_.tasktxt1, VbWhite);
            LockSlotControls(i);
        }
        return { true, 4, Bytes({ 1 }) + RealBytes(givenHumidityToSet_) };
    case ReadAdjustHumSlot:
        if (window) {
            LockSlotControls(i);
            SetBack(display_.tasktxt2, VbWhite);
        }
        return { true, 7, Bytes({ 0 }) };
    case WriteAdjustHumSlot:
        if (requests_[static_cast<size_t>(i)].Visible) {
            LockSlotControls(i);
            SetBack(display_.tasktxt2, VbWhite);
        }
        return { true, 7, Bytes({ 5 }) + RealBytes(adjustingHumidityToSet_) };
    case ReadGivenWaterSlot:
    case WriteGivenWaterSlot:
        if (requests_[static_cast<size_t>(i)].Visible) {
            LockSlotControls(i);
            SetBack(display_.txtGivenWtrStrm, VbWhite);
        }
        if (i == ReadGivenWaterSlot)
            return { true, 9, Bytes({ 0 }) };
        return { true, 9, Bytes({ 1, givenWaterStreamToSet_ % 256, givenWaterStreamToSet_ / 256 }) };
    case GrainAmountSlot:
        return { true, 5, Bytes({ 0 }) };
    case ResetGrainAmountSlot:
        return { true, 5, Bytes({ 1 }) };
    case WaterAmountSlot:
        return { true, 11, Bytes({ 0 }) };
    case ResetWaterAmountSlot:
        return { true, 11, Bytes({ 1 }) };
    case CommandSlot: {
        DeviceRequest& r = requests_[CommandSlot];
        r.CmdCode = commandCode_;
        r.CmdNumber = NextCommandNumber(commandNumber_);
        return { true, 31, Bytes({ r.CmdCode, r.CmdNumber }) };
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
    default: return nullptr;
    }
}

void Humidifier::FailureCleanup(int i)
{
    const bool shown = requests_[static_cast<size_t>(i)].Visible;
    auto question = [this, shown](DeviceLabel& label) {
        if (shown && label.Caption == Requesting) {
            label.Caption = QStringLiteral("?");
            LabelsChanged();
        }
    };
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
        if (DeviceLabel* box = BoxOf(i); box && shown) {
            if (box->Caption == Requesting) {
                box->Caption = QStringLiteral("0");
                LabelsChanged();
            }
            UnlockSlotControls(i);
        }
        break;
    }
}

bool Humidifier::ApplyAnswer(int i, const QByteArray& data)
{
    const DeviceSettings& s = host_.Settings;
    DeviceRequest& r = requests_[static_cast<size_t>(i)];
    switch (i) {
    case HumiditySlot: {
        if (r.Suppressed || data.size() != 4)
            return false;
        const float v = RealLE(data);
        humidity_ = v;
        humidityQual_ = true;
        if (humInstabilityInformFlag_)
            AddThinningValue(v);
        if (inHumidityGiven_ || inHumidityAndGrainGiven_) {
            inGivenHumidity_ = v;
            inGivenHumidityQual_ = true;
            inHumidityQual_ = false;
        } else if (!waterStreamGiven_) {
            inHumidity_ = v;
            inHumidityQual_ = true;
            inGivenHumidityQual_ = false;
        }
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
    case StateSlot:
        if (data.size() != 2)
            return false;
        ApplyState(data);
        return true;
    case ResetAckSlot:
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
        FinishRequest(i, false);
        UnlockSlotControls(i);
        return true;
    case GrainAmountSlot: {
        if (data.size() != 4)
            return false;
        const qint32 n = static_cast<qint32>(UInt32LE(data));
        if (r.Visible) {
            display_.GrainAmountLabel.Caption = WithUnit(QString::number(n), Units4);
            display_.GrainAmountLabel.ToolTipName.clear();
            LabelsChanged();
        }
        const int code = ShiftCode();
        if (code > 0 && r.PublishShift)
            PublishTotalGrainStream(plant_, code, n);
        FinishRequest(i, false);
        return true;
    }
    case WaterAmountSlot:
        if (data.size() != 4)
            return false;
        if (r.Visible) {
            display_.lblWaterArchive.Caption = WithUnit(QString::number(UInt32LE(data)), Units5);
            display_.lblWaterArchive.ToolTipName.clear();
            LabelsChanged();
        }
        FinishRequest(i, false);
        return true;
    case CommandSlot:
        if (data.size() != 1)
            return false;
        if (static_cast<quint8>(data[0]) == 0) {
            // The device refused the command: sent again it could run much
            // later, in another mode; it fails now.
            FailureCleanup(i);
            FinishRequest(i, true);
            return true;
        }
        if (static_cast<quint8>(data[0]) != 1)
            return false;
        commandAccepted_ = true;
        acceptedCommand_ = r.CmdCode;
        acceptedNumber_ = r.CmdNumber;
        FinishRequest(i, false);
        UnlockSlotControls(i);
        return true;
    case CommandStateSlot:
        if (data.size() != 3)
            return false;
        FinishRequest(i, false);
        ApplyCommandState(data);
        return true;
    default:
        return false;
    }
}

void Humidifier::ApplyState(const QByteArray& data)
{
    const DeviceSettings& s = host_.Settings;
    const quint8 b0 = static_cast<quint8>(data[0]);
    currentModeQual_ = true;
    bool reset = (b0 & 0x80) != 0;
    const quint8 code = b0 & 0x7F;
    const bool visible = requests_[StateSlot].Visible;
    if (visible) {
        display_.CurrentModeLabel.Caption = StateName(code);
        display_.CurrentModeLabel.ToolTipName.clear();
        LabelsChanged();
    }
    if (code != currentMode_) {
        // A reset is judged against the mode held before this answer.
        if (IsActiveMode() && reset) {
            reset = false;
            lastMsg_ = msgPrefix_ + QStringLiteral("Выполнен сброс.");
            ReportAlarm(lastMsg_, true);
        }
        currentMode_ = code;
        // With the water stream given, the input humidity and the grain
        // stream mean nothing: their rows are blanked and not polled.
        const bool waterGiven = code == 4;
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
        if (IsActiveMode()) {
            grainStreamGiven_ = code == 3;
            waterStreamGiven_ = code == 4;
            inHumidityGiven_ = code == 5;
            inHumidityAndGrainGiven_ = code == 6;
        }
        if (visible) {
            EnableControlsForMode(code);
            FillCommandList(code);
        }
    }
    // 2 is the code the link supervision keeps for a lost link.
    const quint8 err = static_cast<quint8>(data[1]) == NoLinkError ? 0 : static_cast<quint8>(data[1]);
    if (err != lastError_) {
        lastMsg_ = msgPrefix_ + ErrorText(err);
        alarmActive_ = SeriousError(err);
        if (SeriousError(err))
            ReportAlarm(lastMsg_, true);
        else
            WriteLogLine(plant_, lastMsg_, 1);
        lastError_ = err;
        if ((err == 3 || err == 4) && s.EnableStopByErrorFlag)
            StopHumidifiyng();
    } else {
        alarmActive_ = SeriousError(err);
    }
    FinishRequest(StateSlot, false);
    if (reset)
        AcknowledgeReset();
}

void Humidifier::ApplyCommandState(const QByteArray& data)
{
    // The progress shows in the control window only.
    if (!display_.TaskOpen)
        return;
    const quint8 st = static_cast<quint8>(data[0]);
    const quint8 c = static_cast<quint8>(data[1]);
    const quint8 n = static_cast<quint8>(data[2]);
    if (display_.H21State == st && display_.H21Command == c && display_.H21Number == n)
        return;
    const QString t = CommandName(c);
    DeviceLabel& label = display_.CommandStateLabel;
    label.ToolTipName.clear();
    if (st == 0) {
        label.Caption = QStringLiteral("Выполняется ") + t + QStringLiteral("..");
        label.ForeColor = VbBlue;
        LockSlotControls(CommandSlot);
    } else if (st == 1) {
        // The word agrees with the command's text.
        if (c == 0)
            label.Caption = host_.Settings.AdvancedUserFlag ? QStringLiteral("Выполнена ") + t + QLatin1Char('.') : QString();
        else if (c <= 8)
            label.Caption = QStringLiteral("Выполнен ") + t + QLatin1Char('.');
        else if (c <= 12)
            label.Caption = QStringLiteral("Выполнено ") + t + QLatin1Char('.');
        else
            label.Caption = QStringLiteral("Выполнена ") + t + QLatin1Char('.');
        label.ForeColor = VbBlack;
        UnlockSlotControls(CommandSlot);
    } else {
        label.Caption = QStringLiteral("Неопределенное состояние.");
        label.ForeColor = VbMagenta;
        UnlockSlotControls(CommandSlot);
    }
    display_.H21State = st;
    display_.H21Command = c;
    display_.H21Number = n;
    LabelsChanged();
}

void Humidifier::SetBack(DeviceLabel& label, qint32 color)
{
    if (label.BackColor != color) {
        label.BackColor = color;
        LabelsChanged();
    }
}

void Humidifier::ShowOutcome(int i, bool failed)
{
    const DeviceRequest& r = requests_[static_cast<size_t>(i)];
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
            if (display_.cboCommandBackColor != color) {
                display_.cboCommandBackColor = color;
                LabelsChanged();
            }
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

void Humidifier::LabelsChanged()
{
    if (view_)
        view_->LabelsChanged();
}

void Humidifier::SetFrameColor(qint32 color)
{
    if (display_.FrameBackColor == color)
        return;
    display_.FrameBackColor = color;
    if (view_)
        view_->UpdateFrameColor();
}

void Humidifier::UpdateFrameColor(bool answered)
{
    if (answered)
        answerSeen_ = true;
    if (alarmActive_)
        SetFrameColor(VbRed);
    else if (!IsActiveMode())
        SetFrameColor(frameNormalColor_);
    else if (currentMode_ == 8)
        SetFrameColor(VbCyan);
    else
        SetFrameColor(VbGreen);
}

void Humidifier::Recolor(int state)
{
    frameNormalColor_ = state == 5 ? VbWhite : state == 6 ? VbYellow : frameColor0_;
    if (!isRepair() && !IsActiveMode())
        SetFrameColor(frameNormalColor_);
    if (IsEquipIndex(plant_.tables, eqIndex_))
        plant_.tables.EquipState[static_cast<size_t>(eqIndex_)].ShownState = static_cast<qint16>(state == 5 || state == 6 ? state : 1);
}

void Humidifier::ShowRepairState()
{
    if (isRepair()) {
        SetFrameColor(frameColor0_);
        for (DeviceLabel* label : { &display_.lab1, &display_.lab2 }) {
            label->BackColor = VbBlue;
            if (!waterStreamGiven_)
                label->Caption = QStringLiteral("0");
        }
        display_.labCalcWaterStream.BackColor = VbBlue;
        display_.lab3.BackColor = VbBlue;
        display_.lab3.Caption = QStringLiteral("0");
    } else {
        for (DeviceLabel* label : { &display_.lab1, &display_.lab2, &display_.labCalcWaterStream, &display_.lab3 })
            label->BackColor = LightGrey;
    }
    LabelsChanged();
    if (view_)
        view_->ShowRepairState();
}

void Humidifier::ClearWorkingValues()
{
    missedCount_ = 0;
    answerSeen_ = false;
    firstMissTick_ = 0;
    noLink_ = false;
    noLinkReported_ = false;
    lastError_ = 0;
    ShowRepairState();
}

void Humidifier::SetName(const QString& name)
{
    display_.FrameToolTip = Trim(name.left(12));
    display_.FrameCaption = display_.FrameToolTip;
    if (view_)
        view_->SetName();
}

void Humidifier::LockSlotControls(int slot)
{
    display_.LockedSlots.insert(slot);
    if (slot == CommandSlot)
        display_.cboCommandBackColor = VbButtonFace;
    if (view_)
        view_->LockSlotControls(slot);
}

void Humidifier::UnlockSlotControls(int slot)
{
    display_.LockedSlots.erase(slot);
    if (slot == CommandSlot && display_.cboCommandBackColor == VbButtonFace)
        display_.cboCommandBackColor = requests_[CommandSlot].Color;
    if (view_)
        view_->UnlockSlotControls(slot);
}

// --- the control window ---

void Humidifier::SetTaskShow()
{
    const QString title = QStringLiteral("Управление '%1'").arg(iniSection_);
    if (isRepair()) {
        ShowMessageWhileActive(plant_.dialogs, QStringLiteral("Устройство находится в состоянии ремонта!"), title);
        return;
    }
    if (!WorkMode()) {
        ShowMessageWhileActive(plant_.dialogs, QStringLiteral("В демонстрационном режиме устройство не активно!"), title);
        return;
    }
    // One window per device: asking again raises the open one.
    if (display_.TaskOpen) {
        if (view_)
            view_->RaiseTaskWindow();
        return;
    }
    commandAccepted_ = false;
    display_.TaskOpen = true;
    display_.H21State = display_.H21Command = display_.H21Number = 255;
    display_.iCurrentMode = currentMode_;

    // The window's values are asked once, its labels every pass while it is open.
    // A box is asked for its value when its mode enables it.
    auto bindBox = [this](DeviceLabel& box, int read, int write) {
        box = DeviceLabel {};
        box.BackColor = VbWhite;
        requests_[static_cast<size_t>(read)].Color = VbWhite;
        requests_[static_cast<size_t>(write)].Visible = true;
    };
    display_.EnabledControls.clear();
    auto bindLabel = [this](DeviceLabel& label, int slot) {
        DeviceRequest& r = requests_[static_cast<size_t>(slot)];
        label = DeviceLabel {};
        label.BackColor = VbButtonFace;
        label.Caption = Requesting;
        r.Color = label.BackColor;
        r.Tries = 0;
        r.Cyclic = true;
        r.Visible = true;
        SendNow(slot);
    };
    bindBox(display_.txtInGrainHum, ReadInGivenHumSlot, WriteInGivenHumSlot);
    bindBox(display_.tasktxt1, ReadGivenHumSlot, WriteGivenHumSlot);
    bindBox(display_.tasktxt2, ReadAdjustHumSlot, WriteAdjustHumSlot);
    bindBox(display_.txtGivenWtrStrm, ReadGivenWaterSlot, WriteGivenWaterSlot);
    bindLabel(display_.GrainAmountLabel, GrainAmountSlot);
    bindLabel(display_.lblWaterArchive, WaterAmountSlot);
    bindLabel(display_.CurrentModeLabel, StateSlot);
    requests_[CommandSlot].Color = VbWindowBackground;
    requests_[CommandSlot].Visible = true;
    display_.cboCommandBackColor = VbWindowBackground;
    EnableControlsForMode(currentMode_);
    FillCommandList(currentMode_);
    LockSlotControls(CommandSlot);
    bindLabel(display_.CommandStateLabel, CommandStateSlot);
    LabelsChanged();
    if (view_)
        view_->TaskWindowChanged();
}

void Humidifier::SetTask_Unload()
{
    if (!display_.TaskOpen)
        return;
    for (int slot = ReadInGivenHumSlot; slot <= CommandStateSlot; ++slot)
        HideRequest(slot);
    HideRequest(StateSlot);
    display_.TaskOpen = false;
    display_.LockedSlots.clear();
    if (view_)
        view_->TaskWindowChanged();
}

bool Humidifier::SetRepair(bool state)
{
    if (state == isRepair() || !IsEquipIndex(plant_.tables, eqIndex_))
        return false;
    MarkRepair(state);
    if (state)
        ClearWorkingValues();
    else
        ShowRepairState();
    return true;
}

// --- modes and the command list ---

namespace {

std::vector<int> PermittedModeList(const PlantContext& plant, int index)
{
    std::vector<int> modes;
    if (!IsEquipIndex(plant.tables, index))
        return modes;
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
    switch (mode) {
    case 1:
        return QStringLiteral("Инициализация");
    case 2:
        return QStringLiteral("Режим регулирования 1");
    case 3:
        return QStringLiteral("Режим регулирования 2");
    case 4:
        return QStringLiteral("Режим регулирования 3");
    case 5:
        return QStringLiteral("Режим регулирования 4");
    case 6:
        return QStringLiteral("Режим регулирования 5");
    case 7:
        return QStringLiteral("Остановка");
    default:
        return QStringLiteral("Неопределенное состояние");
    }
}

bool Humidifier::isModePermitted(int mode) const
{
    const std::vector<int> modes = PermittedModeList(plant_, eqIndex_);
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

std::vector<Humidifier::ModeListEntry> Humidifier::FillLstModes(bool isPermittedOnly) const
{
    std::vector<ModeListEntry> list;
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
    const quint8 selected = display_.SelectedCommand;
    std::vector<quint8> commands;
    auto add = [&commands](std::initializer_list<quint8> codes) { commands.insert(commands.end(), codes); };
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
    display_.Commands = std::move(commands);
    display_.SelectedCommand = KeptSelection(display_.Commands, selected);
    display_.iCurrentMode = static_cast<qint16>(mode);
    if (view_)
        view_->FillCommandList();
}

void Humidifier::EnableControlsForMode(int mode)
{
    const DeviceSettings& s = host_.Settings;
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
            add(output), add(water), add(input);
            break;
        }
    }
    const std::set<QString> before = std::exchange(display_.EnabledControls, on);
    if (view_)
        view_->EnableControlsChanged();
    // A box just enabled shows a value it never asked for: ask again.
    const std::pair<const char*, int> boxes[] = { { "tasktxt1", ReadGivenHumSlot }, { "tasktxt2", ReadAdjustHumSlot },
        { "txtGivenWtrStrm", ReadGivenWaterSlot }, { "txtInGrainHum", ReadInGivenHumSlot } };
    for (const auto& [name, slot] : boxes) {
        const QString box = QString::fromLatin1(name);
        if (!on.count(box) || before.count(box))
            continue;
        if (DeviceLabel* label = BoxOf(slot)) {
            label->Caption = Requesting;
            LabelsChanged();
        }
        LockSlotControls(slot);
        DeviceRequest& r = requests_[static_cast<size_t>(slot)];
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
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    const double tenths = RoundHalfEven(v * 10.0);
    if (tenths < minimum || tenths > maximum)
        return std::nullopt;
    return static_cast<int>(tenths);
}

QString AdjustSpinnerText(int value)
{
    return QString::number(value / 10.0, 'g', 10);
}

// --- the log database and the shift totals ---

std::optional<HumidifierLogValues> HumidifierValuesOf(const DeviceCollection& devices, int equip)
{
    const auto* h = dynamic_cast<const Humidifier*>(devices.Find(equip));
    if (!h)
        return std::nullopt;
    HumidifierLogValues v;
    v.Value = { h->Humidity(), static_cast<float>(h->GrainStream()), static_cast<float>(h->CalcWaterStream()),
        static_cast<float>(h->WaterStream()), static_cast<float>(h->CurrentMode()) };
    v.Quality = { h->HumidityQual(), h->GrainStreamQual(), h->CalcWaterStreamQual(), h->WaterStreamQual(),
        h->CurrentModeQual() };
    return v;
}

void PublishTotalGrainStream(PlantContext& plant, int code, qint32 value)
{
    LogShiftValue(plant, QStringLiteral("TotalGrainStream"), static_cast<double>(value), static_cast<quint8>(code));
}

void Humidifier::SimulateCommandAnswer()
{
    constexpr int FirstRegulationMode = 2;
    constexpr int LastRegulationMode = 6;
    constexpr quint8 Stopping = 7;
    if (WorkMode() || isRepair() || !Addressable())
        return;
    if (commandCode_ != 1 && commandCode_ != 2)
        return;
    quint8 mode = Stopping;
    if (commandCode_ == 2) {
        const int configured = IsEquipIndex(plant_.tables, eqIndex_)
            ? HumidifierRecordView { plant_.tables.Equip[static_cast<size_t>(eqIndex_)] }.ConfiguredMode()
            : 0;
        mode = static_cast<quint8>(
            configured >= FirstRegulationMode && configured <= LastRegulationMode ? configured : FirstRegulationMode);
    }
    QByteArray answer(2, '\0');  // mode, error 0
    answer[0] = static_cast<char>(mode);
    ApplyAnswer(StateSlot, answer);
}

}  // namespace granary
