#include "devices/urz_device.h"

#include "alarms/daily_log.h"
#include "devices/device_text_file.h"
#include "devices/start_devices.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/clock.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/form_helpers.h"
#include "util/input_parsers.h"
#include "util/ole_date.h"
#include "util/text_trim.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <QLoggingCategory>
#include <numeric>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcRegulator, "granary.devices")

constexpr qint32 FailColor = VbRgb(230, 192, 114);
constexpr qint32 LightGrey = VbRgb(224, 224, 224);
// The system colour of a window's background (cboCommand's own colour).
constexpr qint32 VbWindowBackground = static_cast<qint32>(0x80000005u);
const QString Requesting = QStringLiteral("Запрос..");

QString StateName(int code)
{
    switch (code) {
    case 1: return QStringLiteral("Инициализация");
    case 2: return QStringLiteral("Автоматический режим");
    case 3: return QStringLiteral("Ручной режим");
    case 4: return QStringLiteral("Закрытие");
    case 5: return QStringLiteral("Остановка");
    default: return QStringLiteral("Неизвестное состояние");
    }
}

QString ErrorText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Ошибки нет.");
    case 1: return QStringLiteral("Нет связи с платой АЦП.");
    case 2: return QStringLiteral("Невозможно стабилизировать расход зерна.");
    case 4: return QStringLiteral("Превышение максимального расхода зерна (при подпоре расходомера зерна).");
    default: return QStringLiteral("Неизвестная ошибка #%1.").arg(code);
    }
}

QString CommandName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("внутренняя команда");
    case 1: return QStringLiteral("закрытие");
    case 2: return QStringLiteral("переход в автоматический режим");
    case 3: return QStringLiteral("переход в ручной режим");
    case 4: return QStringLiteral("приОТКРытие заслонки (в ручном режиме)");
    case 5: return QStringLiteral("приЗАКРытие заслонки (в ручном режиме)");
    default: return QStringLiteral("неизвестная команда");
    }
}

bool SeriousError(int code)
{
    return code == 1 || code == 2 || code == 4;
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

qint32 Int32LE(const QByteArray& data)
{
    quint32 v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<quint32>(static_cast<quint8>(data[k])) << (8 * k);
    return static_cast<qint32>(v);
}

}  // namespace

URZDevice::URZDevice(frmStartDevices& host, PlantContext& plant, int index)
    : RequestCycleDevice(host, plant, index)
{
}

bool URZDevice::Addressable() const
{
    // The channel travels as one byte of most payloads.
    const int channel = DeviceChannel();
    return RequestCycleDevice::Addressable() && channel >= 1 && channel <= 255;
}

