#pragma once
// What the gate pop-up panel does (frmGateForm, opened by a double-click on a
// gate): close, stop and open the gate, put it into repair and take it out,
// and choose the windows its last three buttons open. Commands go to the plant
// in work mode and to the simulated inputs in demonstration mode; the operator's
// commands are written to the daily log and the equipment-event archive.
//
// The panel belongs to the gate it was opened for, not to whatever the operator
// picked on the mimic since; a new double-click binds it again.
#include "commands/gate_op_windows.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace granary {

struct EquipRecord;
struct PlantContext;

// The property dialog of a gate, by its kind and data source.
enum class GatePropertyDialog {
    GateMarker,  // frmProperty_GateMarker: marker gates (kind 70)
    VentGateModb,  // prop_VentGateModb: gates on Modbus RTU coils (data source 3)
    VentGate,  // prop_VentGate: every other gate
};
GatePropertyDialog GatePropertyDialogFor(const EquipRecord& gate);

// Archive words of the panel's commands.
namespace GateFormEvents {
inline constexpr int Command = 4096;  // event of an open or close command
inline constexpr int CloseValue = 1;
inline constexpr int OpenValue = 2;
inline constexpr int RepairOnValue = 4;  // event 0
inline constexpr int RepairOffValue = 8;  // event 0
}  // namespace GateFormEvents

struct GateFormView
{
    QString Caption;  // the gate's 32-character name
    int LeftTwips = 0;  // the gate's place on the mimic, taken as the panel's place on screen
    int TopTwips = 0;
    qint32 OpenColor;  // lvGateButtonOpen: green while the gate is taken as open
    qint32 RepairColor;  // lvGateButtonRepeir: highlight while in repair
    GateFormView();
};

class GateFormLogic
{
public:
    explicit GateFormLogic(PlantContext& plant);

    // The panel's load step (the first double-click, and the first after the
    // panel was closed): binds the panel to gate `index`, takes its name and
    // place, and colours the open and repair buttons from its state.
    void Load(int index);
    // A double-click while the panel is loaded (shown or hidden): binds it to
    // gate `index` and takes its name and place; the button colours stay those
    // of the last load step.
    void Rebind(int index);
    int Index() const { return index_; }
    const GateFormView& View() const { return view_; }

    // "Закрыть", "Открыть": true when the command went out. A close always
    // takes the open button's green away; an open turns it green only when it
    // went out.
    bool lvGateButtonClose_Click();
    bool lvGateButtonOpen_Click();
    // "Стоп": work mode only.
    void lvGateButtonStop_Click();
    // "Ремонт": into repair or out of it.
    void lvGateButtonRepeir_Click();
    // "Закр/Отк.": the panel hides; the gate operation window ProtocolGate
    // selects opens for this gate (none for other values).
    std::optional<GateOpKind> lvButtonCloseOpen_Click(int protocolGate) const;
    // "История": true when the status history of this gate is to be shown
    // (the panel then hides).
    bool lvGateButtonHistory_Click() const;
    // "Свойства": the property dialog to show; the panel stays.
    std::optional<GatePropertyDialog> lvGateButtonProperty_Click() const;

private:
    bool Bound() const;
    bool CloseSelectedGate();
    bool OpenSelectedGate();
    void PutGateInRepair();
    void TakeGateOutOfRepair();
    void LogCommand(const char* command);
    void SaveRepairMark();

    PlantContext& plant_;
    int index_ = 0;
    GateFormView view_;
};

}  // namespace granary
