/*
 * Drives one grain flow regulator: builds its request payloads, decodes the answers and reflects
 * the results in a two-row panel and an operator control window. Create() lays out the request
 * records, which the other methods address by slot number. BuildRequest() then supplies a payload
 * for a slot, ApplyValueAnswer() takes the value answers, FailureCleanup() handles a failed
 * request and ShowOutcome() colours the result. The mode last reported by the unit decides which
 * commands are offered and how labels and frame are coloured. Freshness flags raised by answers
 * and dropped by failures tell the value log whether a figure is current.
 */
#include "devices/urz_device.h"

#include "alarms/daily_log.h"
#include "devices/device_frames.h"
#include "devices/device_text_file.h"
#include "devices/start_devices.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/clock.h"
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

}  // namespace

URZDevice::URZDevice(frmStartDevices& host, PlantContext& plant, int index)
    : PanelDevice(host, plant, index, { CommandSlot, CommandStateSlot, StateSlot, ResetAckSlot }, 255)
{
}

bool URZDevice::Addressable() const
{
    // The channel travels as one byte of most payloads.
    const int channel = DeviceChannel();
    // Channel 0 is refused as well as 256 and above, so a plan item without a valid channel stays
    // out of the exchange even when the base class accepts its address.
    return RequestCycleDevice::Addressable() && channel >= 1 && channel <= 255;
}

// Builds everything that depends on the plan and the settings file: names, units, averaging,
// request records and panel rows. With an index outside the equipment table it returns before
// adding a record or placing the panel.
void URZDevice::Create(qint32 x, qint32 y)
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(eqIndex_)];
    const DeviceSettings& common = host_.Settings;
    NameAfterItem(eq, QStringLiteral("УРЗ"));
    // The unit text serves the flow rows, its part before the slash the passed amount: "т/ч" gives
    // "т" for WeightUnits.
    Units = TrimPlanText(eq.TechNum);
    // A unit without "/" names no rate: the whole text is the mass unit.
    WeightUnits = TextBeforeSlash(Units).value_or(Units);

    // The common settings come first and act as defaults for the device's own section, so a key
    // missing there keeps the common value. The count is read from that section only when
    // averaging is on for this device.
    integrateGrainStream_ = common.IntegrateURZGrainStreamFlag;
    integrationCount_ = common.URZGrainStreamIntegrationValuesCount;
    if (CheckOwnSection()) {
        DevicesINIFile& ini = host_.DevicesIni;
        integrateGrainStream_
            = ini.GetIniBool(iniSection_, QStringLiteral("IntegrateURZGrainStreamFlag"), integrateGrainStream_, false);
        if (integrateGrainStream_) {
            integrationCount_ = ini.GetIniLong(
                iniSection_, QStringLiteral("URZGrainStreamIntegrationValuesCount"), std::max(1, integrationCount_), false);
        }
    }
    // A count of 0 or less would let the average grow without end.
    integrationCount_ = std::max(1, integrationCount_);
    ReadLogSettings();

    // This only logs. The records and the panel are still made, so the unit appears on the screen,
    // while Addressable() holds back a channel that does not fit a byte.
    if (DeviceAddress() > 255 || DeviceChannel() > 255) {
        qCWarning(lcRegulator).noquote() << QStringLiteral("%1item %2: address %3, channel %4 do not fit a frame; not polled")
                                                .arg(msgPrefix_)
                                                .arg(eqIndex_)
                                                .arg(DeviceAddress())
                                                .arg(DeviceChannel());
    }

    // The order of these calls must match the slot constants, because the rest of the class
    // indexes requests_ by slot. A record inserted in the middle would shift the later ones, and
    // answers would be handled under the wrong slot.
    AddRecord(PlainRequest());  // ReadGivenStreamSlot
    AddRecord(PlainRequest());  // WriteGivenStreamSlot
    AddRecord(PlainRequest());  // ResetGrainAmountSlot
    // The passed amount is a background request when the value log is kept, since WriteLogFile()
    // prints it whether or not the control window is open. Without the log it is a plain request.
    AddRecord(IsWriteLogFlag ? BackgroundRequest(true) : PlainRequest());  // GrainAmountSlot
    AddRecord(BackgroundRequest(true));  // StateSlot
    AddRecord(BackgroundRequest(false));  // ResetAckSlot
    AddRecord(PlainRequest());  // CommandSlot
    AddRecord(PlainRequest());  // CommandStateSlot

    PlacePanel(QStringLiteral("frameURZ%1").arg(eqIndex_), x, y);
    AddPanelRow(display_.lab1, display_.FrameName, QStringLiteral("0"));  // GivenStreamSlot
    display_.lab1.ToolTipName = QStringLiteral("Заданный расход зерна");
    AddPanelRow(display_.lab2, display_.FrameName, QStringLiteral("0"));  // GrainStreamSlot
    display_.lab2.ToolTipName = QStringLiteral("Текущий расход зерна");
    display_.Height = 2 * display_.LabelHeight + 320;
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

