#pragma once
// "OK" of the value entry window Form1: the operator's value for an inverter
// tag (controllers.ini [COMMON] OPC_Tag_FD followed by the suffix the mimic
// element "ЧП <suffix>" gave) goes to the OPC server as a 16-bit integer.
#include <QString>

namespace granary {

struct ControllerTable;
class DialogService;
class frmOPCClientInside;

enum class OpcValueEntryResult {
    NewButton,  // demonstration mode: the window only gains its button
    Refused,  // "Недопустимое значение": the text box is emptied
    Written,
    Nothing,  // no OPC client in use
};

struct OpcValueEntry
{
    QString programFolder;
    const ControllerTable* controllers = nullptr;
    bool workMode = false;
    frmOPCClientInside* client = nullptr;
    DialogService* dialogs = nullptr;

    OpcValueEntryResult Ok(const QString& suffix, const QString& text) const;
};

}  // namespace granary
