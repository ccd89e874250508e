#pragma once
// The property dialogs whose body is a table of channel rows: the
// three-position flap (prop_Flap3, element mode 8) and a position of a
// rotating pipe built of gates (prop_TubeGate, element mode 10). Each works
// on the element it was opened for; the widgets (pipe_flap_dialogs_ui.h) show
// the view and hand the typed texts back.
//
// A save checks every row before it changes anything: a refused address
// leaves the element and the plan as they were and shows the message, so the
// scan never addresses a controller 0 that the operator did not type.
#include "commands/property_dialog_fields.h"

#include <QString>
#include <array>
#include <functional>

namespace granary {

struct PlantContext;

inline const QString BadChannelAddressText = QStringLiteral("НЕПРАВИЛЬНЫЙ ВВОД АДРЕСА КАНАЛА!");

inline constexpr int Flap3Rows = 8;

struct Flap3DialogView
{
    QString txtName;
    QString txtTechName;
    std::array<AddressRowTexts, Flap3Rows> Rows;
    QString txtTimeOut;
};

// The rows' captions; A and B are Latin letters.
const std::array<QString, Flap3Rows>& Flap3RowCaptions();

class Flap3DialogLogic
{
public:
    Flap3DialogLogic(PlantContext& plant, int index);

    int Index() const { return index_; }
    // Fills the view; a time-out outside 1..255 becomes 30 in memory (the
    // plan file is not written here).
    void Form_Load();
    const Flap3DialogView& View() const { return view_; }
    // "ЗАПИСАТЬ": re-checks and stores what the boxes show (they are
    // read-only). True when the element was stored and the dialog closes.
    bool cmdYES_Click();

private:
    PlantContext& plant_;
    int index_;
    Flap3DialogView view_;
};

inline constexpr int TubeGateRows = 5;

namespace TubeGateSpinner {
inline constexpr int TubeMin = 1;
inline constexpr int TubeMax = 16;
inline constexpr int PositionMin = 1;
inline constexpr int PositionMax = 24;
}  // namespace TubeGateSpinner

struct TubeGateDialogView
{
    QString labIndex;
    QString txtName;
    QString txtTechName;
    std::array<AddressRowTexts, TubeGateRows> Rows;
    QString txtTimeOut;
    int UpDown1 = TubeGateSpinner::TubeMin;  // the pipe's number
    int UpDown2 = TubeGateSpinner::PositionMin;  // the position's number
};

const std::array<QString, TubeGateRows>& TubeGateRowCaptions();

struct TubeGateSaveResult
{
    bool Closed = false;
    // The row whose card box takes the focus after a refusal (the last bad
    // row); -1 when none.
    int BadRow = -1;
};

class TubeGateDialogLogic
{
public:
    TubeGateDialogLogic(PlantContext& plant, int index);

    int Index() const { return index_; }
    void Form_Load();
    const TubeGateDialogView& View() const { return view_; }
    // "ЗАПИСАТЬ" with the texts and spinner values as the operator left them.
    TubeGateSaveResult cmdYES_Click(const TubeGateDialogView& typed);

    // After a refusal the card box of the bad row takes the focus before
    // the message shows; the widget installs it.
    std::function<void(int row)> focusCardBox;

private:
    PlantContext& plant_;
    int index_;
    TubeGateDialogView view_;
};

}  // namespace granary
