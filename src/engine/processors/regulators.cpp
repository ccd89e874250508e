/*
 * Steps the switched-on regulators, each on its own countdown, and keeps the list of inverters.
 * ProcessRegulator picks one of two control loops by picture type. Both reload Countdown before
 * their checks, so a bad address or unusable setpoint costs a whole period instead of being
 * retried next scan. They then read the measured value from the image tables and send each command
 * word frame twice; the corrector also raises the deviation alarm.
 */
#include "engine/processors/regulators.h"

#include "alarms/alarm_bells.h"
#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "engine/processors/value_displays.h"
#include "engine/processors/value_text.h"
#include "mimic/element_display.h"
#include "model/controller_record.h"
#include "model/equip_kinds.h"
#include "model/images.h"
#include "model/settings.h"
#include "model/tables.h"
#include "alarms/failure_messages.h"
#include "plant/pulse_view.h"
#include "util/vb.h"
#include "engine/processors/value_sources.h"

#include <cmath>

namespace granary {

namespace {

// The measured value may stray this far from the setpoint (both in the
// setpoint's units) before the alarm.
constexpr float DeviationBand = 10.1f;
// Outside 0.97..1.01 of the setpoint the output word is pushed three times
// the error further; it is never below 10.
constexpr float RatioHigh = 1.01f;
constexpr float RatioLow = 0.97f;
constexpr float OutputMin = 10;
// The inverter reports its frequency word 1.1 above what it was given.
constexpr float InverterReadBackOffset = 1.1f;

// Frames carry words as two bytes, low first: 500 is 0x01F4, sent as 244 and 1.
int Low(int word)
{
    return word & 0xFF;
}
int High(int word)
{
    return (word >> 8) & 0xFF;
}

// Checks the output channel, row 0, and the measuring channel, row 1. It must pass before the
// image lookups, which subtract 1 from the address parts.
bool AddressesValid(const PlantContext& plant, const EquipRecord& eq)
{
    for (int row = 0; row < 2; ++row) {
        const ChanRecord& c = eq.Chan[size_t(row)];
        if (CheckIoAddress(plant, c.Controller, c.Card, c.Channel, IoAddressKind::ControllerIo) < 0)
            return false;
    }
    return true;
}

void SetpointCorrector(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    const EquipRecord& eq = t.Equip[size_t(index)];
    EquipStateRecord& st = t.EquipState[size_t(index)];

    CountDown(st.Countdown, plant.cycle.CycleTimeMs);
    if (st.Countdown >= 1)
        return;
    st.Countdown = CorrectorPeriodMs;
    if (!AddressesValid(plant, eq))
        return;

    // Works in tenths: a setpoint of 50 becomes 500, the scale on which the input is compared.
    const float s = float(RegulatorState(st).Setpoint() * 10);
    // Without a setpoint there is no ratio to correct by: nothing this period.
    if (s == 0 || !std::isfinite(s))
        return;
    // The word sent drops the fraction that s keeps: a setpoint of 50.07 goes out as 500.
    const auto setpointWord = CInt(std::floor(RegulatorState(st).Setpoint() * 10));
    if (!setpointWord)
        return;
    const ChanRecord& in = eq.Chan[1];
    float a = plant.tables.Images.AnalogInputs.At(in.Controller - 1, in.Card - 1, in.Channel - 1);
    // These values are in the setpoint's own units, so they are multiplied by 10 to match s.
    if (plant.settings.Site.RegulatorsReadAnalogValues())
        a = float(plant.tables.Images.AnalogValues.At(in.Controller - 1, in.Card - 1, in.Channel - 1) * 10);

    float out = a;
    // With s at 500, an input of 520 gives 1.04 and an output of 520 + 3 * 20 = 580; an input of
    // 503 gives 1.006 and passes through unchanged.
    const float ratio = a / s;
    if (ratio > RatioHigh || ratio < RatioLow)
        out = a + 3 * (a - s);
    if (out < OutputMin)
        out = OutputMin;
    // Without a converted word nothing is sent, and the alarm check is skipped for this period
    // too.
    const auto outputWord = CInt(out);
    if (!outputWord)
        return;

    const ChanRecord& o = eq.Chan[0];
    plant.SendFrame({ o.Controller, 2, 0, 12, 0, o.Card, o.Channel });
    for (int k = 0; k < 2; ++k)
        plant.SendFrame({ o.Controller, 6, 0, 12, 16, o.Card, o.Channel, Low(*setpointWord), High(*setpointWord),
            Low(*outputWord), High(*outputWord) });

    // Back to the setpoint's units for the band: with a setpoint of 50 the alarm lies above 60.1
    // or below 39.9.
    const float measured = a / 10;
    const QString name = FieldText(eq.Name);
    QString text;
    if (measured > float(RegulatorState(st).Setpoint() + DeviationBand))
        text = QStringLiteral("АВАРИЙНОЕ ПРЕВЫШЕНИЕ ЗНАЧЕНИЯ! (") + name + QLatin1Char(')');
    else if (measured < float(RegulatorState(st).Setpoint() - DeviationBand))
        text = QStringLiteral("АВАРИЙНО НИЗКОЕ ЗНАЧЕНИЕ! (") + name + QLatin1Char(')');
    // Only a return into the band clears the mark and allows a new alarm.
    if (text.isEmpty()) {
        RegulatorState(st).DeviationAlarm() = VbFalse;
        return;
    }
    // One message and bell per excursion; a jump from too high straight to too low between two
    // checks stays silent.
    if (RegulatorState(st).DeviationAlarm() != 0)
        return;
    RegulatorState(st).DeviationAlarm() = VbTrue;
    st.BellArmed = VbTrue;
    StartAlarmBell(plant, DeviationAlarmBellMs, index);
    ShowFailureMsg(plant, text);
    AddJournalMsg(plant, text);
}

void InverterStepRegulator(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    const EquipRecord& eq = t.Equip[size_t(index)];
    EquipStateRecord& st = t.EquipState[size_t(index)];

    // The period is counted in 32 bits: a setting above 32 s stays what it says.
    const qint32 periodMs = qint32(eq.PrevLinks[3]) * 1000;
    CountDown(st.Countdown, plant.cycle.CycleTimeMs);
    if (st.Countdown > 0)
        return;
    st.Countdown = periodMs;
    if (!AddressesValid(plant, eq))
        return;

    const float sp = float(RegulatorState(st).Setpoint());
    if (sp == 0 || !std::isfinite(sp))
        return;
    const ChanRecord& in = eq.Chan[1];
    const float act = float(plant.tables.Images.AnalogValues.At(in.Controller - 1, in.Card - 1, in.Channel - 1));
    // The error as a percentage of the setpoint: 50 wanted and 48 measured gives 4, which a
    // PrevLinks[4] of 5 leaves uncorrected.
    const float d = (sp - act) * 100 / sp;
    if (std::fabs(d) < eq.PrevLinks[4])
        return;

    const int controller = eq.Chan[0].Controller;
    const int module = eq.Chan[0].Card;
    // The module number is used without subtracting 1, as in the Set call below; the controller
    // number is reduced.
    const float x = plant.tables.Images.InverterValues.At(0, controller - 1, module) - InverterReadBackOffset;
    qint32 word = eq.PrevLinks[0];
    // At exactly 0 the starting word PrevLinks[0] is sent. Otherwise the step starts from the
    // reported word: 31.1 gives 30, and a positive error makes it 31.
    if (x != 0) {
        const auto stepFrom = CInt(x);
        if (!stepFrom)
            return;
        word = *stepFrom + (d > 0 ? 1 : -1);
        // Upper limit first, then lower, so the lower one wins if the two settings cross.
        if (word > eq.PrevLinks[2])
            word = eq.PrevLinks[2];
        if (word < eq.PrevLinks[1])
            word = eq.PrevLinks[1];
    }
    for (int k = 0; k < 2; ++k)
        plant.SendFrame({ controller, 3, 0, 11, 3, module, Low(word), High(word) });
    // Demonstration: the inverter takes the word at once.
    if (!plant.settings.WorkMode)
        plant.tables.Images.InverterValues.Set(float(word), 0, controller - 1, module);
}

}  // namespace

void ProcessRegulator(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[size_t(index)];
    // The spinner starts at the setting the element keeps in CropIdx.
    if (plant.cycle.FirstCycle) {
        // Set ahead of the ManualSet check, so a regulator that is switched off shows its setting
        // as well.
        if (ElementDisplayRecord* spinner = plant.mimic.Element(index))
            spinner->SpinnerValue = eq.CropIdx;
    }
    // Returning here freezes the countdown; switched on again, the regulator waits out what was
    // left of its period.
    if (t.EquipState[size_t(index)].ManualSet == 0)
        return;
    if (eq.PictureType == PictureKind::StandaloneRegulator)
        SetpointCorrector(plant, index);
    else if (eq.PictureType == PictureKind::NetworkRegulator)
        InverterStepRegulator(plant, index);
}

void RegisterInverter(PlantContext& plant, int index, int number)
{
    if (plant.tables.Controllers.OPC_Enable)
        return;
    ValueSources& links = plant.valueLinks;
    // Compared as 64-bit signed numbers, so a count of 0 or less admits no inverter.
    if (qint64(links.FrequencyValues.size()) >= links.FrequencyCount)
        return;
    // The first element listed under a number keeps it; a later duplicate is ignored.
    links.FrequencyValues.try_emplace(number, index);
}

}  // namespace granary
