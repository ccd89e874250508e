/*
 * Loads and saves the property dialogs of two elements whose body is a table of channel rows.
 * Form_Load turns the element's record into view texts; cmdYES_Click writes the texts into a copy
 * of the record and hands that copy to StoreElementRecord once every row has been accepted. The
 * flap saves from its own view_, so Form_Load must run before its save, while the tube gate is
 * given the typed view by its caller. Each load and save checks the element index again before it
 * touches the table.
 */
#include "commands/address_row_dialogs.h"

#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/pipe_view.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"
#include "util/text_trim.h"

#include <algorithm>

namespace granary {

namespace {

constexpr int NameWidth = 32;
constexpr int TechNumWidth = 16;
// Has the low eight bits set. Both saves write this same mask, whatever number of rows their
// dialog shows.
constexpr qint32 AllRowsConfigured = 255;
// Flags of a position of a pipe built of gates: that bit alone.
constexpr qint16 GateBuiltPosition = 0x2;

// The flap's save stores the shown name, so a default put in here for a blank name becomes the
// element's name once the dialog is saved.
QString ShownName(const EquipRecord& eq, const QString& blankDefault)
{
    const QString name = TrimPlanText(eq.Name);
    return name.isEmpty() ? blankDefault : name;
}

// Addresses count from 1, so a stored 0 is out of range like a number above the limit.
bool InRange(qint16 value, qint16 upper)
{
    return value >= 1 && value <= upper;
}

}  // namespace

const std::array<QString, Flap3Rows>& Flap3RowCaptions()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::array<QString, Flap3Rows> captions {
        QStringLiteral("УПРАВЛЕНИЕ A1-->A2"),
        QStringLiteral("УПРАВЛЕНИЕ A2-->A1"),
        QStringLiteral("УПРАВЛЕНИЕ B1-->B2"),
        QStringLiteral("УПРАВЛЕНИЕ B2-->B1"),
        QStringLiteral("КОНТРОЛЬ ПОЗИЦИИ A1"),
        QStringLiteral("КОНТРОЛЬ ПОЗИЦИИ A2"),
        QStringLiteral("КОНТРОЛЬ ПОЗИЦИИ B1"),
        QStringLiteral("КОНТРОЛЬ ПОЗИЦИИ B2"),
    };
    return captions;
}

Flap3DialogLogic::Flap3DialogLogic(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
}

void Flap3DialogLogic::Form_Load()
{
    // Cleared before the index check, so a bad index leaves an empty view and not the texts of an
    // earlier load.
    view_ = {};
    if (!IsEquipIndex(plant_.tables, index_))
        return;
    EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    view_.txtName = ShownName(eq, QStringLiteral("Клапан трехпозиционный"));
    view_.txtTechName = TrimPlanText(eq.TechNum);
    for (int i = 0; i < Flap3Rows; ++i)
        view_.Rows[size_t(i)] = StoredAddressTexts(eq.Chan[size_t(i)]);
    // eq refers to the live table, so the correction takes effect at once: 0 or 300 becomes 30,
    // while 255 stays.
    if (eq.TimeParam < 1 || eq.TimeParam > 255)
        eq.TimeParam = 30;
    view_.txtTimeOut = QString::number(eq.TimeParam);
}

bool Flap3DialogLogic::cmdYES_Click()
{
    if (!IsEquipIndex(plant_.tables, index_))
        return false;
    // Work on a copy: a refused row or a failed store then drops the edits without touching the
    // table.
    EquipRecord changed = plant_.tables.Equip[static_cast<size_t>(index_)];
    changed.Name = PlanFieldText(view_.txtName, NameWidth);
    changed.TechNum = PlanFieldText(view_.txtTechName, TechNumWidth);
    const AddressLimits limits = ControllerAddressLimits(plant_.tables.Controllers);
    // TakeAddressRow stands left of && in the loop, so each row is tried even after an earlier one
    // was refused.
    bool good = true;
    for (int i = 0; i < Flap3Rows; ++i)
        good = TakeAddressRow(changed.Chan[size_t(i)], view_.Rows[size_t(i)], limits) && good;
    if (!good) {
        plant_.dialogs.MsgBox(BadChannelAddressText);
        return false;
    }
    changed.TimeParam = TimeOutFromBox(view_.txtTimeOut);
    changed.ChanMask = AllRowsConfigured;
    QString failure;
    if (!StoreElementRecord(plant_, index_, changed, &failure)) {
        plant_.dialogs.MsgBox(failure, DialogButtons::Ok, DialogIcon::Warning);
        return false;
    }
    return true;
}

