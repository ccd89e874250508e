/*
 * Carries out presses of the main window's command buttons: some only change settings or element
 * state, others build a controller frame or queue a request for another link. The handlers that
 * take an element check its index first and do nothing for a bad one. cmdOnPulse_Click picks its
 * path by PictureType, then for inverters by Flags, and writes what the window has to show back
 * into the PulsePanel it was given. comOn_Click and comOff_Click send nothing; they leave a
 * request in the element's state through RequestList. Values that do not fit their link are mostly
 * reported through LogRefused.
 */
#include "commands/command_buttons.h"

#include "fieldbus/frequency_requests.h"

#include "commands/command_frames.h"
#include "commands/command_layer.h"
#include "commands/equip_access.h"
#include "fieldbus/dcon_master.h"
#include "fieldbus/field_bus_images.h"
#include "fieldbus/inverter_telegram.h"
#include "fieldbus/modbus_rtu_requests.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/plan_file.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/group_switch_view.h"
#include "plant/plant_context.h"
#include "plant/pulse_view.h"
#include "plant/text_field_view.h"
#include "sites/site_hooks.h"
#include "util/clock.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <QDateTime>

namespace granary {

using commands_detail::LogRefused;
using commands_detail::Valid;

namespace {

constexpr quint8 InverterKind = 41;
constexpr quint8 PidRegulator = 42;
constexpr quint8 ConverterRegulator = 43;
constexpr quint8 ModbusAscCounter = 3;  // SubKind of a text field read over Modbus ASCII
constexpr int PulseCommand = 136;
constexpr int InverterFrequency = 3;
constexpr int InverterMinHz = 5;  // the inverter telegram's reference runs from 5 Hz (0) to 50 Hz (0x4000)
constexpr int InverterMaxHz = 50;
constexpr int PulseUnit = 600;  // spinner step in pulse counts
// Whole steps only: 54 * 600 = 32400 still fits, 55 * 600 = 33000 would not.
constexpr int MaxPulseSpinner = 32767 / PulseUnit;  // 54: the count travels as a signed 16-bit word
constexpr int ValueSteps = 20;  // entries of the regulator's value history

// An inverter driven by the analog output module: the typed value goes to
// the module, or in automatic mode only becomes the regulator's set value.
void AnalogOutputSetpoint(PlantContext& plant, int index, PulsePanel& panel)
{
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(index)];
    // Text that does not parse counts as 0.0 and is then handled like a typed zero.
    const float y = static_cast<float>(ParseNumber(panel.TxtPer).value_or(0.0));
    // In automatic mode nothing goes to the module, and TxtFreq keeps its old text because no
    // value was given out.
    if (eq.AutoMode == 1) {
        InverterState(st).AutoSetpoint() = y;
    } else {
        const int module = eq.Chan[0].Controller;
        // Card is counted from 1 in the plan and the module's channels from 0, so card 1 is
        // channel 0.
        const int channel = eq.Chan[0].Card - 1;
        // The range check comes before the link is touched, so a refused value never reaches
        // SendData.
        if (!AnalogOutputCommand(module, channel, y)) {
            // The box keeps the value last given: this one was not.
            LogRefused("cmdOnPulse", index,
                QStringLiteral("%1 is no value 0..99.999 of analog output module %2 channel %3").arg(y).arg(module).arg(channel));
        } else {
            if (plant.commands.IcpCon == nullptr || !plant.commands.IcpCon->SendData(module, channel, y))
                LogRefused("cmdOnPulse", index, QStringLiteral("the analog output module's link is not running"));
            // Seven significant digits: the value is a single-precision number.
            panel.TxtFreq = FormatNumber(QString::number(y, 'g', 7).toDouble());
        }
    }
    // Set on every path, also after a refusal.
    panel.TxtPerWhite = true;
}

// Takes the spinner's value as the regulator's new setpoint. No frame is sent from here: the value
// is left in the element's state, and the panel flags tell the window what to recolour.
void RegulatorSetpoint(PlantContext& plant, int index, PulsePanel& panel)
{
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(index)];
    const double target = panel.Spinner;
    if (!plant.settings.WorkMode) {
        // The demonstration regulator travels from the old setpoint to the new
        // one in twenty steps; the scan shows them one by one.
        const double old = RegulatorState(st).Setpoint();
        // The profile holds hundredths. From 20 to 30 the step is 10 / 20 * 100 = 50, so the
        // entries run 2000, 2050 and so on up to 2950; the target itself is not among them. The
        // old setpoint has to be read before it is overwritten below.
        const float step = static_cast<float>((target - old) / ValueSteps * 100.0);
        for (int k = 0; k < ValueSteps; ++k) {
            const double value = RoundHalfEven(k * double(step) + old * 100.0);
            // Clamped before the cast, because an entry is a signed 16-bit number and ends at
            // 327.67 in hundredths.
            RegulatorState(st).ProfileValue(k) = static_cast<qint16>(qBound(-32768.0, value, 32767.0));
        }
    }
    // Kind 42 takes the setpoint only from a left press; kind 43 takes it from any button.
    if (eq.PictureType == PidRegulator && panel.FlapButton != 1)
        return;
    RegulatorState(st).Setpoint() = target;
    st.ManualSet = VbTrue;
    panel.TxtPerWhite = true;
    panel.TxtFreq = panel.TxtPer;
    panel.TxtFreqGreen = true;
    // Only kind 43 has its element coloured, and only when the mimic holds a display record for
    // it.
    if (eq.PictureType == ConverterRegulator)
        if (ElementDisplayRecord* frame = plant.mimic.Element(index))
            frame->BackColor = VbRgb(208, 255, 208);
}