// Returns the position code of the plan item, or 0 when the index is not in the equipment table.
int URZDevice::HumidifierIdx() const
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return 0;
    return plant_.tables.Equip[static_cast<size_t>(eqIndex_)].PosCode;
}

// Active means automatic (2) or manual (3) mode. A unit under repair does not count, whatever mode
// it last reported.
bool URZDevice::IsActiveMode() const
{
    return (currentMode_ == 2 || currentMode_ == 3) && !isRepair();
}

// --- commands and the set stream ---

void URZDevice::OpenStream()
{
    // Opening is done by switching to automatic mode (command 2), in which the unit regulates the
    // flow itself; closing is command 1.
    ProgramCommand(2);
}

void URZDevice::CloseStream()
{
    ProgramCommand(1);
}

// The program's way to set the flow. A value that does not fit the two payload bytes, 0 to 65535,
// is dropped without a message and the earlier target stays.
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
    // The edit field is touched only when the write record is visible, that is, tied to the
    // control window. The controls locked here are released by the write's answer or, for a
    // visible record, by FailureCleanup().
    if (Rearm(WriteGivenStreamSlot).Visible) {
        LockSlotControls(WriteGivenStreamSlot);
        display_.tasktxt1.Caption = QString::number(givenGrainStreamToSet_);
        display_.tasktxt1.BackColor = VbWhite;
        LabelsChanged();
    }
    SendNow(WriteGivenStreamSlot);
    // The set flow is requested again right after the write, so the panel row shows what the unit
    // reports and not merely what was sent.
    SendNow(GivenStreamSlot);
}

// --- the request kinds ---

DeviceFrameRequest URZDevice::BuildRequest(int i)
{
    const int ch = DeviceChannel();
    switch (i) {
    case ReadGivenStreamSlot:
    case GivenStreamSlot:
        return { true, 11, PayloadBytes({ 0, ch }) };
    case WriteGivenStreamSlot:
        // The target goes low byte first: 1000 is sent as 232 and 3, because 3 * 256 + 232 = 1000.
        // ApplyValueAnswer() reads the set flow back in the same order.
        return { true, 11, PayloadBytes({ 1, ch, givenGrainStreamToSet_ % 256, givenGrainStreamToSet_ / 256 }) };
    case ResetGrainAmountSlot:
        return { true, 4, PayloadBytes({ 1, ch }) };
    case GrainAmountSlot:
        return { true, 4, PayloadBytes({ 0, ch }) };
    case StateSlot:
        return { true, 3, PayloadBytes({ 0, ch }) };
    case ResetAckSlot:
        return { true, 3, PayloadBytes({ 1, ch }) };
    case CommandSlot: {
        // The payload takes both the code and the number from the record NumberCommand() returns,
        // so the two belong to the same command.
        const DeviceRequest& r = NumberCommand();
        return { true, 31, PayloadBytes({ ch, r.CmdCode, r.CmdNumber }) };
    }
    case CommandStateSlot:
        return { true, 33, PayloadBytes({ ch }) };
    case GrainStreamSlot:
        return { true, 1, PayloadBytes({ ch }) };
    default:
        return {};
    }
}

