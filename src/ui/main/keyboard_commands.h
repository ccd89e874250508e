#pragma once
// The main window's keys: Qt's key codes and modifiers mapped once onto the
// virtual-key codes and modifier mask the keyboard commands are written
// for, and the handler that runs them on the picked element.
#include "commands/key_commands.h"

#include <QObject>
#include <functional>

class QKeyEvent;

namespace granary {

struct MimicSelection;
struct PlantContext;

// The virtual-key code of a Qt key (letters and digits by their capital
// character, Enter from either key); 0 for a key without a command.
int VirtualKeyCode(int qtKey);
// Shift 1, Ctrl 2, Alt 4.
int ShiftMask(Qt::KeyboardModifiers modifiers);

class KeyboardCommands : public QObject
{
    Q_OBJECT
public:
    KeyboardCommands(PlantContext& plant, const MimicSelection& selection, QObject* parent = nullptr);

    // Form_KeyDown of the main window; the result has been acted on where it
    // acts on the plant and is handed to Perform otherwise.
    KeyResult KeyDown(const QKeyEvent& event);
    KeyResult KeyDown(int qtKey, Qt::KeyboardModifiers modifiers);

    // The window's state the keys read (toolbar buttons, marked points...).
    std::function<KeyContext()> Context;
    // Runs what only the window can do (scroll buttons, marks, viewers, dialogs).
    std::function<void(const KeyResult& result)> Perform;

private:
    PlantContext& plant_;
    const MimicSelection& selection_;
};

}  // namespace granary