void URZDevice::Create(qint32 x, qint32 y)
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(eqIndex_)];
    DeviceSettings& common = host_.Settings;
    iniSection_ = TrimPlanText(eq.Name);
    Units = TrimPlanText(eq.TechNum);
    // A unit without "/" names no rate: the whole text is the mass unit.
    WeightUnits = TextBeforeSlash(Units).value_or(Units);
    msgPrefix_ = QStringLiteral("УРЗ '") + iniSection_ + QStringLiteral("': ");

    hardwareTimeout_ = common.HardwareTimeout;
    integrateGrainStream_ = common.IntegrateURZGrainStreamFlag;
    integrationCount_ = common.URZGrainStreamIntegrationValuesCount;
    IsWriteLogFlag = common.IsWriteLogFlag;
    float labelWidth = common.DevicesDisplayLabelWidth;
    float labelHeight = common.DevicesDisplayLabelHeight;
    if (UsableSectionName(iniSection_)) {
        DevicesINIFile& ini = host_.DevicesIni;
        hardwareTimeout_ = ini.GetIniLong(iniSection_, QStringLiteral("HardwareTimeout"), hardwareTimeout_, false);
        integrateGrainStream_
            = ini.GetIniBool(iniSection_, QStringLiteral("IntegrateURZGrainStreamFlag"), integrateGrainStream_, false);
        if (integrateGrainStream_) {
            integrationCount_ = ini.GetIniLong(
                iniSection_, QStringLiteral("URZGrainStreamIntegrationValuesCount"), std::max(1, integrationCount_), false);
        }
        IsWriteLogFlag = ini.GetIniBool(iniSection_, QStringLiteral("IsWriteLogFlag"), IsWriteLogFlag, false);
        labelWidth = ini.GetIniSingle(iniSection_, QStringLiteral("DevicesDisplayLabelWidth"), labelWidth, false);
        labelHeight = ini.GetIniSingle(iniSection_, QStringLiteral("DevicesDisplayLabelHeight"), labelHeight, false);
    } else {
        qCWarning(lcRegulator).noquote()
            << QStringLiteral("%1item %2: the name cannot head a settings section; the common settings apply")
                   .arg(msgPrefix_)
                   .arg(eqIndex_);
    }
    // A count of 0 or less would let the average grow without end.
    integrationCount_ = std::max(1, integrationCount_);
    if (IsWriteLogFlag)
        common.DeviceLogOn = true;
    // The name becomes part of the log file's name.
    logFileName_ = QStringLiteral("%1 (%2).log").arg(eqIndex_).arg(SafeFileName(iniSection_));

    if (DeviceAddress() > 255 || DeviceChannel() > 255) {
        qCWarning(lcRegulator).noquote() << QStringLiteral("%1item %2: address %3, channel %4 do not fit a frame; not polled")
                                                .arg(msgPrefix_)
                                                .arg(eqIndex_)
                                                .arg(DeviceAddress())
                                                .arg(DeviceChannel());
    }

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
    AddRecord(plain());  // ReadGivenStreamSlot
    AddRecord(plain());  // WriteGivenStreamSlot
    AddRecord(plain());  // ResetGrainAmountSlot
    AddRecord(IsWriteLogFlag ? background(true) : plain());  // GrainAmountSlot
    AddRecord(background(true));  // StateSlot
    AddRecord(background(false));  // ResetAckSlot
    AddRecord(plain());  // CommandSlot
    AddRecord(plain());  // CommandStateSlot

    display_.FrameName = QStringLiteral("frameURZ%1").arg(eqIndex_);
    display_.Left = x;
    display_.Top = y;
    display_.FrameBackColor = VbButtonFace;
    frameColor0_ = display_.FrameBackColor;
    frameNormalColor_ = frameColor0_;
    display_.LabelWidth = labelWidth;
    display_.LabelHeight = labelHeight;
    int labels = 0;
    auto addLabel = [&](DeviceLabel& label, const QString& description) {
        DeviceRequest r = plain();
        r.Name = display_.FrameName + QStringLiteral("label%1").arg(++labels);
        r.Cyclic = true;
        r.Visible = true;
        r.Permanent = true;
        r.Color = VbWhite;
        label.Caption = QStringLiteral("0");
        label.BackColor = LightGrey;
        label.ToolTipName = description;
        return AddRecord(std::move(r));
    };
    addLabel(display_.lab1, QStringLiteral("Заданный расход зерна"));  // GivenStreamSlot
    addLabel(display_.lab2, QStringLiteral("Текущий расход зерна"));  // GrainStreamSlot
    display_.Width = labelWidth + 120;
    display_.Height = 2 * labelHeight + 320;
}

void URZDevice::Load()
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(eqIndex_)];
    SetName(eq.Name);
    indexPic_ = eq.Mode;
    ShowRepairState();
}

int URZDevice::HumidifierIdx() const
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return 0;
    return plant_.tables.Equip[static_cast<size_t>(eqIndex_)].PosCode;
}

bool URZDevice::IsActiveMode() const
{
    return (currentMode_ == 2 || currentMode_ == 3) && !isRepair();
}

// --- commands and the set stream ---

void URZDevice::SendNow(int slot)
{
    const bool connected = Connected();
    SendRequest(connected, host_.DevicePacketCounter, slot);
}

void URZDevice::OpenStream()
{
    commandCode_ = 2;
    requests_[CommandSlot].ProgramRequest = true;
    SendStreamCommand();
}

void URZDevice::CloseStream()
{
    commandCode_ = 1;
    requests_[CommandSlot].ProgramRequest = true;
    SendStreamCommand();
}

void URZDevice::SetGivenGrainStream(qint32 value)
{
    if (value < 0 || value > 65535)
        return;
    givenGrainStreamToSet_ = value;
    requests_[WriteGivenStreamSlot].ProgramRequest = true;
    SendGivenStream();
}

