#pragma once
// Equipment kind codes (`PictureType` of an equipment slot) and the names the
// machine property dialog lists them under.
#include <QString>
#include <QStringList>

namespace granary {

namespace PictureKind {
// Codes 1..68 are the dialog's list order (code = list position + 1); the
// comment is the list text.
enum : quint8 {
    PneumaticGate = 1,  // "Пневмозадвижка(кран)"
    StorageBunker = 2,  // "Накопительный бункер"
    FilterShaker = 3,  // "Встряхиватель фильтров"
    MimicClock = 4,  // "Часы на схеме"
    OtherMachineRunSensor = 5,  // "Датчик включения другого механизма"
    RotaryPipeShlagel = 6,  // "Поворотная труба SHLAGEL"
    CodedPipePosition = 7,  // "Поз.поворотн. трубы с кодиров.позицией"
    Scale = 8,  // "Весы"
    SelectionElement = 9,  // "Элемент выбора"
    PipePosition = 10,  // "Позиция пов.трубы"
    BucketElevatorMainV = 11,  // "Нория главная,в"
    ModbusRtuNetIndicator = 12,  // "Индикатор состояния ModbRTU сети"
    BucketElevatorG = 13,  // "Нория,г"
    BucketElevatorN = 14,  // "Нория,н"
    Conveyor = 15,  // "Конвейер"
    ReversibleConveyor = 16,  // "Конвейер реверс."
    Bunker = 17,  // "Бункер"
    Separator = 18,  // "Сепаратор"
    SluiceGate = 19,  // "Шлюзовый затвор"
    AspirationFan = 20,  // "Вентилятор АС"
    Flap = 21,  // "Перекидн.клапан"
    Gate = 22,  // "Задвижка"
    Silo = 23,  // "Силос"
    Auger = 24,  // "Шнек"
    Sifter = 25,  // "Просеиватель"
    Blower = 26,  // "Воздуходувка"
    RollerMill = 27,  // "Вальцовый станок"
    PlanSifter = 28,  // "Рассев"
    Sensor = 29,  // "Датчик"
    Decoration = 30,  // "Декоративный элемент"
    ThreeWayFlap = 31,  // "3-х позиционный перекидной клап."
    AnalogChannel = 32,  // "Аналоговый канал"
    AboveScaleGate = 33,  // "Надвесовая задвижка"
    BelowScaleGate = 34,  // "Подвесовая задвижка"
    TextField = 35,  // "Поле для вывода текста"
    Sampler = 36,  // "Пробоотборник"
    BarcodeReader = 37,  // "Считыватель штрихкода"
    TruckUnloader = 38,  // "Авторазгрузчик"
    RailIntake = 39,  // "Жел.дор.прием"
    Thermometry = 40,  // "Измерение температуры"
    FrequencyInverter = 41,  // "Частотный преобразователь"
    StandaloneRegulator = 42,  // "Регулятор,автономный"
    NetworkRegulator = 43,  // "Регулятор с приемом данных по сети"
    PulseGenerator = 44,  // "Генератор импульсов"
    MeasuredBunker = 45,  // "Бункер с измерит системой"
    Cooler = 46,  // "Охладитель(Тавелунка)"
    Com1TextOutput = 47,  // "Передача строки по COM1"
    GrainRegulatorView = 48,  // "Представление УРЗ"
    BellOnButton1 = 49,  // "Позиция кнопки подачи звонка 1"
    BellOffButton1 = 50,  // "Позиция кнопки снятия звонка 1"
    BellOnButton2 = 51,  // "Позиция кнопки подачи звонка 2"
    BellOffButton2 = 52,  // "Позиция кнопки снятия звонка 2"
    BellOnButton3 = 53,  // "Позиция кнопки подачи звонка 3"
    BellOffButton3 = 54,  // "Позиция кнопки снятия звонка 3"
    BellOnButton4 = 55,  // "Позиция кнопки подачи звонка 4"
    BellOffButton4 = 56,  // "Позиция кнопки снятия звонка 4"
    BellOnButton5 = 57,  // "Позиция кнопки подачи звонка 5"
    BellOffButton5 = 58,  // "Позиция кнопки снятия звонка 5"
    BellOnButton6 = 59,  // "Позиция кнопки подачи звонка 6"
    BellOffButton6 = 60,  // "Позиция кнопки снятия звонка 6"
    PneumaticNetElement = 61,  // "Элемент пневмосети"
    ControllerDevice = 62,  // "Устройство на технологич.контроллере"
    ModbusRtuRegister = 63,  // "ModbRTU Регистр"
    ModbusRotaryPipe = 64,  // "Поворотная труба на Modbus-шине"
    DconDevice = 65,  // "Устройство на DCON-протоколе"
    InternalVariable = 66,  // "Внутренняя переменная"
    ModbusRtuRegisterBit = 67,  // "Битная переменная из ModbRTU_регистра"
    MonitorChannel = 68,  // "Канал контроля"
    MarkerGate = 70,  // gate driven by marker bits
    SiloSelection = 71,  // silo-selection element
    LevelMeterDisplay = 72,  // analog display of a level meter, captioned "ЛОТ"
    GrainStreamRegulator = 130,
    Humidifier = 131,
};
}  // namespace PictureKind

inline constexpr int MachineKindCount = 68;

// What the station does with an equipment kind beyond its element family: one
// row per kind, so that a new kind is described in one place.
struct EquipKindTraits
{
    // Its first channel row is a status input the binary-sensor poll reports
    // by kind.
    bool statusInput = false;
    // A double click on the mimic opens the equipment panel, or the bunker panel.
    bool equipPanel = false;
    bool bunkerPanel = false;
    // Listed in the device XML by its name (unless the name is a generic one);
    // a listed kind is listed when the sensor table names it.
    bool xmlByName = false;
    bool xmlWhenSensorListed = false;
    // Pulse elements: the pop-up menu of the element and the menu of its
    // channel addresses (the property key opens it); null = none.
    const char* pulseMenu = nullptr;
    const char* pulseAddressMenu = nullptr;
};

// The row of `pictureType`; a kind without a row has none of the traits.
const EquipKindTraits& KindTraits(int pictureType);

// The dialog's list text of kinds 1..68; empty for any other code.
QString MachineKindName(int pictureType);
// All 68 texts in list order.
QStringList MachineKindNames();

}  // namespace granary
