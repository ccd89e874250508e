/*
 * Carries out the steps shared by devices that have a mimic panel and a control window: set-up
 * from an item and its settings section, commands, decoding of answers, and the state of the
 * window and the colours. Answers enter through ApplyAnswer, which sorts them by slot and hands
 * slots it does not share to the kind's ApplyValueAnswer; a state answer can itself set off a
 * closing command or a reset acknowledgement. Display changes go into the data behind Panel()
 * first and are then announced to view_, which may be null. NameAfterItem must run before the
 * steps that read the section name or the message prefix, such as ReadLogSettings and PlacePanel.
 */
#include "devices/panel_device.h"

#include "alarms/daily_log.h"
#include "devices/start_devices.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/file_lookup.h"
#include "util/form_helpers.h"
#include "util/text_trim.h"

#include <QLoggingCategory>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcPanelDevice, "granary.devices")

// A name that cannot head a settings section: the file would read it as
// another section or key.
bool UsableSectionName(const QString& name)
{
    // The closing bracket would end the section header early: "Bin 3" passes, while "Bin [3]" is
    // turned down.
    return !name.isEmpty() && !name.contains(QLatin1Char(']')) && !name.contains(QLatin1Char('='))
        && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

}  // namespace

// The slot numbers index requests_ directly, so they must match the positions at which the kind's
// records end up.
PanelDevice::PanelDevice(frmStartDevices& host, PlantContext& plant, int index, PanelSlots slots, quint8 initialMode)
    : RequestCycleDevice(host, plant, index)
    , slots_(slots)
    , currentMode_(initialMode)
{
}

// --- set-up ---

void PanelDevice::NameAfterItem(const EquipRecord& eq, const QString& kind)
{
    // The trimmed name is the settings section, the quoted name in messages and window titles, and
    // a part of the log file's name, so these change together.
    iniSection_ = TrimPlanText(eq.Name);
    msgPrefix_ = kind + QStringLiteral(" '") + iniSection_ + QStringLiteral("': ");
}

bool PanelDevice::HasOwnSection() const
{
    return UsableSectionName(iniSection_);
}

bool PanelDevice::CheckOwnSection() const
{
    if (HasOwnSection())
        return true;
    qCWarning(lcPanelDevice).noquote()
        << QStringLiteral("%1item %2: the name cannot head a settings section; the common settings apply")
               .arg(msgPrefix_)
               .arg(eqIndex_);
    return false;
}

// The common values are loaded first and handed to the section reads as fallbacks. A device whose
// name cannot head a section simply keeps them.
void PanelDevice::ReadLogSettings()
{
    DeviceSettings& common = host_.Settings;
    hardwareTimeout_ = common.HardwareTimeout;
    IsWriteLogFlag = common.IsWriteLogFlag;
    if (HasOwnSection()) {
        DevicesINIFile& ini = host_.DevicesIni;
        hardwareTimeout_ = ini.GetIniLong(iniSection_, QStringLiteral("HardwareTimeout"), hardwareTimeout_, false);
        IsWriteLogFlag = ini.GetIniBool(iniSection_, QStringLiteral("IsWriteLogFlag"), IsWriteLogFlag, false);
    }
    // One logging device is enough to raise the common flag, and a later device without a log
    // leaves it raised. The host's Form_Load starts the log timer by this flag, so the settings
    // have to be read before that.
    if (IsWriteLogFlag)
        common.DeviceLogOn = true;
    // The name becomes part of the log file's name.
    logFileName_ = QStringLiteral("%1 (%2).log").arg(eqIndex_).arg(SafeFileName(iniSection_));
}

DeviceRequest PanelDevice::PlainRequest() const
{
    DeviceRequest r;
    r.MaxTries = host_.Settings.DevicesTries;
    return r;
}

DeviceRequest PanelDevice::BackgroundRequest(bool cyclic)
{
    DeviceRequest r = PlainRequest();
    // The counter is raised before it is used, so the first record is "notvisual1". It belongs to
    // this device; another device counts from 1 again.
    r.Name = QStringLiteral("notvisual%1").arg(++backgroundRequests_);
    r.Permanent = true;
    r.Cyclic = cyclic;
    return r;
}

