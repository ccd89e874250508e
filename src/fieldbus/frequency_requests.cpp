#include "fieldbus/frequency_requests.h"

#include "fieldbus/modbus_request.h"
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
    if (count < 1 || count > 255)
        return;
    const int reg = ModbusTcpRegister(controllers, controller, card, channel);
    if (reg < 0)
        return;
    QueueModbusTcp(queue, controller - 1, ModbusRead(ModbusTcpUnit, modbus::ReadHoldingRegisters, reg, count));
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
