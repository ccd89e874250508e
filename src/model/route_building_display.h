#pragma once
// The route variant selector of the main window and the join question, as
// data: route building sets them, the window shows them.
#include <QString>
#include <QtGlobal>

namespace granary {

struct VariantSelectorDisplay
{
    // Frame fraVar around the spinner.
    bool Visible = false;
    bool Enabled = false;
    // Up-down control UpDown1: position 1..Max of the variant found.
    qint32 Value = 0;
    qint32 Max = 0;
    bool UpDownEnabled = false;
    // Text box txtNumVar: the number of the variant applied last.
    QString txtNumVar;
};

struct RouteBuildingDisplay
{
    VariantSelectorDisplay variantSelector;
    // Set when the window frmSend has to ask whether to join the route to the
    // one holding its equipment; the window clears it once shown.
    bool JoinQuestionPending = false;
};

}  // namespace granary