void PanelDevice::PlacePanel(const QString& frameName, qint32 x, qint32 y)
{
    const DeviceSettings& common = host_.Settings;
    float labelWidth = common.DevicesDisplayLabelWidth;
    float labelHeight = common.DevicesDisplayLabelHeight;
    if (HasOwnSection()) {
        DevicesINIFile& ini = host_.DevicesIni;
        labelWidth = ini.GetIniSingle(iniSection_, QStringLiteral("DevicesDisplayLabelWidth"), labelWidth, false);
        labelHeight = ini.GetIniSingle(iniSection_, QStringLiteral("DevicesDisplayLabelHeight"), labelHeight, false);
    }
    DevicePanelDisplay& panel = Panel();
    panel.FrameName = frameName;
    panel.Left = x;
    panel.Top = y;
    panel.FrameBackColor = VbButtonFace;
    // The starting colour is kept as the normal one: Recolor returns to it for states other than 5
    // and 6, and ShowRepairState paints it during repair.
    frameColor0_ = panel.FrameBackColor;
    frameNormalColor_ = frameColor0_;
    panel.LabelWidth = labelWidth;
    panel.LabelHeight = labelHeight;
    // The frame is 120 twips wider than its labels, so a label width of 1200 gives 1320. The
    // height is left to other steps.
    panel.Width = labelWidth + 120;
}

void PanelDevice::MovePanel(qint32 x, qint32 y)
{
    DevicePanelDisplay& panel = Panel();
    panel.Left = x;
    panel.Top = y;
}

QRect PanelDevice::PanelFrame() const
{
    const DevicePanelDisplay& panel = Panel();
    return QRect(panel.Left, panel.Top, qRound(panel.Width), qRound(panel.Height));
}

// Rows are counted across prefixes: a second row is "label2" even when its prefix differs from the
// first one's. The result is the one AddRecord gives for the new request.
int PanelDevice::AddPanelRow(DeviceLabel& label, const QString& prefix, const QString& caption)
{
    DeviceRequest r = PlainRequest();
    r.Name = prefix + QStringLiteral("label%1").arg(++panelRows_);
    r.Permanent = true;
    r.Cyclic = true;
    r.Visible = true;
    r.Color = VbWhite;
    label.Caption = caption;
    label.BackColor = LightGrey;
    return AddRecord(std::move(r));
}

// --- commands ---

void PanelDevice::SendNow(int slot)
{
    // Immediate sends draw on the same host packet counter as the polling pass, so both share one
    // run of packet numbers.
    const bool connected = Connected();
    SendRequest(connected, host_.DevicePacketCounter, slot);
}

// Returns the record itself, so that the caller can set or read further fields of it, as
// SendCommand does with Visible.
DeviceRequest& PanelDevice::Rearm(int slot)
{
    DeviceRequest& r = requests_[static_cast<size_t>(slot)];
    r.Once = true;
    r.Tries = 0;
    return r;
}

// Visible is left as it stands, so a command from the program locks the window's controls only if
// the record was already visible.
void PanelDevice::ProgramCommand(quint8 code)
{
    commandCode_ = code;
    requests_[static_cast<size_t>(slots_.Command)].ProgramRequest = true;
    SendCommand();
}

void PanelDevice::OperatorCommand(quint8 code, const QString& logText)
{
    commandCode_ = code;
    // Has to be set before SendCommand, which locks the command controls only for a visible
    // request.
    requests_[static_cast<size_t>(slots_.Command)].Visible = true;
    WriteLogLine(plant_, msgPrefix_ + logText, 1);
    SendCommand();
}

// The command goes first, so that the questions about its progress and about the device's state
// follow it. In demonstration the simulated answer then closes the sequence.
void PanelDevice::SendCommand()
{
    if (Rearm(slots_.Command).Visible)
        LockSlotControls(slots_.Command);
    SendNow(slots_.Command);
    SendNow(slots_.CommandState);
    SendNow(slots_.State);
    SimulateCommandAnswer();
}

