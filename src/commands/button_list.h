#pragma once
// The device list of a control-button element (mode 15) as its editor window
// frmButt_OnOff edits it: up to 12 devices switched in list order, the pause
// between two starts and between two stops, and the element's name. The list
// lives in GroupLinks 0..11 of the element's record (12..23 are kept as
// stored), the pauses where GroupSwitchView names them; the scan
// runs the list (engine/processors/group_switch.h) once comOn or comOff asked.
#include "model/equip_record.h"
#include "plant/group_switch_view.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace granary {

struct PlantContext;

inline constexpr int ButtonListMaxDevices = 12;

namespace ButtonListText {
inline const QString TooMany = QStringLiteral("Превышение допустимого количества устройств(не более 12)!");
}  // namespace ButtonListText

class ButtonListEditor
{
public:
    // Form_Load for control-button element `buttonIndex` (ButtonListIndex),
    // fixed for the editor's life.
    ButtonListEditor(PlantContext& plant, int buttonIndex);

    int ButtonIndex() const { return buttonIndex_; }
    const std::vector<qint16>& Entries() const { return entries_; }
    // lstOfEquip: each listed device's Name, 32 characters as stored.
    QStringList Lines() const;
    // What the three text boxes start with.
    QString PauseOnText() const;
    QString PauseOffText() const;
    QString NameText() const;

    enum class AddResult { Added, Unchanged, TooMany };
    // Adds the current element of the mimic. The element itself, a slot that
    // is no element and a device already listed leave the list as it is;
    // a 13th device is refused (the caller shows ButtonListText::TooMany).
    AddResult comAdd_Click(int curEquipIndex);
    // `line` of lstOfEquip was clicked (0-based).
    void lstOfEquip_Click(int line);
    // Removes the selected entry; nothing without one.
    void comDel_Click();
    // Writes the list into the record and stores it. With entries the pauses
    // and the name come from the texts, until the first text that is no
    // 16-bit whole number; an empty list keeps them.
    void comSave_Click(const QString& pauseOn, const QString& pauseOff, const QString& name);

    int SelectedPos() const { return selectedPos_; }

private:
    EquipRecord& Button() const;

    PlantContext& plant_;
    int buttonIndex_;
    std::vector<qint16> entries_;
    int selectedPos_ = 0;  // 1-based; 0 none
};

}  // namespace granary