// "Частотник" as the first word of the name (blanks trimmed, split at every blank).
bool NamedInverter(const EquipRecord& eq)
{
    // The whole first word must match, case included: "Частотник 3" does, "Частотники 3" does not.
    // An empty name gives an empty word and is no match.
    return eq.Name.trimmed().split(QLatin1Char(' ')).value(0) == QStringLiteral("Частотник");
}

// Builds the pulse command from the spinner, the configured on-time and the element's present
// state, and sends it once. A spinner out of range is answered with a dialog; an address that does
// not fit a byte is logged by the frame itself.
void PulseCommandFrame(PlantContext& plant, int index, const PulsePanel& panel)
{
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    const EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(index)];
    // Checked before the multiplication, so the count below lies in 0..32400.
    if (panel.Spinner < 0 || panel.Spinner > MaxPulseSpinner) {
        plant.dialogs.Notify(QStringLiteral("Ввод значений более %1 не допускается!").arg(MaxPulseSpinner),
            DialogIcon::None, QStringLiteral("Проверка корректности ввода"));
        return;
    }
    const int p = panel.Spinner * PulseUnit;
    // Masked to 16 bits when it is added below, so this value, unlike the address bytes, can never
    // make the frame refuse.
    const int q = PulseView(eq).OnTime100ms();
    // The state byte follows from the last known RunState: 0 or 255 gives 1, 1 gives 255, and any
    // other state gives 0.
    const int m = (st.RunState == 0 || st.RunState == 255) ? 1 : (st.RunState == 1 ? 255 : 0);
    commands_detail::CommandFrame frame("cmdOnPulse", index);
    // The length 7 counts the bytes after the command byte: card, channel, state and two words of
    // two bytes each. Adding a field means changing it too. Words go low byte first, so a spinner
    // of 2 (1200 pulses, 0x04B0) travels as B0 04.
    frame.Byte(eq.Chan[0].Controller, "Chan.Controller", 0)
        .Byte(7, "length")
        .Byte(0, "source")
        .Byte(2, "type")
        .Byte(PulseCommand, "command")
        .Byte(eq.Chan[0].Card, "Chan.Card", 0)
        .Byte(eq.Chan[0].Channel, "Chan.Channel", 0)
        .Byte(m, "state")
        .Word(p, "pulses")
        .Word(q & 0xFFFF, "Param602");
    frame.Send(plant, 1);
}