void PanelDevice::SimulateCommandAnswer()
{
    if (WorkMode() || isRepair() || !Addressable())
        return;
    // Other codes have no simulated result and leave the shown state as it is.
    if (commandCode_ != 1 && commandCode_ != 2)
        return;
    QByteArray answer(2, '\0');  // mode, error 0
    // The bytes take the same path as a real answer. If the kind gives mode 5, they are 05 00,
    // which ApplyState reads as mode 5 without a reset bit and without an error.
    answer[0] = static_cast<char>(ModeAfterCommand(commandCode_));
    ApplyAnswer(slots_.State, answer);
}

// The code and number are kept in the record, so that the answer can be matched to what was sent
// even if commandCode_ has changed since then.
DeviceRequest& PanelDevice::NumberCommand()
{
    DeviceRequest& r = requests_[static_cast<size_t>(slots_.Command)];
    r.CmdCode = commandCode_;
    r.CmdNumber = NextCommandNumber(commandNumber_);
    return r;
}

void PanelDevice::AcknowledgeReset()
{
    Rearm(slots_.ResetAck);
    SendNow(slots_.ResetAck);
}

// The reset is sent before the amount is asked for, so the question follows the reset and not the
// other way round. The amount's request is not rearmed here; it goes out if it is due.
void PanelDevice::ResetCounter(int slot, int amountSlot, const QString& what)
{
    DeviceRequest& reset = Rearm(slot);
    reset.Visible = true;
    LockSlotControls(slot);
    WriteLogLine(plant_, msgPrefix_ + what, 1);
    SendNow(slot);
    SendNow(amountSlot);
}

// --- the answers every kind gives alike ---

bool PanelDevice::ApplyAnswer(int i, const QByteArray& data)
{
    // A false result means the answer was not taken: its length or value does not fit the slot.
    // State needs two bytes, Command one and CommandState three, while the reset acknowledgement
    // is taken whatever it carries. ApplyState finishes its request itself, so there is no
    // FinishRequest here.
    if (i == slots_.State) {
        if (data.size() != 2)
            return false;
        ApplyState(data);
        return true;
    }
    if (i == slots_.ResetAck) {
        FinishRequest(i, false);
        return true;
    }
    if (i == slots_.Command) {
        if (data.size() != 1)
            return false;
        if (static_cast<quint8>(data[0]) == 0) {
            // The device refused the command: sent again it could run much
            // later, in another mode; it fails now.
            FailureCleanup(i);
            FinishRequest(i, true);
            return true;
        }
        // Past this point the byte is 1, an acceptance; values from 2 up are not taken as an
        // answer to a command.
        if (static_cast<quint8>(data[0]) != 1)
            return false;
        const DeviceRequest& r = requests_[static_cast<size_t>(i)];
        commandAccepted_ = true;
        acceptedCommand_ = r.CmdCode;
        acceptedNumber_ = r.CmdNumber;
        FinishRequest(i, false);
        UnlockSlotControls(i);
        return true;
    }
    if (i == slots_.CommandState) {
        if (data.size() != 3)
            return false;
        // Finished before the content is looked at, because ApplyCommandState returns at once when
        // the control window is closed and the request must end in that case too.
        FinishRequest(i, false);
        ApplyCommandState(data);
        return true;
    }
    return ApplyValueAnswer(i, data);
}

