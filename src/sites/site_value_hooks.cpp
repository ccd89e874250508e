#include "sites/site_value_hooks.h"

#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/images.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/analog_view.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "sites/site_hooks.h"
#include "util/vb.h"

namespace granary {

namespace {

// The controller's request for the values of one card: type 11, command 32.
constexpr int RequestType = 11;
constexpr int RequestCommand = 32;
constexpr qint32 RequestPeriodMs = 3999;
// Tenths of a degree; below this the sensor is broken or missing.
constexpr qint16 LowestValid = -770;

// A 32-bit float as the station prints it: at most seven significant digits.
QString SingleText(float value)
{
    return FormatNumber(QString::number(double(value), 'g', 7).toDouble());
}

}  // namespace

void PollSiteController(PlantContext& plant, int index)
{
    if (!plant.settings.Site.PollsSiteController())
        return;
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const ChanRecord& chan = t.Equip[size_t(index)].Chan[0];
    const int controller = chan.Controller;
    const int card = chan.Card;
    const int channel = chan.Channel;
    if (controller == 0 || card == 0 || channel == 0)
        return;
    EquipStateRecord& st = t.EquipState[size_t(index)];
    if (st.Countdown > RequestPeriodMs) {
        st.Countdown = 0;
        plant.SendFrame({ controller, 1, 0, RequestType, RequestCommand, card - 1 });
    } else {
        st.Countdown += plant.cycle.CycleTimeMs;
    }
    // An address outside the image reads nothing.
    if (!t.Images.AnalogInputs.Contains(controller - 1, card - 1, channel - 1))
        return;
    const qint16 v = t.Images.AnalogInputs.At(controller - 1, card - 1, channel - 1);
    if (double(v) == AnalogState(st).ShownValue())
        return;
    AnalogState(st).ShownValue() = v;
    if (ElementDisplayRecord* label = plant.mimic.Element(index))
        label->Caption = v >= LowestValid ? SingleText(float(v) / 10.0f) : QStringLiteral("?????");
}

void ShowScaleTotals(PlantContext& plant, int index)
{
    if (!plant.settings.Site.HasScaleTotalFields())
        return;
    plant.sites.ob_Dulrek2.ShowScaleTotals(plant, index);
}

}  // namespace granary