// Leaves a start or stop request in the control element's state when at least one linked device is
// not yet in the wanted state. With devices in states 1 and 0 both directions are accepted; with
// all of them in 1 or 3 only switching off is. A list without valid devices requests nothing.
bool RequestList(PlantContext& plant, int index, bool on)
{
    if (!Valid(plant, index))
        return false;
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    bool needed = false;
    for (qint16 device : eq.GroupLinks) {
        // Unused links hold 0 or less; they and links outside the table are passed over.
        if (device <= 0 || !Valid(plant, device))
            continue;
        const qint16 state = plant.tables.EquipState[static_cast<size_t>(device)].RunState;
        const bool running = state == 1 || state == 3;
        const bool stopped = state == 0 || state == 2;
        // A state outside 0..3 is neither running nor stopped, so such a device makes a request
        // needed in both directions.
        needed = needed || (on ? !running : !stopped);
    }
    if (!needed)
        return false;
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(index)];
    st.ManualSet = VbTrue;
    if (on) {
        // The opposite request is cleared first, so that start and stop are never both set.
        GroupSwitchState(st).StopRequest() = 0;
        GroupSwitchState(st).StartRequest() = VbTrue;
        GroupSwitchState(st).Step() = -2;  // the run begins with the warning bell
    } else {
        GroupSwitchState(st).StartRequest() = 0;
        GroupSwitchState(st).StopRequest() = VbTrue;
        GroupSwitchState(st).Step() = 0;
    }
    return true;
}

}  // namespace

void cmdReadSens_Click(PlantContext& plant)
{
    plant.SendFrame({ 1, 7, 0, 4, 13, 0, 0 });
}

void cmdMin_Click(PlantContext& plant)
{
    plant.settings.TripperControl = false;
    plant.settings.UnloadPointCheck = false;
}

void chkOldLine_Click(PlantContext& plant, bool checked)
{
    plant.commands.OldLineRunning = checked;
}