// Undoes what a request left pending when it fails. Polled values lose their freshness but keep
// the last figure, and the slots that locked controls release them if their record is visible;
// otherwise the operator would stay locked out.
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
        ReplaceRequesting(display_.tasktxt1, true, QStringLiteral("0"));
        break;
    case WriteGivenStreamSlot:
    case ResetGrainAmountSlot:
    case CommandSlot:
        if (visible)
            UnlockSlotControls(i);
        break;
    case GrainAmountSlot:
        grainAmountFresh_ = false;
        ReplaceRequesting(display_.GrainAmountLabel, visible, QStringLiteral("?"));
        break;
    case StateSlot:
        stateFresh_ = false;
        ReplaceRequesting(display_.CurrentModeLabel, visible, QStringLiteral("?"));
        break;
    case CommandStateSlot:
        ReplaceRequesting(display_.CommandStateLabel, visible, QStringLiteral("?"));
        break;
    default:
        break;
    }
}

// Takes the answers that carry a value or confirm a write or reset. A payload of the wrong length
// returns false before any stored value, label or freshness flag is changed; false is also the
// reply for slots not handled here.
bool URZDevice::ApplyValueAnswer(int i, const QByteArray& data)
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
            // The panel's periodic reading ends here, whereas the window's reading below also
            // unlocks the edit field that SetTaskShow() locked.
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
        // The four bytes are reinterpreted as signed, so a flow below zero is possible and the
        // lower limit below has to cope with it.
        qint32 v = static_cast<qint32>(PayloadUInt32(data));
        // Small readings are suppressed for ordinary users. With a limit of 50 a reading of 30
        // becomes 0; with a limit of -5 a reading of -20 becomes -5. Advanced users see the raw
        // figure.
        if (!s.AdvancedUserFlag && v < s.MinGrainStream)
            v = s.MinGrainStream >= 0 ? 0 : s.MinGrainStream;
        if (integrateGrainStream_) {
            // Dropping the oldest value before adding the new one keeps the window at
            // integrationCount_ values. With a count of 3, the readings 10, 20, 30, 40 leave 20,
            // 30, 40 and show 30. Until the window is full, the average covers the values received
            // so far. Limited readings enter the average, not raw ones.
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
        grainAmount_ = static_cast<qint32>(PayloadUInt32(data));
        // The text with its unit is kept even when the window is closed, because the value log
        // prints it; the label is filled only while the record is visible.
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
    // The content of these answers is not examined: their arrival completes the request and
    // releases the controls.
    case WriteGivenStreamSlot:
    case ResetGrainAmountSlot:
        FinishRequest(i, false);
        UnlockSlotControls(i);
        return true;
    default:
        return false;
    }
}

// State numbers are not command numbers: state 4 means closing, while command 4 opens the flap a
// little.
QString URZDevice::StateName(quint8 state) const
{
    switch (state) {
    case 1: return QStringLiteral("Инициализация");
    case 2: return QStringLiteral("Автоматический режим");
    case 3: return QStringLiteral("Ручной режим");
    case 4: return QStringLiteral("Закрытие");
    case 5: return QStringLiteral("Остановка");
    default: return QStringLiteral("Неизвестное состояние");
    }
}

QString URZDevice::ErrorText(quint8 code) const
{
    switch (code) {
    case 1: return QStringLiteral("Нет связи с платой АЦП.");
    case 2: return QStringLiteral("Невозможно стабилизировать расход зерна.");
    case 4: return QStringLiteral("Превышение максимального расхода зерна (при подпоре расходомера зерна).");
    default: return {};
    }
}

bool URZDevice::SeriousError(quint8 code) const
{
    return code == 1 || code == 2 || code == 4;
}

