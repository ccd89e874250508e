#pragma once
// What the regulator and the humidifier share above the request cycle: a
// mimic panel of value rows in a coloured frame, a control window with a
// command list, the device's state and error answers with their alarms, and
// the commands with their progress. Each kind keeps its own requests, values
// and the texts and colours that differ.
#include "devices/device_menu_services.h"
#include "devices/device_requests.h"
#include "util/vb_color.h"

#include <QRect>
#include <QString>
#include <set>
#include <vector>

namespace granary {

struct EquipRecord;

// One label or text box of the panel or the control window.
struct DeviceLabel
{
    QString Caption;
    qint32 BackColor = 0;
    qint32 ForeColor = 0;
    // The tooltip is made from the caption, this description and the unit
    // when the label is painted (it names the value when the caption is cut).
    QString ToolTipName;
    QString ToolTipUnit;
    // The label shows no tooltip at all (a blank humidifier row).
    bool NoToolTip = false;
};

// What the panel and the control window of every such device show; a kind
// adds its own rows and boxes.
struct DevicePanelDisplay
{
    // The panel: its frame with the value rows (lab1, lab2, ...); positions
    // and sizes in twips.
    QString FrameName;
    QString FrameCaption;
    QString FrameToolTip;
    qint32 FrameBackColor = 0;
    qint32 Left = 0;
    qint32 Top = 0;
    float Width = 0;
    float Height = 0;
    float LabelWidth = 0;
    float LabelHeight = 0;
    DeviceLabel lab1;
    DeviceLabel lab2;

    // The control window, while it is open.
    bool TaskOpen = false;
    DeviceLabel tasktxt1;
    DeviceLabel GrainAmountLabel;
    DeviceLabel CurrentModeLabel;  // lblCurrentMode
    DeviceLabel CommandStateLabel;  // lblExecuteState
    qint32 cboCommandBackColor = 0;
    // The codes cboCommand offers, in order, and the one selected (0 = none).
    std::vector<quint8> Commands;
    quint8 SelectedCommand = 0;
    // Slots whose controls are locked while their request is pending.
    std::set<int> LockedSlots;
    // The command state shown last (255 = none) and the mode the command
    // list was last filled for.
    qint16 H21State = 255;
    qint16 H21Command = 255;
    qint16 H21Number = 255;
    qint16 iCurrentMode = 255;
};

// The widgets of the panel and the control window; the device changes its
// display data first and then tells the view what to repaint. Installed by
// the window that paints the device; without one the data is all there is.
class RegulatorView
{
public:
    virtual ~RegulatorView() = default;
    virtual void UpdateFrameColor() {}
    virtual void ShowRepairState() {}
    virtual void SetName() {}
    virtual void FillCommandList() {}
    virtual void LockSlotControls(int slot) { (void)slot; }
    virtual void UnlockSlotControls(int slot) { (void)slot; }
    // A caption, colour or tooltip of a label or of tasktxt1 changed.
    virtual void LabelsChanged() {}
    // The control window opens or closes.
    virtual void TaskWindowChanged() {}
    // The control window is asked for again while it is open.
    virtual void RaiseTaskWindow() { }
    // The humidifier's setting fields were enabled or disabled.
    virtual void EnableControlsChanged() { }
};

// The command to select after a command list was refilled: the one selected
// before while it is still offered, else the first; 0 for an empty list.
inline quint8 KeptSelection(const std::vector<quint8>& commands, quint8 selected)
{
    if (commands.empty())
        return 0;
    for (quint8 c : commands)
        if (c == selected)
            return c;
    return commands.front();
}

// The request slots the shared steps work on.
struct PanelSlots
{
    int Command = 0;
    int CommandState = 0;
    int State = 0;
    int ResetAck = 0;
};

class PanelDevice : public RequestCycleDevice, public DeviceTaskWindows, public DeviceRepairState
{
public:
    // ProcessDevice
    void Recolor(int state) override;
    int IndexPic() const override { return indexPic_; }
    quint8 CurrentMode() const override { return currentMode_; }
    bool IsWriteLog() const override { return IsWriteLogFlag; }

    // DeviceRepairState: a device going into repair forgets its link (and
    // the kind its values).
    void ClearWorkingValues() override;
    bool SetRepair(bool state) override;

    // The control window's close.
    void SetTask_Unload();
    // The operator's choice in cboCommand.
    void SelectCommand(quint8 code) { Panel().SelectedCommand = code; }

    bool CommandAccepted() const { return commandAccepted_; }
    quint8 AcceptedCommand() const { return acceptedCommand_; }
    quint8 AcceptedNumber() const { return acceptedNumber_; }
    const QString& LogFileName() const { return logFileName_; }
    const QString& MsgPrefix() const { return msgPrefix_; }

    bool IsWriteLogFlag = false;

    void SetView(RegulatorView* view) { view_ = view; }
    // Puts the panel's frame at (x, y) twips: the mimic was shifted under it.
    void MovePanel(qint32 x, qint32 y);
    // The panel's frame on the mimic (twips): the widget that stands for the
    // device's element there.
    QRect PanelFrame() const;

    // The panel's steps the answers and the menus run.
    void ShowRepairState();
    void SetName(const QString& name);
    void LockSlotControls(int slot);
    void UnlockSlotControls(int slot);

protected:
    static constexpr qint32 FailColor = VbRgb(230, 192, 114);
    static constexpr qint32 LightGrey = VbRgb(224, 224, 224);
    // The system colour of a window's background (cboCommand's own colour).
    static constexpr qint32 VbWindowBackground = static_cast<qint32>(0x80000005u);
    static inline const QString Requesting = QStringLiteral("Запрос..");

