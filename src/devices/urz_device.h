#pragma once
// The grain-stream regulator (equipment kind 130): its values read from the
// device through the plant-data server, its state and errors with their
// alarms, closing the stream on serious errors, and the texts, colours and
// locks of its mimic panel and control window as data that the widgets paint.
#include "devices/create_device.h"
#include "devices/device_commands.h"
#include "devices/device_menu_services.h"
#include "devices/device_requests.h"

#include <QString>
#include <array>
#include <deque>
#include <set>

namespace granary {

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

// What the regulator's panel and control window show.
struct RegulatorDisplay
{
    // The panel: frame "frameURZ<index>" with lab1 (set stream) and lab2
    // (current stream); positions and sizes in twips.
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

    // The control window frmURZTask, while it is open.
    bool TaskOpen = false;
    DeviceLabel tasktxt1;  // the set stream as read back, or as typed
    DeviceLabel GrainAmountLabel;  // tasklab3
    DeviceLabel CurrentModeLabel;  // lblCurrentMode
    DeviceLabel CommandStateLabel;  // lblExecuteState
    qint32 cboCommandBackColor = 0;
    // The codes cboCommand offers, in order (1 close, 2 automatic, 3 manual,
    // 4 and 5 open and close the damper by hand).
    std::vector<quint8> Commands;
    // The code selected in cboCommand; 0 = none.
    quint8 SelectedCommand = 0;
    // Slots whose controls are locked while their request is pending.
    std::set<int> LockedSlots;
    // The command state shown last (255 = none) and the mode the command
    // list was filled for.
    qint16 H21State = 255;
    qint16 H21Command = 255;
    qint16 H21Number = 255;
    qint16 iCurrentMode = 255;
};

// The widgets of the panel and the control window; the regulator changes its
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

constexpr int URZDeviceKind = 130;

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

// The text of a regulator command code (1..5) as the command list shows it,
// before its first letter is raised; empty for other codes.
QString URZCommandText(int code);

class URZDevice : public RequestCycleDevice, public StreamRegulatorControl, public DeviceTaskWindows,
                  public DeviceRepairState
{
public:
    // The request slots, in the order Create makes them.
    enum Slot {
        ReadGivenStreamSlot = 0,
        WriteGivenStreamSlot = 1,
        ResetGrainAmountSlot = 2,
        GrainAmountSlot = 3,
        StateSlot = 4,
        ResetAckSlot = 5,
        CommandSlot = 6,
        CommandStateSlot = 7,
        GivenStreamSlot = 8,
        GrainStreamSlot = 9,
    };
    static constexpr quint8 NoLinkError = 3;

    URZDevice(frmStartDevices& host, PlantContext& plant, int index);

    // Set-up from the equipment record and the device's settings section;
    // (x, y) is the panel's place on the mimic in twips.
    void Create(qint32 x, qint32 y);
    void Load();

    // ProcessDevice
    bool IsActiveMode() const override;
    void Recolor(int state) override;
    int IndexPic() const override { return indexPic_; }
    quint8 CurrentMode() const override { return currentMode_; }
    bool IsWriteLog() const override { return IsWriteLogFlag; }
    // Appends the current values as one line to LogFiles/<LogFileName>.
    void WriteLogFile() override;

    // StreamRegulatorControl: command 2 opens the stream, 1 closes it.
    void OpenStream() override;
    void CloseStream() override;

    // DeviceTaskWindows
    void SetTaskShow() override;
    // DeviceRepairState: a device going into repair forgets its link and values.
    void ClearWorkingValues() override;
    bool SetRepair(bool state) override;

    // The control window's close, and its execute button with the chosen code.
    void SetTask_Unload();
    void ExecuteCommand(quint8 code);
    // The operator's choice in cboCommand.
    void SelectCommand(quint8 code) { display_.SelectedCommand = code; }
    // The set button: a text that is no whole number 0..32767 is refused
    // with the parser's message and nothing is sent.
    bool ApplyGivenStreamText(const QString& text);
    // The reset button, after the chief password was confirmed.
    void ResetGrainAmount();

    QString name() const { return iniSection_; }
    int HumidifierIdx() const;
    qint32 GivenGrainStream() const { return givenGrainStream_; }
    // Writes a new set stream (0..65535) and reads it back.
    void SetGivenGrainStream(qint32 value);
    qint32 GrainStream() const { return grainStream_; }
    bool IsFreshGrainStream() const { return grainStreamFresh_; }
    qint32 GrainAmount() const { return grainAmount_; }
    const QString& GrainAmountText() const { return grainAmountText_; }
    const QString& StateText() const { return stateText_; }
    bool StateFresh() const { return stateFresh_; }
    bool GivenStreamFresh() const { return givenStreamFresh_; }
    bool GrainAmountFresh() const { return grainAmountFresh_; }
    bool CommandAccepted() const { return commandAccepted_; }
    quint8 AcceptedCommand() const { return acceptedCommand_; }
    quint8 AcceptedNumber() const { return acceptedNumber_; }
    int IntegrationCount() const { return integrationCount_; }
    bool IntegrateGrainStream() const { return integrateGrainStream_; }
    const QString& LogFileName() const { return logFileName_; }
    const QString& MsgPrefix() const { return msgPrefix_; }

    QString Units;
    QString WeightUnits;
    bool IsWriteLogFlag = false;

    const RegulatorDisplay& Display() const { return display_; }
    void SetView(RegulatorView* view) { view_ = view; }

    // The panel's steps the answers and the menus run.
    void UpdateFrameColor();
    void ShowRepairState();
    void SetName(const QString& name);
    void FillCommandList(int mode);
    void LockSlotControls(int slot);
    void UnlockSlotControls(int slot);

protected:
    bool Addressable() const override;
    DeviceFrameRequest BuildRequest(int i) override;
    void FailureCleanup(int i) override;
    bool ApplyAnswer(int i, const QByteArray& data) override;
    void ShowOutcome(int i, bool failed) override;
    void SetFrameColor(qint32 color) override;
    qint32 FrameColor() const override { return display_.FrameBackColor; }
    quint8 NoLinkCode() const override { return NoLinkError; }
    QString ClassName() const override { return QStringLiteral("URZDevice"); }

private:
    void SendGivenStream();
    void SendStreamCommand();
    void AcknowledgeReset();
    void ApplyState(const QByteArray& data);
    void ApplyCommandState(const QByteArray& data);
    void LabelsChanged();
    void SendNow(int slot);
    void SetBack(DeviceLabel& label, qint32 color);

    RegulatorView* view_ = nullptr;
    RegulatorDisplay display_;
    int indexPic_ = 0;
    QString iniSection_;
    QString logFileName_;
    bool integrateGrainStream_ = false;
    int integrationCount_ = 1;
    std::deque<qint32> streamValues_;
    QString stateText_;
    quint8 currentMode_ = 255;
    quint8 commandCode_ = 0;
    quint8 commandNumber_ = 0;
    bool commandAccepted_ = false;
    quint8 acceptedCommand_ = 0;
    quint8 acceptedNumber_ = 0;
    qint32 givenGrainStreamToSet_ = 0;
    qint32 givenGrainStream_ = 0;
    qint32 grainStream_ = 0;
    qint32 grainAmount_ = 0;
    QString grainAmountText_;
    bool givenStreamFresh_ = false;
    bool grainStreamFresh_ = false;
    bool grainAmountFresh_ = false;
    bool stateFresh_ = false;
    qint32 frameColor0_ = 0;

public:
    // Demonstration: no frame goes out, so the regulator answers its own
    // open or close at once with the state a device reports after it
    // (automatic or stopping); the item's inputs follow from that mode.
    void SimulateCommandAnswer();
};

}  // namespace granary
