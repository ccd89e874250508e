/*
 * Turns an inverter number into a PLC register address taken from DATA/frequency.ini and queues a
 * Modbus TCP request for it. Reading and writing share the file lookup and the key check but use
 * different keys of the same section. The work ends at the queue, so a success means queued, not
 * answered by the PLC.
 */
#include "fieldbus/frequency_requests.h"

#include "fieldbus/modbus_request.h"
#include "fieldbus/modbus_tcp_requests.h"
#include "model/controller_record.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <array>
#include <optional>

namespace granary {

Q_LOGGING_CATEGORY(lcFrequency, "granary.fieldbus.frequency")

namespace {

// An empty result means there is no such file, and both callers then leave without logging.
QString FrequencyIni(const QString& programFolder)
{
    const QString file = FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA/frequency.ini"));
    return QFileInfo(file).isFile() ? file : QString();
}

// Counted from 1; ReadAddress fills all three or returns nothing, so the zeros never reach a
// caller.
struct RegisterAddress
{
    int controller = 0;
    int card = 0;
    int channel = 0;
};

// The three keys of an inverter's section, each a number 1..255; otherwise
// the reason why not.
std::optional<RegisterAddress> ReadAddress(
    const QString& file, int inverter, const std::array<const char*, 3>& keys, QString& reason)
{
    const CIniFile ini;
    const QString section = QString::number(inverter);
    std::array<int, 3> v {};
    // The first bad key ends the loop, so the reason names just that one. Empty text fails the
    // number conversion too.
    for (size_t k = 0; k < keys.size(); ++k) {
        const QString key = QString::fromLatin1(keys[k]);
        const QString text = ini.GetIniString(file, section, key).trimmed();
        bool ok = false;
        v[k] = text.toInt(&ok);
        if (!ok || v[k] < 1 || v[k] > 255) {
            reason = QStringLiteral("frequency.ini [%1] %2 is \"%3\", not a number 1..255").arg(section, key, text);
            return std::nullopt;
        }
    }
    return RegisterAddress { v[0], v[1], v[2] };
}

}  // namespace

QString QueueFrequencyRead(
    const ControllerTable& controllers, ModbusTcpRequests& queue, int controller, int card, int channel, int count)
{
    if (count < 1 || count > 255)
        return QStringLiteral("a read-back of %1 registers does not fit the request").arg(count);
    const int reg = ModbusTcpRegister(controllers, controller, card, channel);
    if (reg < 0)
        return QStringLiteral("controller %1 card %2 channel %3 is no Modbus TCP register").arg(controller).arg(card).arg(channel);
    // The queue takes the controller counted from 0, the address counts from 1: controller 3 goes
    // in as 2.
    QueueModbusTcp(queue, controller - 1, ModbusRead(ModbusTcpUnit, modbus::ReadHoldingRegisters, reg, count));
    return {};
}

QString RequestFrequency(const QString& programFolder, const ControllerTable& controllers, ModbusTcpRequests& queue,
    int inverter, int count)
{
    const QString file = FrequencyIni(programFolder);
    if (file.isEmpty())
        return {};
    QString reason;
    const auto a = ReadAddress(file, inverter, { "ContolVELT", "CardPlcVELT", "ChanPlcVELT" }, reason);
    // Handed back instead of logged, because this call repeats with every read-back tick.
    if (!a)
        return reason;
    return QueueFrequencyRead(controllers, queue, a->controller, a->card, a->channel, count);
}

bool SendFrequencySetpoint(const QString& programFolder, const ControllerTable& controllers, ModbusTcpRequests& queue,
    int inverter, int value)
{
    const QString file = FrequencyIni(programFolder);
    if (file.isEmpty())
        return false;
    QString reason;
    const auto a = ReadAddress(file, inverter, { "ContolPlc", "CardPlc", "ChanPlc" }, reason);
    if (!a) {
        // Logged here, as the caller gets only true or false.
        qCWarning(lcFrequency).noquote() << "setpoint of inverter" << inverter << "not sent:" << reason;
        return false;
    }
    // The value is not checked before this call; its refusal covers both a bad register and a bad
    // value, hence the double wording of the log line.
    if (!QueueModbusTcpRegisterWrite(controllers, queue, a->controller, a->card, a->channel, value)) {
        qCWarning(lcFrequency).noquote() << "setpoint" << value << "of inverter" << inverter
                                         << "not sent: no Modbus TCP register or a value outside 0..65535";
        return false;
    }
    return true;
}

}  // namespace granary