void URZDevice::SendGivenStream()
{
    if (givenGrainStreamToSet_ < 0 || givenGrainStreamToSet_ > 65535)
        return;
    DeviceRequest& write = requests_[WriteGivenStreamSlot];
    write.Once = true;
    write.Tries = 0;
    if (write.Visible) {
        LockSlotControls(WriteGivenStreamSlot);
        display_.tasktxt1.Caption = QString::number(givenGrainStreamToSet_);
        display_.tasktxt1.BackColor = VbWhite;
        LabelsChanged();
    }
    SendNow(WriteGivenStreamSlot);
    SendNow(GivenStreamSlot);
}

void URZDevice::SendStreamCommand()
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

void URZDevice::AcknowledgeReset()
{
    DeviceRequest& ack = requests_[ResetAckSlot];
    ack.Once = true;
    ack.Tries = 0;
    SendNow(ResetAckSlot);
}

// --- the request kinds ---

DeviceFrameRequest URZDevice::BuildRequest(int i)
{
    const int ch = DeviceChannel();
    switch (i) {
    case ReadGivenStreamSlot:
    case GivenStreamSlot:
        return { true, 11, Bytes({ 0, ch }) };
    case WriteGivenStreamSlot:
        return { true, 11, Bytes({ 1, ch, givenGrainStreamToSet_ % 256, givenGrainStreamToSet_ / 256 }) };
    case ResetGrainAmountSlot:
        return { true, 4, Bytes({ 1, ch }) };
    case GrainAmountSlot:
        return { true, 4, Bytes({ 0, ch }) };
    case StateSlot:
        return { true, 3, Bytes({ 0, ch }) };
    case ResetAckSlot:
        return { true, 3, Bytes({ 1, ch }) };
    case CommandSlot: {
        DeviceRequest& r = requests_[CommandSlot];
        r.CmdCode = commandCode_;
        r.CmdNumber = NextCommandNumber(commandNumber_);
        return { true, 31, Bytes({ ch, r.CmdCode, r.CmdNumber }) };
    }
    case CommandStateSlot:
        return { true, 33, Bytes({ ch }) };
    case GrainStreamSlot:
        return { true, 1, Bytes({ ch }) };
    default:
        return {};
    }
}

void URZDevice::FailureCleanup(int i)
{
    const bool visible = requests_[static_cast<size_t>(i)].Visible;
    switch (i) {
    case GivenStreamSlot:
        givenStreamFresh_ = false;
        break;
    case GrainStreamSlot:
        grainStreamFresh_ = false;
        break;
    case ReadGivenStreamSlot:
        if (visible)
            UnlockSlotControls(i);
        if (display_.tasktxt1.Caption == Requesting) {
            display_.tasktxt1.Caption = QStringLiteral("0");
            LabelsChanged();
        }
        break;
    case WriteGivenStreamSlot:
    case ResetGrainAmountSlot:
    case CommandSlot:
        if (visible)
            UnlockSlotControls(i);
        break;
    case GrainAmountSlot:
        grainAmountFresh_ = false;
        if (visible && display_.GrainAmountLabel.Caption == Requesting) {
            display_.GrainAmountLabel.Caption = QStringLiteral("?");
            LabelsChanged();
        }
        break;
    case StateSlot:
        stateFresh_ = false;
        if (visible && display_.CurrentModeLabel.Caption == Requesting) {
            display_.CurrentModeLabel.Caption = QStringLiteral("?");
            LabelsChanged();
        }
        break;
    case CommandStateSlot:
        if (visible && display_.CommandStateLabel.Caption == Requesting) {
            display_.CommandStateLabel.Caption = QStringLiteral("?");
            LabelsChanged();
        }
        break;
    default:
        break;
    }
}

