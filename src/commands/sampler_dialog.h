#pragma once
// prop_GrainTrier ("ОТБОРНИК"): what a grain sampler (picture type 36) is
// configured with. The dialog only shows it: its "ЗАПИСАТЬ" stores nothing,
// so nothing the operator types reaches the element.
#include "commands/property_dialog_fields.h"

#include <QString>
#include <array>

namespace granary {

struct PlantContext;

struct GrainTrierDialogView
{
    QString txtName;
    QString txtTechName;
    // Row 0 the control output, row 1 the limit-switch input.
    std::array<AddressRowTexts, 2> Rows;
    bool chkControl = false;  // the limit-switch row is configured
    QString txtPeriod;  // seconds, decimal comma
    QString txtTimeOnState;  // seconds, decimal comma
};

// The sampler's view for element `index`; empty for an index that is no element.
GrainTrierDialogView LoadGrainTrierDialog(const PlantContext& plant, int index);

}  // namespace granary
