/*
 * Fills the sampler window's fields from one element's plan record in a single read-only pass:
 * trimmed names, two address rows, the limit-switch tick and two times. A bad index returns the
 * view with its defaults.
 */
#include "commands/sampler_dialog.h"

#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "plant/pulse_view.h"
#include "util/text_trim.h"
#include "util/vb.h"

namespace granary {

namespace {
constexpr qint32 LimitSwitchRow = 0x2;  // ChanMask bit of channel row 1
}  // namespace

GrainTrierDialogView LoadGrainTrierDialog(const PlantContext& plant, int index)
{
    GrainTrierDialogView view;
    if (!IsEquipIndex(plant.tables, index))
        return view;
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    const QString name = TrimPlanText(eq.Name);
    view.txtName = name.isEmpty() ? QStringLiteral("Импульсный выход") : name;
    view.txtTechName = TrimPlanText(eq.TechNum);
    for (size_t i = 0; i < view.Rows.size(); ++i)
        view.Rows[i] = StoredAddressTexts(eq.Chan[i]);
    view.chkControl = (eq.ChanMask & LimitSwitchRow) != 0;
    // Both times are kept in tenths of a second and shown in seconds.
    const PulseView<const EquipRecord> pulse(eq);
    // Dividing by 10.0 rather than 10 keeps the fraction: 25 tenths show as two and a half
    // seconds.
    view.txtTimeOnState = FormatNumber(pulse.OnTime100ms() / 10.0);
    view.txtPeriod = FormatNumber(pulse.SamplerPeriod100ms() / 10.0);
    return view;
}

}  // namespace granary
