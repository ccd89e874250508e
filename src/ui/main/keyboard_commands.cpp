/*
 * Translates a Qt key press into the code and modifier mask that Form_KeyDown expects, and runs it
 * on the element currently picked on the mimic. Whatever Form_KeyDown has not finished itself goes
 * on to the Perform callback, and the caller gets the result in both cases.
 */
#include "ui/main/keyboard_commands.h"

#include "mimic/mimic_selection.h"
#include "plant/plant_context.h"

#include <QKeyEvent>

namespace granary {

int VirtualKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VirtualKey::Enter;
    case Qt::Key_Escape: return VirtualKey::Esc;
    case Qt::Key_Space: return VirtualKey::Space;
    case Qt::Key_Insert: return VirtualKey::Insert;
    case Qt::Key_1: return VirtualKey::Key1;
    case Qt::Key_2: return VirtualKey::Key2;
    case Qt::Key_H: return VirtualKey::H;
    case Qt::Key_K: return VirtualKey::K;
    case Qt::Key_V: return VirtualKey::V;
    case Qt::Key_F1: return VirtualKey::F1;
    case Qt::Key_F2: return VirtualKey::F2;
    case Qt::Key_F3: return VirtualKey::F3;
    case Qt::Key_F4: return VirtualKey::F4;
    case Qt::Key_F7: return VirtualKey::F7;
    default: return 0;
    }
}

// The bits add up, so Ctrl+Shift gives 2 + 1 = 3; other modifiers, such as the keypad's, are
// dropped.
int ShiftMask(Qt::KeyboardModifiers modifiers)
{
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= KeyShift::Shift;
    if (modifiers & Qt::ControlModifier)
        mask |= KeyShift::Ctrl;
    if (modifiers & Qt::AltModifier)
        mask |= KeyShift::Alt;
    return mask;
}

KeyboardCommands::KeyboardCommands(PlantContext& plant, const MimicSelection& selection, QObject* parent)
    : QObject(parent)
    , plant_(plant)
    , selection_(selection)
{
}

KeyResult KeyboardCommands::KeyDown(const QKeyEvent& event)
{
    return KeyDown(event.key(), event.modifiers());
}

// An unmapped key returns an empty result before Context is asked for. Both callbacks are
// optional: without Context a default KeyContext is used, without Perform the result is only
// returned.
KeyResult KeyboardCommands::KeyDown(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const int vk = VirtualKeyCode(qtKey);
    if (vk == 0)
        return {};
    const KeyContext context = Context ? Context() : KeyContext {};
    const KeyResult result = Form_KeyDown(plant_, selection_.CurEquipIndex, vk, ShiftMask(modifiers), context);
    if (result.Action != KeyAction::None && result.Action != KeyAction::Done && Perform)
        Perform(result);
    return result;
}

}  // namespace granary