void PanelDevice::ApplyState(const QByteArray& data)
{
    // The top bit reports a reset and the lower seven give the mode: 0x85 is mode 5 with a reset,
    // 0x05 the same mode without one.
    const quint8 b0 = static_cast<quint8>(data[0]);
    bool reset = (b0 & 0x80) != 0;
    const quint8 state = b0 & 0x7F;
    const QString text = StateName(state);
    const bool visible = requests_[static_cast<size_t>(slots_.State)].Visible;
    DevicePanelDisplay& panel = Panel();
    if (visible) {
        panel.CurrentModeLabel.Caption = text;
        panel.CurrentModeLabel.ToolTipName.clear();
        LabelsChanged();
    }
    const bool changed = state != currentMode_;
    if (changed) {
        // A reset is judged against the mode held before this answer.
        if (IsActiveMode() && reset) {
            // Clearing the flag holds back the acknowledgement at the end of this method. A later
            // answer that still has the bit set, with the mode unchanged, gets acknowledged.
            reset = false;
            lastMsg_ = msgPrefix_ + QStringLiteral("Выполнен сброс.");
            ReportAlarm(lastMsg_, true);
        }
        currentMode_ = state;
    }
    StateTaken(state, changed, visible);
    // The link supervision keeps its own code for a lost link.
    const quint8 raw = static_cast<quint8>(data[1]);
    // A device code equal to the supervision's own is read as 0, so it cannot pass for a lost
    // link.
    const quint8 error = raw == NoLinkCode() ? 0 : raw;
    // TakeError must be evaluated first: it is true only for a code that differs from the last
    // one, so a standing error sends the closing command once and not with every answer.
    if (TakeError(error) && StopsOnError(error))
        ProgramCommand(1);
    FinishRequest(slots_.State, false);
    if (reset)
        AcknowledgeReset();
}

// The alarm flag follows every code, but a report is made on a change only. Starting from
// lastError_ 0, the codes 7, 7, 0 give two reports: one for the 7 and one for its end.
bool PanelDevice::TakeError(quint8 code)
{
    alarmActive_ = SeriousError(code);
    if (code == lastError_)
        return false;
    lastMsg_ = msgPrefix_ + ErrorMessage(code);
    if (alarmActive_)
        ReportAlarm(lastMsg_, true);
    else
        WriteLogLine(plant_, lastMsg_, 1);
    lastError_ = code;
    return true;
}

QString PanelDevice::ErrorMessage(quint8 code) const
{
    if (code == 0)
        return QStringLiteral("Ошибки нет.");
    const QString known = ErrorText(code);
    return known.isEmpty() ? QStringLiteral("Неизвестная ошибка #%1.").arg(code) : known;
}

void PanelDevice::ApplyCommandState(const QByteArray& data)
{
    // The progress shows in the control window only.
    DevicePanelDisplay& panel = Panel();
    if (!panel.TaskOpen)
        return;
    const quint8 st = static_cast<quint8>(data[0]);
    const quint8 c = static_cast<quint8>(data[1]);
    const quint8 n = static_cast<quint8>(data[2]);
    // OpenTaskWindow presets the three fields to 255, so the first answer after opening is painted
    // unless it is itself 255 in all three bytes.
    const bool changed = panel.H21State != st || panel.H21Command != c || panel.H21Number != n;
    if (changed) {
        const QString given = CommandText(c);
        const QString t = c == 0   ? QStringLiteral("внутренняя команда")
            : given.isEmpty() ? QStringLiteral("неизвестная команда")
                                   : given;
        DeviceLabel& label = panel.CommandStateLabel;
        label.ToolTipName.clear();
        if (st == 0) {
            label.Caption = QStringLiteral("Выполняется ") + t + QStringLiteral("..");
            label.ForeColor = VbBlue;
            // While a command runs the list is locked; the other two branches do not unlock it
            // themselves.
            LockSlotControls(slots_.Command);
        } else if (st == 1) {
            if (c == 0)
                label.Caption = host_.Settings.AdvancedUserFlag ? QStringLiteral("Выполнена ") + t + QLatin1Char('.') : QString();
            else
                label.Caption = DoneWord(c) + QLatin1Char(' ') + t + QLatin1Char('.');
            label.ForeColor = VbBlack;
        } else {
            label.Caption = QStringLiteral("Неопределенное состояние.");
            label.ForeColor = VbMagenta;
        }
        panel.H21State = st;
        panel.H21Command = c;
        panel.H21Number = n;
        LabelsChanged();
    }
    // Told on unchanged answers as well, with `changed` false.
    CommandStateShown(st, changed);
}