// Reads the clock at the time of the call, not a stored stamp, so it has to be called when the
// reset happens.
QString CounterResetToolTip(const PlantContext& plant)
{
    return QStringLiteral("Сброшено  ") + plant.clock.Now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

int cmdControl_Click(PlantContext& plant, int index)
{
    if (!Valid(plant, index))
        return 0;
    // The site's buttons command its DCON output modules, not a counter.
    if (plant.settings.Site.Id() == SiteId::Kastelmor1) {
        plant.sites.ob_Kastelm.SiteControlCommand(plant, index);
        return 0;
    }
    // `index` is the control element that was pressed; `t` is the text field whose counter is
    // reset, and the one that is changed, saved and returned.
    const int t = plant.tables.Equip[static_cast<size_t>(index)].LinkedEquip;
    if (!Valid(plant, t))
        return 0;
    EquipRecord& field = plant.tables.Equip[static_cast<size_t>(t)];
    if (field.Mode != ElementMode::Text || field.SubKind != ModbusAscCounter)
        return 0;
    const int d = field.Chan[0].Controller;
    const int v = field.Chan[0].Channel;
    // Both numbers are counted from 1, while the value table is read from 0; this check keeps the
    // lookup below inside the table.
    if (d < 1 || d > ModbusAscDevices || v < 1 || v > ModbusAscChannels) {
        LogRefused("cmdControl", index,
            QStringLiteral("counter field %1 names device %2 value %3 outside 1..%4, 1..%5")
                .arg(t)
                .arg(d)
                .arg(v)
                .arg(ModbusAscDevices)
                .arg(ModbusAscChannels));
        return 0;
    }
    const double x = plant.busImages.ModbusAscValues(d - 1, v - 1);
    // The base value is kept as text in the field's PictureFile, with a decimal comma and exactly
    // 64 characters long: 1234.5 becomes "1234,5" and 58 blanks.
    field.PictureFile = QString::number(x).replace(QLatin1Char('.'), QLatin1Char(',')).leftJustified(64, QLatin1Char(' '), true);
    TextFieldState(plant.tables.EquipState[static_cast<size_t>(t)]).ShownValue() = x;
    // A field without a display record is still reset; only its caption and tool tip are left out.
    if (ElementDisplayRecord* label = plant.mimic.Element(t)) {
        label->Caption = QStringLiteral("0");
        label->ToolTip = CounterResetToolTip(plant);
    }
    const QDateTime now = plant.clock.Now();
    auto& stamp = TextFieldView(field).ResetStamp();
    stamp[0] = qint16(now.date().day());
    stamp[1] = qint16(now.date().month());
    stamp[2] = qint16(now.date().year());
    stamp[3] = qint16(now.time().hour());
    stamp[4] = qint16(now.time().minute());
    stamp[5] = qint16(now.time().second());
    // Saved last, when the record already holds the new base and the stamp. Without a project base
    // the reset lives only in memory.
    if (!plant.settings.ProjectBase.isEmpty())
        SaveEquipRecord(plant.tables.Equip,
            FindFileCaseInsensitive(plant.settings.ProjectBase + QStringLiteral(".pln11")), t);
    return t;
}

void cmdOnPulse_Click(PlantContext& plant, int index, PulsePanel& panel)
{
    if (!Valid(plant, index))
        return;
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    if (eq.PictureType == PidRegulator || eq.PictureType == ConverterRegulator) {
        RegulatorSetpoint(plant, index, panel);
        return;
    }
    if (eq.PictureType == InverterKind && NamedInverter(eq)) {
        // An inverter named "Частотник <n>" is driven over OPC when OPC is on:
        // its button then does nothing at all.
        if (plant.tables.Controllers.OPC_Enable)
            return;
        // This part does not return: after the Modbus TCP set-point the same inverter still goes
        // through the Flags cases below.
        if (!panel.TxtFreq.isEmpty()) {
            bool numberOk = false;
            // The number is the second word, split at single blanks: "Частотник 3" gives 3, but
            // two blanks between the words give an empty word and a refusal.
            const int inverter = eq.Name.trimmed().split(QLatin1Char(' ')).value(1).toInt(&numberOk);
            bool valueOk = false;
            // The typed text is sent here, not the spinner, and it must be a whole number.
            const int value = panel.TxtPer.trimmed().toInt(&valueOk);
            if (!numberOk || !valueOk || value < -32768 || value > 32767)
                LogRefused("cmdOnPulse", index, QStringLiteral("no inverter number in the name or no 16-bit setpoint"));
            else
                SendFrequencySetpoint(plant.programFolder, plant.tables.Controllers, plant.commands.ModbusTcp, inverter, value);
        }
    }
    if (eq.PictureType == InverterKind) {
        // An inverter on the Modbus RTU link takes the spinner's frequency as
        // its set-point register; the master sends it on its next tick.
        if (eq.Flags == 2) {
            if (!FormFreq(plant.commands.ModbusRtu, eq.Chan[0].Controller, panel.Spinner))
                LogRefused("cmdOnPulse", index, QStringLiteral("frequency %1 is not a set-point of the Modbus RTU link").arg(panel.Spinner));
            return;
        }
        // An inverter on the inverter telegram link gets a speed reference
        // over 5..50 Hz; its master sends it on its next tick.
        if (eq.Flags == 4) {
            if (!FormFreq(plant.commands.Danfuss, eq.Chan[0].Controller, panel.Spinner, InverterMinHz, InverterMaxHz))
                LogRefused("cmdOnPulse", index,
                    QStringLiteral("address %1 or frequency %2 does not fit the inverter telegram")
                        .arg(eq.Chan[0].Controller)
                        .arg(panel.Spinner));
            return;
        }
        if (eq.Flags == 5) {
            AnalogOutputSetpoint(plant, index, panel);
            return;
        }
        // Inverters with other Flags get a controller frame, and only from a left press; the three
        // links above take any button.
        if (panel.FlapButton != 1)
            return;
        panel.TxtPerWhite = true;
        commands_detail::CommandFrame frame("cmdOnPulse", index);
        // Length 3 covers card, frequency and the spare byte. A spinner outside 0..255 refuses the
        // frame.
        frame.Byte(eq.Chan[0].Controller, "Chan.Controller", 0)
            .Byte(3, "length")
            .Byte(0, "source")
            .Byte(11, "type")
            .Byte(InverterFrequency, "command")
            .Byte(eq.Chan[0].Card, "Chan.Card", 0)
            .Byte(panel.Spinner, "frequency")
            .Byte(0, "spare");
        frame.Send(plant, 2);
        return;
    }
    if (panel.FlapButton == 1)
        PulseCommandFrame(plant, index, panel);
}

bool comOn_Click(PlantContext& plant, int index)
{
    return RequestList(plant, index, true);
}

bool comOff_Click(PlantContext& plant, int index)
{
    return RequestList(plant, index, false);
}

}  // namespace granary