bool URZDevice::StopsOnError(quint8 code) const
{
    const DeviceSettings& s = host_.Settings;
    // Error 2 follows its own switch alone. With EnableStopByErrorFlag on and
    // EnableStopURZByError2Flag off, errors 1 and 4 stop the unit and error 2 does not.
    return code == 2 ? s.EnableStopURZByError2Flag : SeriousError(code) && s.EnableStopByErrorFlag;
}

// The ending agrees in gender with the command's Russian noun: neuter "закрытие" takes
// "Выполнено", masculine "переход" takes "Выполнен", and other codes get the feminine form.
QString URZDevice::DoneWord(quint8 command) const
{
    if (command == 1 || command == 4 || command == 5)
        return QStringLiteral("Выполнено");
    if (command == 2 || command == 3)
        return QStringLiteral("Выполнен");
    return QStringLiteral("Выполнена");
}

void URZDevice::StateTaken(quint8 state, bool changed, bool visible)
{
    (void)changed;
    stateText_ = StateName(state);
    stateFresh_ = true;
    // The command list is refilled only when the reported state differs from the one remembered in
    // iCurrentMode, so repeated answers with the same state leave the list alone.
    if (visible && display_.iCurrentMode != state) {
        FillCommandList(currentMode_);
        display_.iCurrentMode = state;
    }
}

void URZDevice::CommandStateShown(quint8 state, bool changed)
{
    (void)changed;
    // State 1 is the one that releases the command buttons here; with other states this method
    // leaves a lock in place.
    if (state == 1)
        UnlockSlotControls(CommandSlot);
}