// --- the control window ---

bool PanelDevice::OpenTaskWindow()
{
    const QString title = QStringLiteral("Управление '%1'").arg(iniSection_);
    if (isRepair()) {
        ShowMessageWhileActive(plant_.dialogs, QStringLiteral("Устройство находится в состоянии ремонта!"), title);
        return false;
    }
    if (!WorkMode()) {
        ShowMessageWhileActive(plant_.dialogs, QStringLiteral("В демонстрационном режиме устройство не активно!"), title);
        return false;
    }
    // One window per device: asking again raises the open one.
    DevicePanelDisplay& panel = Panel();
    if (panel.TaskOpen) {
        if (view_)
            view_->RaiseTaskWindow();
        return false;
    }
    commandAccepted_ = false;
    panel.TaskOpen = true;
    panel.H21State = panel.H21Command = panel.H21Number = 255;
    panel.iCurrentMode = currentMode_;
    return true;
}

void PanelDevice::BindTaskLabel(DeviceLabel& label, int slot)
{
    DeviceRequest& r = requests_[static_cast<size_t>(slot)];
    // The label is replaced as a whole, so no tooltip or colour of an earlier opening is left. The
    // "asking" caption also matters to ReplaceRequesting, which recognises an unanswered label by
    // it.
    label = DeviceLabel {};
    label.BackColor = VbButtonFace;
    label.Caption = Requesting;
    r.Color = label.BackColor;
    r.Tries = 0;
    r.Cyclic = true;
    r.Visible = true;
    SendNow(slot);
}

void PanelDevice::ColorCommandList()
{
    // The request keeps the list's unlocked colour, because locking greys the list and
    // UnlockSlotControls takes the colour back from here.
    requests_[static_cast<size_t>(slots_.Command)].Color = VbWindowBackground;
    Panel().cboCommandBackColor = VbWindowBackground;
}

// The list opens locked. ColorCommandList has to run before this step, or it would paint the
// locked list in its unlocked colour.
void PanelDevice::FinishTaskShow()
{
    LockSlotControls(slots_.Command);
    BindTaskLabel(Panel().CommandStateLabel, slots_.CommandState);
    LabelsChanged();
    if (view_)
        view_->TaskWindowChanged();
}

void PanelDevice::ShowCommands(std::vector<quint8> commands)
{
    DevicePanelDisplay& panel = Panel();
    // Read before the list is replaced. With 2 selected, a new list of 1, 2 keeps 2, a list of 1,
    // 3 moves to 1, and an empty list gives 0.
    const quint8 selected = panel.SelectedCommand;
    panel.Commands = std::move(commands);
    panel.SelectedCommand = KeptSelection(panel.Commands, selected);
    if (view_)
        view_->FillCommandList();
}

void PanelDevice::SetTask_Unload()
{
    DevicePanelDisplay& panel = Panel();
    // A second close ends here, so requests are not hidden twice.
    if (!panel.TaskOpen)
        return;
    for (int slot : TaskSlots())
        HideRequest(slot);
    panel.TaskOpen = false;
    panel.LockedSlots.clear();
    if (view_)
        view_->TaskWindowChanged();
}

// --- the panel ---

void PanelDevice::LabelsChanged()
{
    if (view_)
        view_->LabelsChanged();
}

// A repaint is asked for only on a real change, so repeated answers with the same result cost the
// view nothing.
void PanelDevice::SetBack(DeviceLabel& label, qint32 color)
{
    if (label.BackColor != color) {
        label.BackColor = color;
        LabelsChanged();
    }
}

void PanelDevice::SetCommandBack(qint32 color)
{
    DevicePanelDisplay& panel = Panel();
    if (panel.cboCommandBackColor != color) {
        panel.cboCommandBackColor = color;
        LabelsChanged();
    }
}

// A label that already shows a value keeps it when its request fails.
void PanelDevice::ReplaceRequesting(DeviceLabel& label, bool shown, const QString& caption)
{
    if (shown && label.Caption == Requesting) {
        label.Caption = caption;
        LabelsChanged();
    }
}

