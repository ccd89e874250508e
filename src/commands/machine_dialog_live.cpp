// The machine dialog's live state: the inputs of the rows in use and the
// countdown every status tick, the demonstration's channel test, and the bit
// number a register row addresses.
#include "commands/machine_dialog.h"

#include "commands/demo_inputs.h"
#include "link/checksums.h"
#include "model/equip_index.h"
#include "model/equip_state.h"
#include "model/tables.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

constexpr int Rows = 4;

}  // namespace

void MachineDialogLogic::timStat_Timer()
{
    if (!IsEquipIndex(plant_.tables, equip_) || size_t(equip_) >= plant_.tables.EquipState.size())
        return;
    const EquipStateRecord& st = plant_.tables.EquipState[size_t(equip_)];
    for (int i = 0; i < Rows; ++i) {
        MachineRow& row = view_.rows[size_t(i)];
        if (!row.Check2.Checked)
            continue;
        const bool on = st.InBits[size_t(i)] == 1;
        row.labStat.Text = on ? QStringLiteral("ВКЛ") : QStringLiteral("ВЫКЛ");
        row.labStat.BackColor = on ? MachineInputOn : MachineInputOff;
    }
    if (st.Countdown > 0) {
        countdownShown_ = true;
        view_.labTime.Text = QStringLiteral("t= ") + QString::number(st.Countdown);
    } else if (countdownShown_) {
        countdownShown_ = false;
        view_.labTime.Text = QStringLiteral("t=0");
    }
}

void MachineDialogLogic::comSt_Click()
{
    if (!IsEquipIndex(plant_.tables, equip_) || size_t(equip_) >= plant_.tables.EquipState.size())
        return;
    const EquipRecord& eq = Eq();
    const ChanRecord& feedback = eq.Chan[1];
    // Each part of the address goes out as a byte; a part that does not fit
    // one names no channel.
    for (int part : { int(feedback.Controller), int(feedback.Card), int(feedback.Channel) })
        if (part < 0 || part > 255)
            return;
    const int value = plant_.tables.EquipState[size_t(equip_)].InBits[1] ^ 1;
    SetOutputBit(plant_, feedback.Controller, feedback.Card, feedback.Channel, value, eq.Subnet);
}

void MachineDialogLogic::ShowBitNumber(int row)
{
    const MachineRow& r = view_.rows[size_t(row)];
    bool registerOk = false;
    bool maskOk = false;
    const uint reg = r.Text2.Text.trimmed().toUInt(&registerOk, 16);
    const uint mask = r.Text3.Text.trimmed().toUInt(&maskOk, 16);
    // Text that is no 16-bit hexadecimal number leaves the tooltip as it was.
    if (!registerOk || !maskOk || reg > 0xFFFF || mask > 0xFFFF)
        return;
    const int bit = int(qint16(quint16(reg))) * 16 + BitIndex(qint16(quint16(mask)));
    (row == 0 ? view_.labUpr : view_.labContr).ToolTip = QString::number(bit);
}

}  // namespace granary
