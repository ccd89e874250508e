/*
 * Translates a drive controller's error word, read from the register image, into the text of a
 * single fault.
 */
#include "fieldbus/modbus_device_errors.h"

#include "model/equip_record.h"
#include "model/images.h"

namespace granary {

const QStringList& ModbErrorTexts()
{
    static const QStringList texts {
        QStringLiteral("нет ошибки"),
        QStringLiteral("зажата кнопка СТОП"),
        QStringLiteral("подпор башмака нории"),
        QStringLiteral("подпор головки нории"),
        QStringLiteral("нет внешнего разрешения"),
        QStringLiteral("нет контроля пускателя"),
        QStringLiteral("датчик скорости 1"),
        QStringLiteral("датчик скорости 2"),
        QStringLiteral("датчик схода ленты 1"),
        QStringLiteral("датчик схода ленты 2"),
        QStringLiteral("тепловое реле"),
        QStringLiteral("обрыв ленты"),
        QStringLiteral("питание"),
        QStringLiteral("пускатель 2"),
        QStringLiteral("тепловое реле 2"),
        QStringLiteral("ручной режим"),
    };
    return texts;
}

QString ModbErrorText(const Images& images, const EquipRecord& equip)
{
    const int device = equip.Chan[0].Controller;
    // A device without a cell in the table gives an empty text, the same as a word with no error
    // bit set.
    if (!images.ModbusRegB.Contains(device - 1, ModbErrorRegister))
        return QString();
    const quint16 word = static_cast<quint16>(images.ModbusRegB(device - 1, ModbErrorRegister));
    // The lowest set bit wins, and entry 0 is the no-error text, hence bit + 1: 0x0014 has bits 2
    // and 4 set and gives entry 3. Bit 14 reaches the last entry, 15.
    for (int bit = 0; bit <= 14; ++bit) {
        if (word & (1u << bit))
            return ModbErrorTexts().at(bit + 1);
    }
    return QString();
}

}  // namespace granary
