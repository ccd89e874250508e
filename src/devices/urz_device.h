#pragma once
// The grain-stream regulator (equipment kind 130): its values read from the
// device through the plant-data server, its state and errors with their
// alarms, closing the stream on serious errors, and the texts, colours and
// locks of its mimic panel and control window as data that the widgets paint.
#include "devices/create_device.h"
#include "devices/device_commands.h"
#include "devices/panel_device.h"

#include <QString>
#include <deque>

namespace granary {

// What the regulator's panel and control window show: the frame
// "frameURZ<index>" with lab1 (set stream) and lab2 (current stream); in the
// control window frmURZTask tasktxt1 is the set stream as read back, or as
// typed, and GrainAmountLabel is tasklab3. cboCommand offers the codes 1
// close, 2 automatic, 3 manual, 4 and 5 open and close the damper by hand.
struct RegulatorDisplay : DevicePanelDisplay
{
};

constexpr int URZDeviceKind = 130;

// The text of a regulator command code (1..5) as the command list shows it,
// before its first letter is raised; empty for other codes.
QString URZCommandText(int code);

class URZDevice : public PanelDevice, public StreamRegulatorControl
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
    // Appends the current values as one line to LogFiles/<LogFileName>.
    void WriteLogFile() override;

    // StreamRegulatorControl: command 2 opens the stream, 1 closes it.
    void OpenStream() override;
    void CloseStream() override;

    // DeviceTaskWindows
    void SetTaskShow() override;

    // The control window's execute button with the chosen code.
    void ExecuteCommand(quint8 code);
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
    int IntegrationCount() const { return integrationCount_; }
    bool IntegrateGrainStream() const { return integrateGrainStream_; }

    QString Units;
    QString WeightUnits;

    const RegulatorDisplay& Display() const { return display_; }

    // The panel's steps the answers and the menus run.
    void UpdateFrameColor();
    void FillCommandList(int mode);

protected:
    bool Addressable() const override;
    DeviceFrameRequest BuildRequest(int i) override;
    void FailureCleanup(int i) override;
    bool ApplyValueAnswer(int i, const QByteArray& data) override;
    quint8 ModeAfterCommand(quint8 code) const override;
    void ShowOutcome(int i, bool failed) override;
    quint8 NoLinkCode() const override { return NoLinkError; }
    QString ClassName() const override { return QStringLiteral("URZDevice"); }

    DevicePanelDisplay& Panel() override { return display_; }
    const DevicePanelDisplay& Panel() const override { return display_; }
    QString StateName(quint8 state) const override;
    QString ErrorText(quint8 code) const override;
    bool SeriousError(quint8 code) const override;
    bool StopsOnError(quint8 code) const override;
    QString CommandText(int code) const override { return URZCommandText(code); }
    QString DoneWord(quint8 command) const override;
    qint32 ModeFrameColor() const override;
    void StateTaken(quint8 state, bool changed, bool visible) override;
    void CommandStateShown(quint8 state, bool changed) override;
    void PaintRepairRows(bool repair) override;
    std::vector<int> TaskSlots() const override;
    bool HasSlotControls(int slot) const override;
    bool CommandsMayUnlock() const override;
    void ForgetValues() override;

private:
    void SendGivenStream();

    RegulatorDisplay display_;
    bool integrateGrainStream_ = false;
    int integrationCount_ = 1;
    std::deque<qint32> streamValues_;
    QString stateText_;
    qint32 givenGrainStreamToSet_ = 0;
    qint32 givenGrainStream_ = 0;
    qint32 grainStream_ = 0;
    qint32 grainAmount_ = 0;
    QString grainAmountText_;
    bool givenStreamFresh_ = false;
    bool grainStreamFresh_ = false;
    bool grainAmountFresh_ = false;
    bool stateFresh_ = false;
};

}  // namespace granary
