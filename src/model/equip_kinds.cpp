/*
 * Answers two questions about an equipment kind code: which list text it has and which special
 * behaviour it gets. The texts sit in an array addressed by code minus 1, so their order is part
 * of the data. The behaviour is written as a short list of rows and spread at compile time into a
 * table addressed by the code itself. Both lookups check the range first and answer an unknown
 * code with an empty result, so callers need no check of their own.
 */
#include "model/equip_kinds.h"

#include <array>

namespace granary {

namespace {

// The texts as the plant engineers know them from the dialog, byte for byte.
constexpr std::array<const char*, MachineKindCount> KindNames = {
    "Пневмозадвижка(кран)",
    "Накопительный бункер",
    "Встряхиватель фильтров",
    "Часы на схеме",
    "Датчик включения другого механизма",
    "Поворотная труба SHLAGEL",
    "Поз.поворотн. трубы с кодиров.позицией",
    "Весы",
    "Элемент выбора",
    "Позиция пов.трубы",
    "Нория главная,в",
    "Индикатор состояния ModbRTU сети",
    "Нория,г",
    "Нория,н",
    "Конвейер",
    "Конвейер реверс.",
    "Бункер",
    "Сепаратор",
    "Шлюзовый затвор",
    "Вентилятор АС",
    "Перекидн.клапан",
    "Задвижка",
    "Силос",
    "Шнек",
    "Просеиватель",
    "Воздуходувка",
    "Вальцовый станок",
    "Рассев",
    "Датчик",
    "Декоративный элемент",
    "3-х позиционный перекидной клап.",
    "Аналоговый канал",
    "Надвесовая задвижка",
    "Подвесовая задвижка",
    "Поле для вывода текста",
    "Пробоотборник",
    "Считыватель штрихкода",
    "Авторазгрузчик",
    "Жел.дор.прием",
    "Измерение температуры",
    "Частотный преобразователь",
    "Регулятор,автономный",
    "Регулятор с приемом данных по сети",
    "Генератор импульсов",
    "Бункер с измерит системой",
    "Охладитель(Тавелунка)",
    "Передача строки по COM1",
    "Представление УРЗ",
    "Позиция кнопки подачи звонка 1",
    "Позиция кнопки снятия звонка 1",
    "Позиция кнопки подачи звонка 2",
    "Позиция кнопки снятия звонка 2",
    "Позиция кнопки подачи звонка 3",
    "Позиция кнопки снятия звонка 3",
    "Позиция кнопки подачи звонка 4",
    "Позиция кнопки снятия звонка 4",
    "Позиция кнопки подачи звонка 5",
    "Позиция кнопки снятия звонка 5",
    "Позиция кнопки подачи звонка 6",
    "Позиция кнопки снятия звонка 6",
    "Элемент пневмосети",
    "Устройство на технологич.контроллере",
    "ModbRTU Регистр",
    "Поворотная труба на Modbus-шине",
    "Устройство на DCON-протоколе",
    "Внутренняя переменная",
    "Битная переменная из ModbRTU_регистра",
    "Канал контроля",
};

// One line of the sparse trait list, pairing a kind code with its traits; it serves only as input
// for building TraitsByKind.
struct KindRow
{
    // Used directly as an index into the 256-entry table, so it must stay within 0..255; a larger
    // code would stop the compile-time build.
    int pictureType;
    EquipKindTraits traits;
};

// Kinds not listed here have no traits. Columns: status input, equipment
// panel, bunker panel, XML by name, XML when the sensor table lists it, the
// pulse element's menu and its address menu.
constexpr KindRow KindRows[] = {
    { PictureKind::PneumaticGate, { true, false, false, false, false } },
    { PictureKind::FilterShaker, { false, true, false, false, false } },
    { PictureKind::Scale, { true, false, false, false, false } },
    { PictureKind::PipePosition, { true, false, false, false, false } },
    { PictureKind::BucketElevatorG, { true, true, false, true, false } },
    { PictureKind::BucketElevatorN, { true, false, false, false, false } },
    { PictureKind::ReversibleConveyor, { true, false, false, false, false } },
    { PictureKind::Bunker, { true, false, true, false, true } },
    { PictureKind::Separator, { false, true, false, true, false } },
    { PictureKind::SluiceGate, { true, true, false, false, false } },
    { PictureKind::AspirationFan, { false, true, false, false, false } },
    { PictureKind::Flap, { false, false, false, true, false } },
    { PictureKind::Gate, { false, false, false, true, false } },
    { PictureKind::Sensor, { true, false, false, false, false } },
    { PictureKind::PneumaticNetElement, { false, true, false, true, false } },
    { PictureKind::Sampler, { false, false, false, false, false, "mnuPulse", "mnuPulseAddr" } },
    { PictureKind::FrequencyInverter, { false, false, false, false, false, "mnuInvert", "mnuInvertProp" } },
    { PictureKind::StandaloneRegulator, { false, false, false, false, false, "mnuRegulator", "mnuPIDAddr" } },
    { PictureKind::NetworkRegulator, { false, false, false, false, false, "mnuRegulator1", "mnuPIDAddr1" } },
};

// Indexed by the kind's byte, so the scan's lookups cost one load.
constexpr std::array<EquipKindTraits, 256> TraitsByKind = [] {
    // Starting from value-initialised entries gives each kind without a row false flags and null
    // menu names.
    std::array<EquipKindTraits, 256> table {};
    // Each row overwrites the whole entry of its kind, so of two rows for one kind the later would
    // win and the flags would not be merged. The Bunker row, for example, lands in entry 17 with
    // the status input, the bunker panel and the sensor-listed XML flag set.
    for (const KindRow& row : KindRows)
        table[size_t(row.pictureType)] = row.traits;
    return table;
}();

}  // namespace

// Returns a reference into static storage, so the result may be kept for as long as the program
// runs. Codes such as 70 or 130, which have no list text, are still valid here and find an entry
// without traits; -1 and 256 fall outside the table and get the shared empty row.
const EquipKindTraits& KindTraits(int pictureType)
{
    static constexpr EquipKindTraits none {};
    return pictureType >= 0 && pictureType < int(TraitsByKind.size()) ? TraitsByKind[size_t(pictureType)] : none;
}

QString MachineKindName(int pictureType)
{
    // Zero is refused along with negative codes, because the subtraction below would otherwise
    // index before the array.
    if (pictureType < 1 || pictureType > MachineKindCount)
        return {};
    // Code 17 reads entry 16, "Бункер". Inserting or reordering texts would therefore shift the
    // names of the kinds that follow.
    return QString::fromUtf8(KindNames[pictureType - 1]);
}

QStringList MachineKindNames()
{
    QStringList list;
    list.reserve(MachineKindCount);
    // Walks the array in its stored order, so list position p belongs to kind code p + 1.
    for (const char* name : KindNames)
        list.append(QString::fromUtf8(name));
    return list;
}

}  // namespace granary