void PanelDevice::SetFrameColor(qint32 color)
{
    DevicePanelDisplay& panel = Panel();
    if (panel.FrameBackColor == color)
        return;
    panel.FrameBackColor = color;
    if (view_)
        view_->UpdateFrameColor();
}

// An alarm outranks the mode colour. A call with `answered` false leaves answerSeen_ alone;
// ClearWorkingValues resets it.
void PanelDevice::RefreshFrameColor(bool answered)
{
    if (answered)
        answerSeen_ = true;
    SetFrameColor(alarmActive_ ? VbRed : ModeFrameColor());
}

void PanelDevice::Recolor(int state)
{
    // The normal colour is remembered even when the device is in repair or in an active mode and
    // the frame is not repainted now. The item's shown state is recorded too: 5 and 6 as they are,
    // any other state as 1.
    frameNormalColor_ = state == 5 ? VbWhite : state == 6 ? VbYellow : frameColor0_;
    if (!isRepair() && !IsActiveMode())
        SetFrameColor(frameNormalColor_);
    if (IsEquipIndex(plant_.tables, eqIndex_))
        plant_.tables.EquipState[static_cast<size_t>(eqIndex_)].ShownState = static_cast<qint16>(state == 5 || state == 6 ? state : 1);
}

void PanelDevice::ShowRepairState()
{
    const bool repair = isRepair();
    // Leaving repair does not choose a frame colour here; the frame keeps its colour until
    // RefreshFrameColor or Recolor sets one.
    if (repair)
        SetFrameColor(frameColor0_);
    PaintRepairRows(repair);
    LabelsChanged();
    if (view_)
        view_->ShowRepairState();
}

void PanelDevice::ClearWorkingValues()
{
    missedCount_ = 0;
    answerSeen_ = false;
    firstMissTick_ = 0;
    noLink_ = false;
    noLinkReported_ = false;
    // With the last code back at 0, an error that still stands after the repair counts as new and
    // is reported again.
    lastError_ = 0;
    ForgetValues();
    ShowRepairState();
}

bool PanelDevice::SetRepair(bool state)
{
    if (state == isRepair() || !IsEquipIndex(plant_.tables, eqIndex_))
        return false;
    // Marked before the repaint, because ShowRepairState asks isRepair() for what to paint.
    MarkRepair(state);
    if (state)
        ClearWorkingValues();
    else
        ShowRepairState();
    return true;
}

void PanelDevice::SetName(const QString& name)
{
    DevicePanelDisplay& panel = Panel();
    // Cut to 12 characters before trimming, so a space left at the cut does not end the caption.
    panel.FrameToolTip = Trim(name.left(12));
    panel.FrameCaption = panel.FrameToolTip;
    if (view_)
        view_->SetName();
}

void PanelDevice::LockSlotControls(int slot)
{
    if (!HasSlotControls(slot))
        return;
    DevicePanelDisplay& panel = Panel();
    panel.LockedSlots.insert(slot);
    if (slot == slots_.Command)
        panel.cboCommandBackColor = VbButtonFace;
    if (view_)
        view_->LockSlotControls(slot);
}

void PanelDevice::UnlockSlotControls(int slot)
{
    if (!HasSlotControls(slot))
        return;
    const bool command = slot == slots_.Command;
    // The kind may hold the command list back; it then stays in LockedSlots and keeps its grey
    // until a later call.
    if (command && !CommandsMayUnlock())
        return;
    DevicePanelDisplay& panel = Panel();
    panel.LockedSlots.erase(slot);
    // Only the grey of the lock is replaced, so a colour set meanwhile through SetCommandBack
    // survives the unlocking.
    if (command && panel.cboCommandBackColor == VbButtonFace)
        panel.cboCommandBackColor = requests_[static_cast<size_t>(slots_.Command)].Color;
    if (view_)
        view_->UnlockSlotControls(slot);
}

}  // namespace granary
