/*
 * Fills the view of a Modbus pipe position from its equipment record and stores an edited
 * time-out. Form_Load turns the record into display texts, and comSave_Click parses the entered
 * text and writes the record back. The view is a snapshot: a save does not refresh it.
 */
#include "commands/tube_modb_dialog.h"

#include "commands/property_dialog_fields.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/pipe_view.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"
#include "util/text_trim.h"
#include "util/vb.h"

namespace granary {

// Inserting or reordering entries would change the meaning of types already stored.
const QStringList& TubeModbDeviceTypes()
{
    static const QStringList types {
        QStringLiteral("C КОНТРОЛЛЕРОМ ТК"),
        QStringLiteral("STRONGCO"),
        QStringLiteral("C КОНТРОЛЛЕРОМ КВДВС"),
    };
    return types;
}

TubeModbDialogLogic::TubeModbDialogLogic(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
}

void TubeModbDialogLogic::Form_Load()
{
    // Cleared first, so an invalid index shows blank fields and no type.
    view_ = {};
    if (!IsEquipIndex(plant_.tables, index_))
        return;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    const ModbusPipeView<const EquipRecord> pipe(eq);
    view_.txtContr = QString::number(pipe.DeviceAddress());
    view_.txtHoldCommand = QString::number(pipe.CommandRegister());
    view_.txtHoldStatus = QString::number(pipe.StateRegister());
    view_.txtPosNum = QString::number(pipe.PositionNumber());
    const QString name = TrimPlanText(eq.Name);
    view_.txtName = name.isEmpty() ? QStringLiteral("позиция пов. трубы") : name;
    view_.txtTimeOut = QString::number(eq.TimeParam);
    view_.txtTechNum = TrimPlanText(eq.TechNum);
    // Types 0 to 2 select an entry; 3 gives -1.
    view_.cmbType = pipe.DeviceType() < TubeModbDeviceTypes().size() ? int(pipe.DeviceType()) : -1;
}

bool TubeModbDialogLogic::comSave_Click(const QString& timeOutText)
{
    if (!IsEquipIndex(plant_.tables, index_))
        return false;
    // Both steps can fail: "abc" is no number, while 40000 parses but exceeds 32767. Either way
    // the same message appears.
    const std::optional<double> number = ParseNumber(timeOutText);
    const std::optional<qint16> seconds = number ? CInt(*number) : std::nullopt;
    if (!seconds) {
        plant_.dialogs.MsgBox(TubeModbInputErrorText);
        return false;
    }
    // Only a copy is edited here, so a failed store leaves the table entry unchanged by this
    // function.
    EquipRecord changed = plant_.tables.Equip[static_cast<size_t>(index_)];
    changed.TimeParam = *seconds;
    QString failure;
    if (!StoreElementRecord(plant_, index_, changed, &failure)) {
        plant_.dialogs.MsgBox(failure, DialogButtons::Ok, DialogIcon::Warning);
        return false;
    }
    return true;
}

}  // namespace granary
