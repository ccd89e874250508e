/*
 * Turns two 16-bit Modbus words from the register image into what the status windows show, and
 * supplies the captions of their boxes. The distributor's word becomes seven boxes, a position
 * text and a flag that hides the error boxes. The belt window first queues a read of its error
 * register and later decodes the word it finds in the image. Both windows take a 1-based
 * controller number from Chan[0] and subtract one to address the image.
 */
#include "fieldbus/modbus_status_windows.h"

#include "fieldbus/modbus_rtu_requests.h"
#include "model/equip_record.h"
#include "model/images.h"

namespace granary {

namespace {

// Keeps bits 0 to 6, so a position lies between 0 and 127.
constexpr int PositionMask = 127;
constexpr quint16 PositionSet = 1u << 11;
constexpr quint16 ErrorBit = 1u << 12;
// Bit of each status box, in the order of DistributorStatus::Box.
constexpr std::array<int, DistributorStatus::BoxCount> StatusBits { 8, 9, 10, 11, 12, 14, 15 };
constexpr int ReadHolding = 3;

}  // namespace

const QStringList& DistributorStatusCaptions()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QStringList captions {
        QStringLiteral("режим            АВТОМАТ/РУЧНОЙ      "),
        QStringLiteral("двигатель      ВКЛЮЧЕН/ВЫКЛЮЧЕН    "),
        QStringLiteral("проверка       ВКЛЮЧЕНА/ВЫКЛЮЧЕНА       "),
        QStringLiteral("позиция        УСТАНОВЛЕНА/НЕ УСТАНОВЛЕНА"),
        QStringLiteral("ошибка         ЕСТЬ/НЕТ"),
        QStringLiteral("нумерация   СХОД/БУНКЕР"),
        QStringLiteral("работа        ЗАПРЕЩЕНА/РАЗРЕШЕНА"),
    };
    return captions;
}

const QStringList& DistributorErrorCaptions()
{
    static const QStringList captions {
        QStringLiteral("04 (ошибка позиции)"),
        QStringLiteral("08 (нет разрешения на работу)"),
        QStringLiteral("10 (истек тайм-аут)"),
        QStringLiteral("20 (нет вращения привода)"),
        QStringLiteral("40 (утеряна позиция дистриб)"),
        QStringLiteral("80 (не работает опт. датчик)"),
    };
    return captions;
}

DistributorStatusWindow::DistributorStatusWindow(const EquipRecord& pipe)
    : device_(pipe.Chan[0].Controller)
    , register_(pipe.Chan[0].Channel)
{
}

std::optional<DistributorStatus> DistributorStatusWindow::ReadStatusStrongco(const Images& images) const
{
    quint16 word = 0;
    if (device_ != 0) {
        if (!images.ModbusRegB.Contains(device_ - 1, register_))
            return std::nullopt;
        word = static_cast<quint16>(images.ModbusRegB(device_ - 1, register_));
    }
    DistributorStatus status;
    // Bit 13 has no box, so bit numbers come from StatusBits and not from the box index. Word
    // 0x0905 has bits 8 and 11 set: chkAuto and chkIPS become true.
    for (int box = 0; box < DistributorStatus::BoxCount; ++box)
        status.Boxes[size_t(box)] = (word >> StatusBits[size_t(box)]) & 1u;
    status.HideErrors = (word & ErrorBit) == 0;
    status.NumPos = (word & PositionSet) ? QString::number(word & PositionMask) : QStringLiteral("????");
    return status;
}

const QStringList& BeltSensorCaptions()
{
    static const QStringList captions {
        QStringLiteral(" зажата кнопка СТОП."),
        QStringLiteral("подпор башмака нории"),
        QStringLiteral("подпор головки нории."),
        QStringLiteral("нет внешнего разрешения."),
        QStringLiteral(" нет контроля пускателя."),
        QStringLiteral("датчик скорости 1"),
        QStringLiteral("датчик скорости 2"),
        QStringLiteral("датчик схода ленты 1"),
        QStringLiteral("датчик схода ленты 2"),
        QStringLiteral("тепловое реле 1"),
        QStringLiteral("обрыв ленты"),
        QStringLiteral("питание"),
        QStringLiteral("пускатель2"),
        QStringLiteral("тепловое реле 2"),
        QStringLiteral("ручной режим"),
    };
    return captions;
}

BeltSensorWindow::BeltSensorWindow(const EquipRecord& machine)
    : device_(machine.Chan[0].Controller)
{
}

bool BeltSensorWindow::RequestStatus(ModbusRtuRequests& queue) const
{
    // Only queues the read; ReadStatusErr sees the older word until the answer has reached the
    // image.
    return Modb_RegistersMultRead(queue, device_, ReadHolding, ErrorRegister, 1);
}

std::optional<std::array<bool, BeltSensorWindow::BoxCount>> BeltSensorWindow::ReadStatusErr(const Images& images) const
{
    if (!images.ModbusRegB.Contains(device_ - 1, ErrorRegister))
        return std::nullopt;
    const quint16 word = static_cast<quint16>(images.ModbusRegB(device_ - 1, ErrorRegister));
    std::array<bool, BoxCount> boxes {};
    // Fifteen boxes leave bit 15 unread. Word 0x0005 sets boxes 0 and 2.
    for (int bit = 0; bit < BoxCount; ++bit)
        boxes[size_t(bit)] = (word >> bit) & 1u;
    return boxes;
}

}  // namespace granary