    PanelDevice(frmStartDevices& host, PlantContext& plant, int index, PanelSlots slots, quint8 initialMode);

    virtual DevicePanelDisplay& Panel() = 0;
    virtual const DevicePanelDisplay& Panel() const = 0;

    // What the kinds answer differently.
    virtual QString StateName(quint8 state) const = 0;
    // The text of a device error (1..255); empty for codes the kind does not know.
    virtual QString ErrorText(quint8 code) const = 0;
    virtual bool SeriousError(quint8 code) const = 0;
    // Whether a new error closes the device by its settings.
    virtual bool StopsOnError(quint8 code) const = 0;
    // The text of a command code in the command list; empty for codes the
    // kind does not know.
    virtual QString CommandText(int code) const = 0;
    // "Выполнен", "Выполнено" or "Выполнена", agreeing with the command's text.
    virtual QString DoneWord(quint8 command) const = 0;
    // The frame colour of a device without an alarm, by its mode.
    virtual qint32 ModeFrameColor() const = 0;
    // A state answer was taken; `changed` tells whether the mode changed.
    virtual void StateTaken(quint8 state, bool changed, bool visible) = 0;
    // The command progress was shown (`changed`: it differed from the last).
    virtual void CommandStateShown(quint8 state, bool changed) = 0;
    // The panel's rows in repair, or back to normal.
    virtual void PaintRepairRows(bool repair) = 0;
    // The requests the control window binds; closing it lets them go.
    virtual std::vector<int> TaskSlots() const = 0;
    // Whether the slot has controls in the window that its request locks.
    virtual bool HasSlotControls(int slot) const { (void)slot; return true; }
    // Whether the command list may be unlocked now.
    virtual bool CommandsMayUnlock() const { return true; }
    // The values a device in repair forgets.
    virtual void ForgetValues() {}
    // The answers of the kind's own slots.
    virtual bool ApplyValueAnswer(int i, const QByteArray& data) = 0;
    // The mode a device of this kind reports after command `code` (2 opens
    // or starts, 1 closes or stops); demonstration answers with it.
    virtual quint8 ModeAfterCommand(quint8 code) const = 0;

    // RequestCycleDevice
    bool ApplyAnswer(int i, const QByteArray& data) final;
    void SetFrameColor(qint32 color) final;
    qint32 FrameColor() const final { return Panel().FrameBackColor; }

    // Set-up: the item names the settings section and the prefix of the
    // messages; a section name the file cannot hold is warned about once.
    void NameAfterItem(const EquipRecord& eq, const QString& kind);
    bool HasOwnSection() const;
    bool CheckOwnSection() const;
    // The link timeout and the value log from the common settings as the
    // device's section overrides them.
    void ReadLogSettings();
    // The request records Create adds: a plain one, and one working in the
    // background ("notvisual<n>").
    DeviceRequest PlainRequest() const;
    DeviceRequest BackgroundRequest(bool cyclic);
    // Places the panel's frame at (x, y) with the label size of the settings.
    void PlacePanel(const QString& frameName, qint32 x, qint32 y);
    // Adds a value row of the panel, polled in every pass; its request is
    // named `prefix` "label<n>".
    int AddPanelRow(DeviceLabel& label, const QString& prefix, const QString& caption);

    // Sends request `slot` now when it is due.
    void SendNow(int slot);
    // Makes a one-off request due again with its tries counted afresh.
    DeviceRequest& Rearm(int slot);
    // A command from the program (2 opens or starts, 1 closes or stops).
    void ProgramCommand(quint8 code);
    // A command from the window's execute button, logged with `logText`.
    void OperatorCommand(quint8 code, const QString& logText);
    void SendCommand();
    // Demonstration: no frame goes out, so the device answers its own open
    // or start, close or stop at once with the state a device reports after
    // it; the item's inputs follow from that mode.
    void SimulateCommandAnswer();
    // The command request's next number, with the code it goes out with.
    DeviceRequest& NumberCommand();
    void AcknowledgeReset();
    // A counter reset from the window (after the chief password) and the
    // counter asked again.
    void ResetCounter(int slot, int amountSlot, const QString& what);

    // The control window: the checks and the state of a window that opens
    // (false: it does not open), a label asked for every pass while it is
    // open, the command list's colour, and the last steps of the opening.
    bool OpenTaskWindow();
    void BindTaskLabel(DeviceLabel& label, int slot);
    void ColorCommandList();
    void FinishTaskShow();
    void ShowCommands(std::vector<quint8> commands);

    void LabelsChanged();
    void SetBack(DeviceLabel& label, qint32 color);
    void SetCommandBack(qint32 color);
    // A label still asking shows `caption` once its request failed.
    void ReplaceRequesting(DeviceLabel& label, bool shown, const QString& caption);
    void RefreshFrameColor(bool answered);

    RegulatorView* view_ = nullptr;
    const PanelSlots slots_;
    int indexPic_ = 0;
    QString iniSection_;
    QString logFileName_;
    quint8 currentMode_;
    quint8 commandCode_ = 0;
    quint8 commandNumber_ = 0;
    bool commandAccepted_ = false;
    quint8 acceptedCommand_ = 0;
    quint8 acceptedNumber_ = 0;
    qint32 frameColor0_ = 0;

private:
    void ApplyState(const QByteArray& data);
    void ApplyCommandState(const QByteArray& data);
    // Takes the device's error code; true when it changed and was reported.
    bool TakeError(quint8 code);
    QString ErrorMessage(quint8 code) const;

    int backgroundRequests_ = 0;
    int panelRows_ = 0;
};

}  // namespace granary