void URZDevice::ShowOutcome(int i, bool failed)
{
    const DeviceRequest& r = requests_[static_cast<size_t>(i)];
    const bool visible = r.Visible;
    // A failure does not repaint the frame from here, and neither does a counter reset. The passed
    // amount, when not visible, repaints it only if the value log is kept.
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
        // Reading and writing share one edit field, so both use the read slot's colour. The write
        // slot's own colour is set to the button face in SetTaskShow() and would grey the field.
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
        if (visible)
            SetCommandBack(failed ? FailColor : r.Color);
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

void URZDevice::UpdateFrameColor()
{
    RefreshFrameColor(true);
}

qint32 URZDevice::ModeFrameColor() const
{
    if (currentMode_ == 2)
        return VbGreen;
    if (currentMode_ == 3)
        return VbCyan;
    return frameNormalColor_;
}

void URZDevice::PaintRepairRows(bool repair)
{
    // Repair shows zeros on blue instead of old measurements. Leaving repair restores just the
    // background; the captions stay at 0 until the next answers fill them.
    for (DeviceLabel* label : { &display_.lab1, &display_.lab2 }) {
        label->BackColor = repair ? VbBlue : LightGrey;
        if (repair)
            label->Caption = QStringLiteral("0");
    }
}

void URZDevice::ForgetValues()
{
    givenStreamFresh_ = false;
    grainStreamFresh_ = false;
    grainAmountFresh_ = false;
    stateFresh_ = false;
}

// Offers the commands that make sense in a mode, in display order: from automatic, manual mode or
// closing. During initialisation (1) and closing (4) the list is empty, and an unknown mode offers
// all five.
void URZDevice::FillCommandList(int mode)
{
    switch (mode) {
    case 1: ShowCommands({}); break;
    case 2: ShowCommands({ 3, 1 }); break;
    case 3: ShowCommands({ 2, 4, 5, 1 }); break;
    case 4: ShowCommands({}); break;
    case 5: ShowCommands({ 2, 3 }); break;
    default: ShowCommands({ 2, 3, 4, 5, 1 }); break;
    }
    if (mode == 4)
        LockSlotControls(CommandSlot);
}

// Lists the slots whose requests lock something in the control window; FailureCleanup() unlocks
// the same four.
bool URZDevice::HasSlotControls(int slot) const
{
    return slot == ReadGivenStreamSlot || slot == WriteGivenStreamSlot || slot == ResetGrainAmountSlot
        || slot == CommandSlot;
}

bool URZDevice::CommandsMayUnlock() const
{
    // While the device closes, no other command may interrupt it.
    return currentMode_ != 4;
}

// --- the control window ---

void URZDevice::SetTaskShow()
{
    if (!OpenTaskWindow())
        return;
    DeviceRequest& read = requests_[ReadGivenStreamSlot];
    display_.tasktxt1 = DeviceLabel {};
    display_.tasktxt1.BackColor = VbWhite;
    display_.tasktxt1.Caption = Requesting;
    read.Tries = 0;
    read.Color = VbWhite;
    read.Once = true;
    // Visible has to be set before the request goes out: FailureCleanup() unlocks the controls
    // only for a visible record, so a failed read would otherwise leave them locked.
    read.Visible = true;
    requests_[WriteGivenStreamSlot].Color = VbButtonFace;
    LockSlotControls(ReadGivenStreamSlot);
    SendNow(ReadGivenStreamSlot);
    requests_[ResetGrainAmountSlot].Color = VbButtonFace;
    BindTaskLabel(display_.GrainAmountLabel, GrainAmountSlot);
    BindTaskLabel(display_.CurrentModeLabel, StateSlot);
    ColorCommandList();
    FillCommandList(currentMode_);
    FinishTaskShow();
}

std::vector<int> URZDevice::TaskSlots() const
{
    return { ReadGivenStreamSlot, WriteGivenStreamSlot, GrainAmountSlot, ResetGrainAmountSlot, StateSlot, CommandSlot,
        CommandStateSlot };
}

void URZDevice::ExecuteCommand(quint8 code)
{
    if (!display_.TaskOpen || code == 0)
        return;
    OperatorCommand(code, QStringLiteral("команда \"") + CapitalizeFirst(URZCommandText(code)) + QLatin1Char('"'));
}

bool URZDevice::ApplyGivenStreamText(const QString& text)
{
    if (!display_.TaskOpen)
        return false;
    QString entered = text;
    qint16 value = 0;
    // The parsed value is a qint16, so an operator can enter at most 32767, while
    // SetGivenGrainStream() accepts up to 65535. Refused text leaves the target unchanged.
    if (!ParseNonNegativeInteger(plant_.dialogs, entered, value))
        return false;
    givenGrainStreamToSet_ = value;
    display_.tasktxt1.Caption = QString::number(value);
    // Marks the write as belonging to the window, which SendGivenStream() checks before it locks
    // the controls and repaints the field.
    requests_[WriteGivenStreamSlot].Visible = true;
    WriteLogLine(plant_, msgPrefix_ + QStringLiteral("заданный расход зерна ") + QString::number(value), 1);
    SendGivenStream();
    return true;
}

void URZDevice::ResetGrainAmount()
{
    if (!display_.TaskOpen)
        return;
    ResetCounter(ResetGrainAmountSlot, GrainAmountSlot, QStringLiteral("обнуление количества пропущенного зерна"));
}

void URZDevice::WriteLogFile()
{
    const QDateTime now = plant_.clock.Now();
    // A stale value is still written, but wrapped: "120 т/ч" becomes "Ошибка (120 т/ч)". A tab
    // closes every field, the last one included, so the columns stay aligned.
    auto field = [](const QString& value, bool fresh) {
        return (fresh ? value : QStringLiteral("Ошибка (") + value + QLatin1Char(')')) + QLatin1Char('\t');
    };
    // The columns are date, time, current flow, set flow, passed amount and state. Both flows come
    // from the panel captions, so they are logged with the unit and after limiting and averaging.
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

// The result is a state number, not a command number: command 2 gives state 2, while command 1
// gives state 5.
quint8 URZDevice::ModeAfterCommand(quint8 code) const
{
    constexpr quint8 Automatic = 2;
    constexpr quint8 Stopping = 5;
    return code == 2 ? Automatic : Stopping;
}

}  // namespace granary
