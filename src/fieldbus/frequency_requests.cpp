#include "fieldbus/frequency_requests.h"

#include "fieldbus/modbus_tcp_requests.h"
#include "model/controller_record.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"

#include <QFileInfo>
#include <optional>

namespace granary {

namespace {

std::optional<int> AddressByte(const CIniFile& ini, const QString& file, const QString& section, const QString& key)
{
    bool ok = false;
    const int v = ini.GetIniString(file, section, key).trimmed().toInt(&ok);
    if (!ok || v < 1 || v > 255)
        return std::nullopt;
    return v;
}

}  // namespace

void QueueFrequencyRead(
    const ControllerTable& controllers, ModbusTcpRequests& queue, int controller, int card, int channel, int count)
{
    if (controller == 0 || card == 0 || channel == 0 || count < 1 || count > 255)
        return;
    const ControllerRecord* record = controllers.Controller(controller);
    if (record == nullptr || record->Protocol != ProtocolModbusTcp || card < 1 || card > SlotTableSize || channel < 1)
        return;
    const int reg = record->Slots[static_cast<size_t>(card - 1)].Base + channel - 1;
    if (reg < 0 || reg > 0xFFFF)
        return;
    // Transaction controller index x 256, protocol 0, length 6, unit 1, function 3.
    QueueModbusTcpRequest(queue,
        QStringLiteral("%1,0,0,0,0,6,1,3,%2,%3,0,%4").arg(controller - 1).arg(reg >> 8).arg(reg & 0xFF).arg(count));
}

void RequestFrequency(const QString& programFolder, const ControllerTable& controllers, ModbusTcpRequests& queue,
    int inverter, int count)
{
    const QString file = FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA/frequency.ini"));
    if (!QFileInfo(file).isFile())
        return;
    const CIniFile ini;
    const QString section = QString::number(inverter);
    const auto controller = AddressByte(ini, file, section, QStringLiteral("ContolVELT"));
    const auto card = AddressByte(ini, file, section, QStringLiteral("CardPlcVELT"));
    const auto channel = AddressByte(ini, file, section, QStringLiteral("ChanPlcVELT"));
    if (controller && card && channel)
        QueueFrequencyRead(controllers, queue, *controller, *card, *channel, count);
}

}  // namespace granary