bool URZDevice::ApplyAnswer(int i, const QByteArray& data)
{
    const DeviceSettings& s = host_.Settings;
    switch (i) {
    case GivenStreamSlot:
    case ReadGivenStreamSlot: {
        if (data.size() != 2)
            return false;
        const qint32 value = static_cast<quint8>(data[0]) + 256 * static_cast<quint8>(data[1]);
        if (i == GivenStreamSlot) {
            givenGrainStream_ = value;
            display_.lab1.Caption = Trim(QString::number(value) + QLatin1Char(' ') + Units);
            givenStreamFresh_ = true;
            LabelsChanged();
            FinishRequest(i, false);
        } else {
            display_.tasktxt1.Caption = QString::number(value);
            LabelsChanged();
            FinishRequest(i, false);
            UnlockSlotControls(i);
        }
        return true;
    }
    case GrainStreamSlot: {
        if (data.size() != 4)
            return false;
        qint32 v = Int32LE(data);
        if (!s.AdvancedUserFlag && v < s.MinGrainStream)
            v = s.MinGrainStream >= 0 ? 0 : s.MinGrainStream;
        if (integrateGrainStream_) {
            if (static_cast<int>(streamValues_.size()) >= integrationCount_)
                streamValues_.pop_front();
            streamValues_.push_back(v);
            const double sum = std::accumulate(streamValues_.begin(), streamValues_.end(), 0.0);
            v = static_cast<qint32>(RoundHalfEven(sum / static_cast<double>(streamValues_.size())));
        }
        grainStream_ = v;
        display_.lab2.Caption = Trim(QString::number(v) + QLatin1Char(' ') + Units);
        grainStreamFresh_ = true;
        LabelsChanged();
        FinishRequest(i, false);
        return true;
    }
    case GrainAmountSlot: {
        if (data.size() != 4)
            return false;
        grainAmount_ = Int32LE(data);
        grainAmountText_ = QString::number(grainAmount_) + QLatin1Char(' ') + WeightUnits;
        if (requests_[GrainAmountSlot].Visible) {
            display_.GrainAmountLabel.Caption = QString::number(grainAmount_);
            display_.GrainAmountLabel.ToolTipName = QStringLiteral("Количество пропущенного зерна");
            LabelsChanged();
        }
        grainAmountFresh_ = true;
        FinishRequest(i, false);
        return true;
    }
    case StateSlot:
        if (data.size() != 2)
            return false;
        ApplyState(data);
        return true;
    case ResetAckSlot:
        FinishRequest(i, false);
        return true;
    case WriteGivenStreamSlot:
    case ResetGrainAmountSlot:
        FinishRequest(i, false);
        UnlockSlotControls(i);
        return true;
    case CommandSlot:
        if (data.size() != 1)
            return false;
        if (static_cast<quint8>(data[0]) == 0) {
            // The device refused the command: sent again it could run much
            // later, in another state; it fails now.
            FailureCleanup(i);
            FinishRequest(i, true);
            return true;
        }
        if (static_cast<quint8>(data[0]) != 1)
            return false;
        commandAccepted_ = true;
        acceptedCommand_ = requests_[CommandSlot].CmdCode;
        acceptedNumber_ = requests_[CommandSlot].CmdNumber;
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

void URZDevice::ApplyState(const QByteArray& data)
{
    const DeviceSettings& s = host_.Settings;
    const quint8 b0 = static_cast<quint8>(data[0]);
    const quint8 b1 = static_cast<quint8>(data[1]);
    bool reset = (b0 & 0x80) != 0;
    const quint8 state = b0 & 0x7F;
    stateText_ = StateName(state);
    const bool visible = requests_[StateSlot].Visible;
    if (visible) {
        display_.CurrentModeLabel.Caption = stateText_;
        display_.CurrentModeLabel.ToolTipName.clear();
        LabelsChanged();
    }
    if (state != currentMode_) {
        // A reset is judged against the mode held before this answer.
        if (IsActiveMode() && reset) {
            reset = false;
            lastMsg_ = msgPrefix_ + QStringLiteral("Выполнен сброс.");
            ReportAlarm(lastMsg_, true);
        }
        currentMode_ = state;
    }
    if (visible && display_.iCurrentMode != state) {
        FillCommandList(currentMode_);
        display_.iCurrentMode = state;
    }
    // 3 is the code the link supervision keeps for a lost link.
    const quint8 e = b1 == NoLinkError ? 0 : b1;
    if (e == lastError_) {
        alarmActive_ = SeriousError(e);
    } else {
        lastMsg_ = msgPrefix_ + ErrorText(e);
        const bool close = e == 2 ? s.EnableStopURZByError2Flag : SeriousError(e) && s.EnableStopByErrorFlag;
        if (SeriousError(e)) {
            ReportAlarm(lastMsg_, true);
            alarmActive_ = true;
        } else {
            WriteLogLine(plant_, lastMsg_, 1);
            alarmActive_ = false;
        }
        lastError_ = e;
        if (close)
            CloseStream();
    }
    stateFresh_ = true;
    FinishRequest(StateSlot, false);
    if (reset)
        AcknowledgeReset();
}

void URZDevice::ApplyCommandState(const QByteArray& data)
{
    if (!display_.TaskOpen)
        return;
    const quint8 st = static_cast<quint8>(data[0]);
    const quint8 c = static_cast<quint8>(data[1]);
    const quint8 n = static_cast<quint8>(data[2]);
    if (display_.H21State != st || display_.H21Command != c || display_.H21Number != n) {
        const QString t = CommandName(c);
        DeviceLabel& label = display_.CommandStateLabel;
        if (st == 0) {
            label.Caption = QStringLiteral("Выполняется ") + t + QStringLiteral("..");
            label.ForeColor = VbBlue;
            LockSlotControls(CommandSlot);
        } else if (st == 1) {
            if (c == 0)
                label.Caption = host_.Settings.AdvancedUserFlag ? QStringLiteral("Выполнена ") + t + QLatin1Char('.') : QString();
            else if (c == 1 || c == 4 || c == 5)
                label.Caption = QStringLiteral("Выполнено ") + t + QLatin1Char('.');
            else if (c == 2 || c == 3)
                label.Caption = QStringLiteral("Выполнен ") + t + QLatin1Char('.');
            else
                label.Caption = QStringLiteral("Выполнена ") + t + QLatin1Char('.');
            label.ForeColor = VbBlack;
        } else {
            label.Caption = QStringLiteral("Неопределенное состояние.");
            label.ForeColor = VbMagenta;
        }
        display_.H21State = st;
        display_.H21Command = c;
        display_.H21Number = n;
        LabelsChanged();
    }
    if (st == 1)
        UnlockSlotControls(CommandSlot);
}

void URZDevice::SetBack(DeviceLabel& label, qint32 color)
{
    if (label.BackColor != color) {
        label.BackColor = color;
        LabelsChanged();
    }
}

void URZDevice::ShowOutcome(int i, bool failed)
{
    const DeviceRequest& r = requests_[static_cast<size_t>(i)];
    const bool visible = r.Visible;
    bool refresh = !failed;
    switch (i) {
    case GivenStreamSlot:
        if (visible)
            SetBack(display_.lab1, failed ? FailColor : currentMode_ == 2 ? r.Color : LightGrey);
        break;
    case GrainStreamSlot:
        if (visible) {
            const bool shown = currentMode_ == 2 || currentMode_ == 3 || currentMode_ == 4;
            SetBack(display_.lab2, failed ? FailColor : shown ? r.Color : LightGrey);
        }
        break;
    case ReadGivenStreamSlot:
    case WriteGivenStreamSlot:
        if (visible)
            SetBack(display_.tasktxt1, failed ? FailColor : requests_[ReadGivenStreamSlot].Color);
        break;
    case GrainAmountSlot:
        if (visible)
            SetBack(display_.GrainAmountLabel, failed ? FailColor : r.Color);
        else
            refresh = refresh && IsWriteLogFlag;
        break;
    case StateSlot:
        if (visible)
            SetBack(display_.CurrentModeLabel, failed ? FailColor : r.Color);
        break;
    case CommandSlot:
        if (visible) {
            const qint32 color = failed ? FailColor : r.Color;
            if (display_.cboCommandBackColor != color) {
                display_.cboCommandBackColor = color;
                LabelsChanged();
            }
        }
        break;
    case CommandStateSlot:
        if (visible)
            SetBack(display_.CommandStateLabel, failed ? FailColor : r.Color);
        break;
    case ResetGrainAmountSlot:
        refresh = false;
        break;
    default:
        break;
    }
    if (refresh)
        UpdateFrameColor();
}

// --- the panel ---

void URZDevice::LabelsChanged()
{
    if (view_)
        view_->LabelsChanged();
}

void URZDevice::SetFrameColor(qint32 color)
{
    if (display_.FrameBackColor == color)
        return;
    display_.FrameBackColor = color;
    if (view_)
        view_->UpdateFrameColor();
}

void URZDevice::UpdateFrameColor()
{
    answerSeen_ = true;
    if (alarmActive_)
        SetFrameColor(VbRed);
    else if (currentMode_ == 2)
        SetFrameColor(VbGreen);
    else if (currentMode_ == 3)
        SetFrameColor(VbCyan);
    else
        SetFrameColor(frameNormalColor_);
}

void URZDevice::Recolor(int state)
{
    frameNormalColor_ = state == 5 ? VbWhite : state == 6 ? VbYellow : frameColor0_;
    if (!isRepair() && !IsActiveMode())
        SetFrameColor(frameNormalColor_);
    if (IsEquipIndex(plant_.tables, eqIndex_))
        plant_.tables.EquipState[static_cast<size_t>(eqIndex_)].ShownState = static_cast<qint16>(state == 5 || state == 6 ? state : 1);
}

void URZDevice::ShowRepairState()
{
    if (isRepair()) {
        SetFrameColor(frameColor0_);
        for (DeviceLabel* label : { &display_.lab1, &display_.lab2 }) {
            label->BackColor = VbBlue;
            label->Caption = QStringLiteral("0");
        }
    } else {
        display_.lab1.BackColor = LightGrey;
        display_.lab2.BackColor = LightGrey;
    }
    LabelsChanged();
    if (view_)
        view_->ShowRepairState();
}

void URZDevice::ClearWorkingValues()
{
    missedCount_ = 0;
    answerSeen_ = false;
    firstMissTick_ = 0;
    noLink_ = false;
    noLinkReported_ = false;
    lastError_ = 0;
    givenStreamFresh_ = false;
    grainStreamFresh_ = false;
    grainAmountFresh_ = false;
    stateFresh_ = false;
    ShowRepairState();
}

void URZDevice::SetName(const QString& name)
{
    display_.FrameToolTip = Trim(name.left(12));
    display_.FrameCaption = display_.FrameToolTip;
    if (view_)
        view_->SetName();
}

void URZDevice::FillCommandList(int mode)
{
    const quint8 selected = display_.SelectedCommand;
    switch (mode) {
    case 1: display_.Commands = {}; break;
    case 2: display_.Commands = { 3, 1 }; break;
    case 3: display_.Commands = { 2, 4, 5, 1 }; break;
    case 4: display_.Commands = {}; break;
    case 5: display_.Commands = { 2, 3 }; break;
    default: display_.Commands = { 2, 3, 4, 5, 1 }; break;
    }
    display_.SelectedCommand = KeptSelection(display_.Commands, selected);
    if (view_)
        view_->FillCommandList();
    if (mode == 4)
        LockSlotControls(CommandSlot);
}

void URZDevice::LockSlotControls(int slot)
{
    switch (slot) {
    case ReadGivenStreamSlot:
    case WriteGivenStreamSlot:
    case ResetGrainAmountSlot:
        display_.LockedSlots.insert(slot);
        break;
    case CommandSlot:
        display_.LockedSlots.insert(slot);
        display_.cboCommandBackColor = VbButtonFace;
        break;
    default:
        return;
    }
    if (view_)
        view_->LockSlotControls(slot);
}

void URZDevice::UnlockSlotControls(int slot)
{
    switch (slot) {
    case ReadGivenStreamSlot:
    case WriteGivenStreamSlot:
    case ResetGrainAmountSlot:
        display_.LockedSlots.erase(slot);
        break;
    case CommandSlot:
        // While the device closes, no other command may interrupt it.
        if (currentMode_ == 4)
            return;
        display_.LockedSlots.erase(slot);
        if (display_.cboCommandBackColor == VbButtonFace)
            display_.cboCommandBackColor = requests_[CommandSlot].Color;
        break;
    default:
        return;
    }
    if (view_)
        view_->UnlockSlotControls(slot);
}

// --- the control window ---

void URZDevice::SetTaskShow()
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

    auto bindLabel = [this](DeviceLabel& label, int slot) {
        DeviceRequest& r = requests_[static_cast<size_t>(slot)];
        label = DeviceLabel {};
        label.BackColor = VbButtonFace;
        label.Caption = Requesting;
        r.Color = label.BackColor;
        r.Tries = 0;
        r.Cyclic = true;
        r.Visible = true;
    };
    DeviceRequest& read = requests_[ReadGivenStreamSlot];
    display_.tasktxt1 = DeviceLabel {};
    display_.tasktxt1.BackColor = VbWhite;
    display_.tasktxt1.Caption = Requesting;
    read.Tries = 0;
    read.Color = VbWhite;
    read.Once = true;
    read.Visible = true;
    requests_[WriteGivenStreamSlot].Color = VbButtonFace;
    LockSlotControls(ReadGivenStreamSlot);
    SendNow(ReadGivenStreamSlot);
    bindLabel(display_.GrainAmountLabel, GrainAmountSlot);
    requests_[ResetGrainAmountSlot].Color = VbButtonFace;
    SendNow(GrainAmountSlot);
    bindLabel(display_.CurrentModeLabel, StateSlot);
    SendNow(StateSlot);
    requests_[CommandSlot].Color = VbWindowBackground;
    display_.cboCommandBackColor = VbWindowBackground;
    FillCommandList(currentMode_);
    bindLabel(display_.CommandStateLabel, CommandStateSlot);
    LockSlotControls(CommandSlot);
    SendNow(CommandStateSlot);
    LabelsChanged();
    if (view_)
        view_->TaskWindowChanged();
}

void URZDevice::SetTask_Unload()
{
    if (!display_.TaskOpen)
        return;
    for (int slot : { ReadGivenStreamSlot, WriteGivenStreamSlot, GrainAmountSlot, ResetGrainAmountSlot, StateSlot,
             CommandSlot, CommandStateSlot })
        HideRequest(slot);
    display_.TaskOpen = false;
    display_.LockedSlots.clear();
    if (view_)
        view_->TaskWindowChanged();
}

void URZDevice::ExecuteCommand(quint8 code)
{
    if (!display_.TaskOpen || code == 0)
        return;
    commandCode_ = code;
    requests_[CommandSlot].Visible = true;
    WriteLogLine(plant_,
        msgPrefix_ + QStringLiteral("команда \"") + CapitalizeFirst(URZCommandText(code)) + QLatin1Char('"'), 1);
    SendStreamCommand();
}

bool URZDevice::ApplyGivenStreamText(const QString& text)
{
    if (!display_.TaskOpen)
        return false;
    QString entered = text;
    qint16 value = 0;
    if (!ParseNonNegativeInteger(plant_.dialogs, entered, value))
        return false;
    givenGrainStreamToSet_ = value;
    display_.tasktxt1.Caption = QString::number(value);
    requests_[WriteGivenStreamSlot].Visible = true;
    WriteLogLine(plant_, msgPrefix_ + QStringLiteral("заданный расход зерна ") + QString::number(value), 1);
    SendGivenStream();
    return true;
}

void URZDevice::ResetGrainAmount()
{
    if (!display_.TaskOpen)
        return;
    DeviceRequest& reset = requests_[ResetGrainAmountSlot];
    reset.Once = true;
    reset.Visible = true;
    reset.Tries = 0;
    LockSlotControls(ResetGrainAmountSlot);
    WriteLogLine(plant_, msgPrefix_ + QStringLiteral("обнуление количества пропущенного зерна"), 1);
    SendNow(ResetGrainAmountSlot);
    SendNow(GrainAmountSlot);
}

bool URZDevice::SetRepair(bool state)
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

void URZDevice::WriteLogFile()
{
    const QDateTime now = plant_.clock.Now();
    auto field = [](const QString& value, bool fresh) {
        return (fresh ? value : QStringLiteral("Ошибка (") + value + QLatin1Char(')')) + QLatin1Char('\t');
    };
    const QString line = FormatDate(now.date()) + QLatin1Char('\t') + FormatTime(now.time()) + QLatin1Char('\t')
        + field(display_.lab2.Caption, grainStreamFresh_) + field(display_.lab1.Caption, givenStreamFresh_)
        + field(grainAmountText_, grainAmountFresh_) + field(stateText_, stateFresh_);
    // A log that cannot be written costs one log line; the device loop goes on.
    if (!WriteTextToFile(host_.Settings.LogFolder, logFileName_, line))
        qCWarning(lcRegulator).noquote()
            << QStringLiteral("%1: the value log %2 could not be written").arg(iniSection_, logFileName_);
}

QString URZCommandText(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("закрытие");
    case 2:
        return QStringLiteral("переход в автоматический режим");
    case 3:
        return QStringLiteral("переход в ручной режим");
    case 4:
        return QStringLiteral("приОТКРытие заслонки (в ручном режиме)");
    case 5:
        return QStringLiteral("приЗАКРытие заслонки (в ручном режиме)");
    default:
        return {};
    }
}

void URZDevice::SimulateCommandAnswer()
{
    constexpr quint8 Automatic = 2;
    constexpr quint8 Stopping = 5;
    if (WorkMode() || isRepair() || !Addressable())
        return;
    if (commandCode_ != 1 && commandCode_ != 2)
        return;
    QByteArray answer(2, '\0');  // mode, error 0
    answer[0] = static_cast<char>(commandCode_ == 2 ? Automatic : Stopping);
    ApplyAnswer(StateSlot, answer);
}

}  // namespace granary
