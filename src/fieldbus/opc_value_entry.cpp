/*
 * Checks the operator's text, looks up the inverter tag for the suffix in controllers.ini and
 * hands the number to the OPC client.
 */
#include "fieldbus/opc_value_entry.h"

#include "fieldbus/opc_client.h"
#include "model/controller_record.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"

namespace granary {

OpcValueEntryResult OpcValueEntry::Ok(const QString& suffix, const QString& text) const
{
    if (!workMode)
        return OpcValueEntryResult::NewButton;
    if (!controllers || !controllers->OPC_Enable)
        return OpcValueEntryResult::Nothing;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Checked before the cast to qint16, which would turn 40000 into -25536.
    if (!ok || value < -32768 || value > 32767) {
        if (dialogs)
            dialogs->Notify(QStringLiteral("Недопустимое значение"), DialogIcon::Warning);
        return OpcValueEntryResult::Refused;
    }
    const QString file = FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA/controllers.ini"));
    // The suffix completes the key: "2" reads OPC_Tag_FD2. The client adds its own prefix to the
    // tag found.
    const QString tag = CIniFile().GetIniString(file, QStringLiteral("COMMON"), QStringLiteral("OPC_Tag_FD") + suffix);
    if (client)
        client->OPCWriteValue(tag, qint16(value));
    return OpcValueEntryResult::Written;
}

}  // namespace granary