const std::array<QString, TubeGateRows>& TubeGateRowCaptions()
{
    static const std::array<QString, TubeGateRows> captions {
        QStringLiteral("ОТКРЫТЬ ЗАДВИЖКУ"),
        QStringLiteral("ЗАКРЫТЬ ЗАДВИЖКУ"),
        QStringLiteral("ВЫБРАТЬ ЗАДВИЖКУ"),
        QStringLiteral("КОНТРОЛЬ - ОТКРЫТО"),
        QStringLiteral("КОНТРОЛЬ - ЗАКРЫТО"),
    };
    return captions;
}

TubeGateDialogLogic::TubeGateDialogLogic(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
}

void TubeGateDialogLogic::Form_Load()
{
    view_ = {};
    // Set ahead of the index check, so the number shows even when there is no such element.
    view_.labIndex = QString::number(index_);
    if (!IsEquipIndex(plant_.tables, index_))
        return;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    view_.txtName = TrimPlanText(eq.Name);
    view_.txtTechName = TrimPlanText(eq.TechNum);
    // A stored number outside its box's range shows as an empty box, which
    // the save leaves alone.
    const AddressLimits limits = ControllerAddressLimits(plant_.tables.Controllers);
    for (int i = 0; i < TubeGateRows; ++i) {
        const ChanRecord& row = eq.Chan[size_t(i)];
        AddressRowTexts& texts = view_.Rows[size_t(i)];
        texts.Controller = InRange(row.Controller, limits.Controller) ? QString::number(row.Controller) : QString();
        texts.Card = InRange(row.Card, limits.Card) ? QString::number(row.Card) : QString();
        texts.Channel = InRange(row.Channel, limits.Channel) ? QString::number(row.Channel) : QString();
    }
    view_.txtTimeOut = QString::number(eq.TimeParam);
    // A stored number beyond a spinner's range shows as its nearest end.
    const GatePipeView<const EquipRecord> pipe(eq);
    using namespace TubeGateSpinner;
    // A stored 0 means no number yet and leaves the spinner at its default of 1. A stored 20 shows
    // as tube 16.
    if (pipe.TubeNumber() != 0)
        view_.UpDown1 = std::clamp<int>(pipe.TubeNumber(), TubeMin, TubeMax);
    if (pipe.PositionNumber() != 0)
        view_.UpDown2 = std::clamp<int>(pipe.PositionNumber(), PositionMin, PositionMax);
}

TubeGateSaveResult TubeGateDialogLogic::cmdYES_Click(const TubeGateDialogView& typed)
{
    if (!IsEquipIndex(plant_.tables, index_))
        return {};
    EquipRecord changed = plant_.tables.Equip[static_cast<size_t>(index_)];
    changed.Name = PlanFieldText(typed.txtName, NameWidth);
    changed.TechNum = PlanFieldText(typed.txtTechName, TechNumWidth);
    const AddressLimits limits = ControllerAddressLimits(plant_.tables.Controllers);
    // Every row is tried and a later refusal overwrites an earlier one: with rows 1 and 3 bad, the
    // result is 3.
    int badRow = -1;
    for (int i = 0; i < TubeGateRows; ++i)
        if (!TakeAddressRow(changed.Chan[size_t(i)], typed.Rows[size_t(i)], limits))
            badRow = i;
    if (badRow >= 0) {
        // The callback is optional; without it the message still shows and the result still
        // carries the row.
        if (focusCardBox)
            focusCardBox(badRow);
        plant_.dialogs.MsgBox(BadChannelAddressText);
        return { false, badRow };
    }
    changed.TimeParam = TimeOutFromBox(typed.txtTimeOut);
    using namespace TubeGateSpinner;
    GatePipeView<EquipRecord> pipe(changed);
    // The values come from the caller, so they are limited again; at most 16 and 24, they fit the
    // byte fields.
    pipe.TubeNumber() = static_cast<quint8>(std::clamp(typed.UpDown1, TubeMin, TubeMax));
    pipe.PositionNumber() = static_cast<quint8>(std::clamp(typed.UpDown2, PositionMin, PositionMax));
    // Replaces the whole flag word, so any other bit the record held is cleared.
    changed.Flags = GateBuiltPosition;
    changed.ChanMask = AllRowsConfigured;
    QString failure;
    if (!StoreElementRecord(plant_, index_, changed, &failure)) {
        plant_.dialogs.MsgBox(failure, DialogButtons::Ok, DialogIcon::Warning);
        // The default result, not closed and no bad row, tells a failed store from a refused
        // address.
        return {};
    }
    return { true, -1 };
}

}  // namespace granary
