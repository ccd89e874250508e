/*
 * Edits a button's device list in a private copy and writes it back on request. The constructor
 * fills entries_ from the record, adding and deleting change only that copy, and comSave_Click
 * puts links, pauses and name into the plant's table before storing the element. Closing without a
 * save therefore leaves the record as it was.
 */
#include "commands/button_list.h"

#include "commands/element_record_save.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/vb.h"

#include <algorithm>

namespace granary {

namespace {

constexpr int NameWidth = 32;

// A pause text as the save converts it: a whole 16-bit number, a fraction
// rounded with halves to even.
std::optional<qint16> PauseValue(const QString& text)
{
    const std::optional<double> value = ParseNumber(text);
    if (!value)
        return std::nullopt;
    return CInt(*value);
}

}  // namespace

ButtonListEditor::ButtonListEditor(PlantContext& plant, int buttonIndex)
    : plant_(plant)
    , buttonIndex_(buttonIndex)
{
    if (!IsEquipIndex(plant_.tables, buttonIndex_))
        return;
    // Empty slots are skipped, so gaps close up: links 5, 0, 7 load as 5, 7 and a later save
    // writes 5, 7, 0.
    for (int k = 0; k < ButtonListMaxDevices; ++k) {
        const qint16 device = Button().GroupLinks[static_cast<size_t>(k)];
        if (device != 0)
            entries_.push_back(device);
    }
}

// Does no range check itself; callers test buttonIndex_ with IsEquipIndex first.
EquipRecord& ButtonListEditor::Button() const
{
    return plant_.tables.Equip[static_cast<size_t>(buttonIndex_)];
}

QStringList ButtonListEditor::Lines() const
{
    QStringList lines;
    // A device that is no longer an element still gets an empty line, which keeps line numbers in
    // step with entries_ for selection and deletion.
    for (qint16 device : entries_)
        lines << (IsEquipIndex(plant_.tables, device) ? plant_.tables.Equip[static_cast<size_t>(device)].Name : QString());
    return lines;
}

QString ButtonListEditor::PauseOnText() const
{
    return IsEquipIndex(plant_.tables, buttonIndex_) ? QString::number(GroupSwitchView(Button()).StartPauseSeconds())
                                                     : QString();
}

QString ButtonListEditor::PauseOffText() const
{
    return IsEquipIndex(plant_.tables, buttonIndex_) ? QString::number(GroupSwitchView(Button()).StopPauseSeconds())
                                                     : QString();
}

QString ButtonListEditor::NameText() const
{
    return IsEquipIndex(plant_.tables, buttonIndex_) ? Button().Name : QString();
}

ButtonListEditor::AddResult ButtonListEditor::comAdd_Click(int curEquipIndex)
{
    if (curEquipIndex == buttonIndex_)
        return AddResult::Unchanged;
    const int base = plant_.tables.EquipCodeBase > 0 ? plant_.tables.EquipCodeBase : 0;
    // The picked code may carry a multiple of the code base: with base 1000, 2015 means element
    // 15. A base of 0 must not reach the remainder, so the index is then used as it is.
    const int d = base > 0 ? curEquipIndex % base : curEquipIndex;
    // Nothing picked yet (0) or no element there: an entry the scan would skip.
    if (!IsEquipIndex(plant_.tables, d) || d == buttonIndex_)
        return AddResult::Unchanged;
    // Tested before the limit, so a repeated device on a full list gives Unchanged, not TooMany.
    if (std::find(entries_.begin(), entries_.end(), d) != entries_.end())
        return AddResult::Unchanged;
    if (static_cast<int>(entries_.size()) >= ButtonListMaxDevices)
        return AddResult::TooMany;
    entries_.push_back(static_cast<qint16>(d));
    return AddResult::Added;
}

void ButtonListEditor::lstOfEquip_Click(int line)
{
    selectedPos_ = line + 1;
}

void ButtonListEditor::comDel_Click()
{
    if (selectedPos_ < 1 || selectedPos_ > static_cast<int>(entries_.size()))
        return;
    entries_.erase(entries_.begin() + (selectedPos_ - 1));
    // The positions have shifted, so another deletion needs a new click.
    selectedPos_ = 0;
}

void ButtonListEditor::comSave_Click(const QString& pauseOn, const QString& pauseOff, const QString& name)
{
    if (!IsEquipIndex(plant_.tables, buttonIndex_))
        return;
    EquipRecord& eq = Button();
    // All 12 slots are written, so links of removed devices become 0, even when the list is empty.
    for (int k = 0; k < ButtonListMaxDevices; ++k)
        eq.GroupLinks[static_cast<size_t>(k)] = k < static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(k)] : 0;
    if (!entries_.empty()) {
        // Both pauses are zeroed before the texts are read: "5" and "abc" store 5 and 0 and keep
        // the old name.
        GroupSwitchView(eq).StartPauseSeconds() = 0;
        GroupSwitchView(eq).StopPauseSeconds() = 0;
        // The first text that is no number ends the step; what follows keeps its value.
        [&] {
            const std::optional<qint16> on = PauseValue(pauseOn);
            if (!on)
                return;
            GroupSwitchView(eq).StartPauseSeconds() = *on;
            const std::optional<qint16> off = PauseValue(pauseOff);
            if (!off)
                return;
            GroupSwitchView(eq).StopPauseSeconds() = *off;
            // Padded with spaces or cut to exactly 32 characters.
            eq.Name = name.leftJustified(NameWidth, QLatin1Char(' '), true);
        }();
    }
    SaveElementRecord(plant_, buttonIndex_);
}

}  // namespace granary
