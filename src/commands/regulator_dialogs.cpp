/*
 * Runs the windows that configure and operate setpoint elements and frequency converters. Each
 * logic object holds the plant and an element index and looks the record up in the equipment
 * table, reaching many settings through PulseView. Form_Load fills the window's state, and
 * handlers change the record in the table directly. SaveRegulatorRecord then copies the record to
 * the plan file; some handlers leave that to a later save. The converter debug window works on
 * Modbus register images instead and writes nothing to the plan.
 */
#include "commands/regulator_dialogs.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/plan_file.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "plant/pulse_view.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/text_trim.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace granary {

namespace {

constexpr quint8 InverterSetter = 41;  // setpoint device of a frequency converter
constexpr quint8 RegulatorWithValue = 42;  // regulator setpoint, the measured value is passed on
constexpr quint8 RegulatorWithoutValue = 43;
constexpr qint16 StepRegulatorFlags = 5;  // an inverter setter whose frame steps its value (no type list)
constexpr qint16 ShowCurrentBit = 1;  // Chan(0).Flags: the frame shows the current
constexpr int WrongCodesBeforeClosing = 4;
// Highest controller number that has a row in the register image; Device() maps numbers 1..52 to
// rows 0..51.
constexpr int ModbusDevices = 52;

const QString InputError = QStringLiteral("ОШИБКА ВВОДА!");

bool IsItem(const PlantContext& plant, int index)
{
    return IsEquipIndex(plant.tables, index);
}

// Does not check the index, so callers test it with IsItem first. The result is the table's own
// record, and assigning to it changes the element at once.
EquipRecord& Record(PlantContext& plant, int index)
{
    return plant.tables.Equip[static_cast<size_t>(index)];
}

QString Number(qint64 value)
{
    return QString::number(value);
}

QString NumberOrEmpty(qint16 value)
{
    return value == 0 ? QString() : Number(value);
}

// The list entry of a picture type; -1 for a kind the list does not have.
int TypeEntryOf(quint8 pictureType)
{
    switch (pictureType) {
    case 0: return 0;
    case InverterSetter: return 1;
    case RegulatorWithValue: return 2;
    case RegulatorWithoutValue: return 3;
    default: return -1;
    }
}

// The inverse of TypeEntryOf, with the list entry as position. The two must change together with
// TypeEntries: entry 2 stores 42, and a stored 42 selects entry 2.
constexpr std::array<quint8, 4> TypeOfEntry { 0, InverterSetter, RegulatorWithValue, RegulatorWithoutValue };

}  // namespace

// Writes the element's record, as it now stands in the table, to the plan. Without a project there
// is no file, and that counts as success. A failed write is reported to the operator here, so
// callers need no message of their own. Unlike StoreElementRecord it restores nothing: the table
// keeps the new values even when the result is false.
bool SaveRegulatorRecord(PlantContext& plant, int index)
{
    if (!IsItem(plant, index))
        return false;
    if (plant.settings.ProjectBase.isEmpty())
        return true;
    const QString plan = FindFileCaseInsensitive(plant.settings.ProjectBase + QStringLiteral(".pln11"));
    QString error;
    if (SaveEquipRecord(plant.tables.Equip, plan, index, &error))
        return true;
    plant.dialogs.MsgBox(QStringLiteral("Настройки не записаны в файл плана:\n%1").arg(error), DialogButtons::Ok,
        DialogIcon::Critical);
    return false;
}

// --- prop_Regul -------------------------------------------------------------

RegulLogic::RegulLogic(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
}

QStringList RegulLogic::TypeEntries()
{
    return { QStringLiteral("НЕ УСТАНОВЛЕН"), QStringLiteral("ЗАДАТЧ.F ДЛЯ ЧАСТОТН. ПРЕОБРАЗОВАТЕЛЯ"),
        QStringLiteral("ЗАДАТЧ.ДЛЯ РЕГУЛ.С ПЕРЕДАЧ. ТЕК. ЗНАЧЕНИЯ"),
        QStringLiteral("ЗАДАТЧ.ДЛЯ РЕГУЛ.БЕЗ ПЕРЕДАЧ.ТЕК.ЗНАЧЕНИЯ") };
}

bool RegulLogic::Valid() const
{
    return IsItem(plant_, index_);
}

EquipRecord& RegulLogic::Element() const
{
    return Record(plant_, index_);
}

void RegulLogic::Form_Load()
{
    view_ = RegulView {};
    if (!Valid())
        return;
    // While this is set, chkCurr_Click and chkHand_Click return at once, so ticks the window sets
    // during the load do not reach the record. cmbType_Click does not look at it, which lets the
    // load call it below.
    loading_ = true;
    EquipRecord& eq = Element();
    const PulseView regulator(eq);
    // A type outside the list stays in the record untouched and only disables the list. A listed
    // type goes through cmbType_Click, which sets the visibility of the rows and stores the same
    // type back.
    const int entry = TypeEntryOf(eq.PictureType);
    if (entry < 0)
        view_.TypeEnabled = false;
    else
        cmbType_Click(entry);
    const QString name = TrimPlanText(eq.Name);
    view_.Name = name.isEmpty() ? QStringLiteral("ЗАДАТЧИК") : name;
    view_.TechName = TrimPlanText(eq.TechNum);
    view_.AddressCaption = QStringLiteral("АДРЕС РЕГУЛЯТОРА");
    switch (eq.PictureType) {
    case InverterSetter:
        view_.AddressCaption = QStringLiteral("АДРЕС ИНВЕРТОРА");
        view_.Con[0] = NumberOrEmpty(eq.Chan[0].Controller);
        view_.Card[0] = NumberOrEmpty(eq.Chan[0].Card);
        // The whole Flags value is compared, not a bit of it. Such an element shows the hand tick
        // in place of the type list, and the tick is on when RegulatorAuto() is 1, the value
        // chkHand_Click stores for a ticked box.
        if (eq.Flags == StepRegulatorFlags) {
            view_.HandVisible = true;
            view_.TypeVisible = false;
            view_.Hand = regulator.RegulatorAuto() == 1;
        }
        break;
    case RegulatorWithValue:
    case RegulatorWithoutValue:
        // Row 0 and row 1 have the same three parts. A stored 0 shows as "0" here, whereas the
        // inverter's boxes above stay empty for it.
        for (size_t row = 0; row < 2; ++row) {
            view_.Con[row] = Number(eq.Chan[row].Controller);
            view_.Card[row] = Number(eq.Chan[row].Card);
            view_.Chann[row] = Number(eq.Chan[row].Channel);
        }
        break;
    default:
        break;
    }
    view_.MinVal = Number(regulator.SpinnerMin());
    view_.MaxVal = Number(regulator.SpinnerMax());
    view_.Nom = Number(regulator.NominalValue());
    view_.DVal = Number(regulator.ChangeStep());
    loading_ = false;
}

// Puts the chosen type into the table at once but does not write the plan. An entry outside the
// list changes nothing. The visibility flags last until Form_Load builds a fresh view.
void RegulLogic::cmbType_Click(int entry)
{
    if (!Valid() || entry < 0 || entry >= int(TypeOfEntry.size()))
        return;
    view_.TypeIndex = entry;
    Element().PictureType = TypeOfEntry[size_t(entry)];
    // The measuring row, the channel column and the period belong to the
    // regulators only; "НЕ УСТАНОВЛЕН" hides the inverter's row as well, and
    // it stays hidden until the window opens again.
    const bool regulator = entry >= 2;
    if (entry == 0) {
        view_.ConVisible[0] = false;
        view_.CardVisible[0] = false;
    }
    view_.ConVisible[1] = regulator;
    view_.CardVisible[1] = regulator;
    view_.ChannVisible = { regulator, regulator };
    view_.labPeriodVisible = regulator;
    view_.labMeasVisible = regulator;
    view_.labChannVisible = regulator;
    view_.txtPeriodVisible = regulator;
}

void RegulLogic::chkCurr_Click(bool ticked)
{
    if (loading_ || !Valid())
        return;
    qint16& flags = Element().Chan[0].Flags;
    // Touches only the lowest bit, because the other bits of the field must survive: 6 becomes 7
    // when ticked and 6 again when cleared. The plan is not written here.
    flags = ticked ? qint16(flags | ShowCurrentBit) : qint16(flags & ~ShowCurrentBit);
}

// Stores the tick and writes the plan straight away. False means that the write failed; a call
// ignored during the load or for an invalid element returns true.
bool RegulLogic::chkHand_Click(bool ticked)
{
    if (loading_ || !Valid())
        return true;
    view_.Hand = ticked;
    PulseView(Element()).RegulatorAuto() = ticked ? 1 : 0;
    return SaveRegulatorRecord(plant_, index_);
}

// --- prop_RegulCurrent ------------------------------------------------------

RegulCurrentLogic::RegulCurrentLogic(PlantContext& plant, int index, RegulCurrentAccess& access,
    std::function<bool(const QString& typed)> accepts)
    : plant_(plant)
    , index_(index)
    , access_(access)
    , accepts_(std::move(accepts))
{
    // Each row gives the lowest value, the highest, the default and the starting value. The dead
    // zone counts in tenths, so its range 1..20 stands for 0.1 to 2.0 in DeadZoneText.
    rows_[MaxFreq] = { 5, 50, 15, 15 };
    rows_[MinFreq] = { 5, 15, 7, 7 };
    rows_[Period] = { 2, 30, 8, 8 };
    rows_[DeadZone] = { 1, 20, 5, 5 };
}

bool RegulCurrentLogic::Valid() const
{
    return IsItem(plant_, index_);
}

// Returns a reference into the table's record, so the same method serves reading and writing. The
// index must be valid; Form_Load and comSave_Click check it before they call. The default branch
// serves the dead zone.
qint16& RegulCurrentLogic::Field(Row row) const
{
    const PulseView regulator(Record(plant_, index_));
    switch (row) {
    case MaxFreq: return regulator.MaxFrequencyHz();
    case MinFreq: return regulator.MinFrequencyHz();
    case Period: return regulator.CorrectionPeriodSeconds();
    default: return regulator.CurrentDeadZone100mA();
    }
}

void RegulCurrentLogic::Form_Load()
{
    // Every opening starts locked and the code has to be entered again. The count of wrong codes
    // sits in access_ and is not reset here.
    unlocked_ = false;
    wrongShown_ = false;
    if (!Valid())
        return;
    // Zero or a negative number counts as not set. The default then goes into the table as well as
    // the row, and one save after the loop covers all rows. For MaxFreq a stored 0 becomes 15,
    // while a stored 60 shows as 50 and remains 60 in the record.
    bool defaulted = false;
    for (int r = 0; r < RowCount; ++r) {
        RegulCurrentRow& row = rows_[size_t(r)];
        qint16& field = Field(Row(r));
        if (field > 0) {
            // A stored value beyond the spinner's range shows at its end and
            // stays stored until the operator saves.
            row.Value = std::clamp(int(field), row.Min, row.Max);
        } else {
            row.Value = row.Default;
            field = qint16(row.Default);
            defaulted = true;
        }
    }
    if (defaulted)
        SaveRegulatorRecord(plant_, index_);
}

void RegulCurrentLogic::SetSpinner(Row row, int value)
{
    // Until a code has been accepted the spinners do not move the values.
    if (!unlocked_ || row < 0 || row >= RowCount)
        return;
    RegulCurrentRow& r = rows_[size_t(row)];
    r.Value = std::clamp(value, r.Min, r.Max);
}

QString RegulCurrentLogic::DeadZoneText() const
{
    return FormatNumber(rows_[DeadZone].Value * 0.1);
}

// Checks the typed code with the function given to the constructor; without one, no code is
// accepted. The count is kept in the caller's access object, so it can outlast this window. The
// first three wrong codes return Wrong and the fourth returns Close, as does each wrong code after
// it while the count stands. An accepted code leaves the count alone.
RegulCurrentLogic::Code RegulCurrentLogic::comPassw_Click(const QString& typed)
{
    wrongShown_ = false;
    if (accepts_ && accepts_(typed)) {
        unlocked_ = true;
        return Code::Accepted;
    }
    wrongShown_ = true;
    // Stopping at the type's maximum keeps the count from overflowing to a negative number, which
    // would read as below the limit again.
    if (access_.WrongCodeCount < std::numeric_limits<qint16>::max())
        ++access_.WrongCodeCount;
    return access_.WrongCodeCount < WrongCodesBeforeClosing ? Code::Wrong : Code::Close;
}

bool RegulCurrentLogic::comSave_Click()
{
    if (!unlocked_ || !Valid())
        return false;
    // Writes all four rows, also those the operator did not touch. A stored value that Form_Load
    // showed at the end of its range is replaced by that end here.
    for (int r = 0; r < RowCount; ++r)
        Field(Row(r)) = qint16(rows_[size_t(r)].Value);
    return SaveRegulatorRecord(plant_, index_);
}

// --- prop_PID_Param1 --------------------------------------------------------

PidParam1Logic::PidParam1Logic(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
}

std::array<QString, PidParam1Logic::Count> PidParam1Logic::Captions()
{
    return { QStringLiteral("начальное значение частоты,Гц"), QStringLiteral("минимальное значение частоты,Гц"),
        QStringLiteral("максимальное значение частоты,Гц"), QStringLiteral("периодичность выборок,с"),
        QStringLiteral("зона нечуствительности,%") };
}

// The texts stay empty when the index names no element.
std::array<QString, PidParam1Logic::Count> PidParam1Logic::Form_Load() const
{
    std::array<QString, Count> texts;
    if (!IsItem(plant_, index_))
        return texts;
    const PulseView regulator(Record(plant_, index_));
    for (int k = 0; k < Count; ++k)
        texts[size_t(k)] = Number(regulator.ConverterSetting(k));
    return texts;
}

bool PidParam1Logic::cmdSet_Click(const std::array<QString, Count>& texts, int* badBox)
{
    if (!IsItem(plant_, index_))
        return false;
    // All boxes are parsed before the first field is written, so one bad text leaves the record as
    // it was. The first bad box ends the check, its position goes to badBox and its caption into
    // the message. Text that is no number and a number beyond 16 bits, such as 40000, are both
    // refused; a fraction is rounded by CInt.
    std::array<qint16, Count> values {};
    for (int k = 0; k < Count; ++k) {
        const std::optional<double> number = ParseNumber(texts[size_t(k)]);
        const std::optional<qint16> value = number ? CInt(*number) : std::nullopt;
        if (!value) {
            if (badBox)
                *badBox = k;
            plant_.dialogs.MsgBox(QStringLiteral("Ошибка ввода!\n\"%1\": нужно целое число от -32768 до 32767")
                                      .arg(Captions()[size_t(k)]),
                DialogButtons::Ok, DialogIcon::Warning);
            return false;
        }
        values[size_t(k)] = *value;
    }
    const PulseView regulator(Record(plant_, index_));
    for (int k = 0; k < Count; ++k)
        regulator.ConverterSetting(k) = values[size_t(k)];
    return SaveRegulatorRecord(plant_, index_);
}

// --- frmInvertorOper --------------------------------------------------------

InvertorOperLogic::InvertorOperLogic(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
}

bool InvertorOperLogic::Valid() const
{
    return IsItem(plant_, index_);
}

EquipRecord& InvertorOperLogic::Element() const
{
    return Record(plant_, index_);
}

// 0 means no link. A stored number that names no element gives 0 too, so callers can use a
// positive result as an index without another check.
int InvertorOperLogic::LinkedElement() const
{
    if (!Valid())
        return 0;
    const int linked = PulseView(Element()).LinkedElement();
    return IsItem(plant_, linked) ? linked : 0;
}

void InvertorOperLogic::Form_Load()
{
    view_ = InvertorOperView {};
    if (!Valid())
        return;
    const PulseView inverter(Element());
    // Zero is taken as a setpoint that was never set; the default is stored and saved before the
    // view is filled.
    if (inverter.CurrentSetpointHalfAmps() == 0) {
        inverter.CurrentSetpointHalfAmps() = SetpointDefault;
        SaveRegulatorRecord(plant_, index_);
    }
    // The clamp limits only what is shown; the record keeps its value. The setpoint counts half
    // amperes, so 7 shows as 3.5.
    view_.Setpoint = std::clamp(int(inverter.CurrentSetpointHalfAmps()), 0, SetpointMax);
    view_.Current = FormatNumber(view_.Setpoint * 0.5);
    const int linked = LinkedElement();
    if (linked > 0) {
        view_.HasLink = true;
        QString name = Record(plant_, linked).Name;
        name.replace(QChar(0), QLatin1Char(' '));
        view_.LinkCaption = QStringLiteral("регулировать ток  (") + name + QLatin1Char(')');
        // Any stored value other than VbTrue counts as manual. SetMode does its full work here as
        // well, so opening the window for a linked element writes the plan and repaints the mark.
        SetMode(inverter.CurrentRegulationAuto() == VbTrue);
    }
}

bool InvertorOperLogic::Form_Activate() const
{
    return LinkedElement() >= 1;
}

// Keeps four places in step: the record, the view, the plan file and the mark on the mimic. The
// result of the save is not used, so the mode and the mark change even when the plan could not be
// written.
void InvertorOperLogic::SetMode(bool automatic)
{
    if (!Valid())
        return;
    PulseView(Element()).CurrentRegulationAuto() = VbBool(automatic);
    view_.Auto = automatic;
    view_.ControlsVisible = automatic;
    SaveRegulatorRecord(plant_, index_);
    ShowAutoHandMark(plant_, index_, automatic);
}

void InvertorOperLogic::optAuto_Click()
{
    SetMode(true);
}

void InvertorOperLogic::optHand_Click()
{
    SetMode(false);
}

// Changes the setpoint in the table only, so stepping the spinner does not write the file each
// time; cmdSetR_Click writes it. The value is clamped before it is narrowed to 16 bits.
void InvertorOperLogic::UpDnCurr_Change(int value)
{
    if (!Valid())
        return;
    view_.Setpoint = std::clamp(value, 0, SetpointMax);
    view_.Current = FormatNumber(view_.Setpoint * 0.5);
    PulseView(Element()).CurrentSetpointHalfAmps() = qint16(view_.Setpoint);
}

bool InvertorOperLogic::cmdSetR_Click()
{
    return SaveRegulatorRecord(plant_, index_);
}

// Colours the element's indicator parts green for automatic and red for manual, then marks the
// element as changed. Without a layout, or when the layout does not have the element, it does
// nothing.
void ShowAutoHandMark(PlantContext& plant, int index, bool automatic)
{
    if (plant.mimic.Layout == nullptr)
        return;
    MimicElementRecord* frame = plant.mimic.Layout->Element(index);
    if (frame == nullptr)
        return;
    for (MimicPart& part : frame->Parts) {
        if (part.Role == MimicPartRole::Indicator)
            part.BackColor = automatic ? VbRgb(0, 255, 0) : VbRgb(255, 0, 0);
    }
    plant.mimic.MarkChanged(index);
}

// --- frmInvertorDebug -------------------------------------------------------

namespace {

// Int(text x 10) in single precision, as the registers were always written;
// nullopt for a text that is no number or a product beyond 16 bits.
std::optional<qint16> Tenths(const QString& text)
{
    const std::optional<double> number = ParseNumber(text);
    if (!number)
        return std::nullopt;
    // Floor rounds downwards, also below zero: 12.34 gives 123, but -1.25 gives -12.5 and so -13.
    const float product = std::floor(float(*number) * 10.0f);
    // The range must be tested before the cast, since converting a float that does not fit qint16
    // is undefined in C++.
    if (!std::isfinite(product) || product < -32768.0f || product > 32767.0f)
        return std::nullopt;
    return qint16(product);
}

}  // namespace

InvertorDebugLogic::InvertorDebugLogic(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
}

// Turns the controller number of the element's first channel row into a register row counted from
// 0. Number 7 gives 6; 0, 53 or an invalid element gives -1.
int InvertorDebugLogic::Device(int element) const
{
    if (!IsItem(plant_, element))
        return -1;
    const int device = Record(plant_, element).Chan[0].Controller;
    return device >= 1 && device <= ModbusDevices ? device - 1 : -1;
}

int InvertorDebugLogic::OwnDevice() const
{
    return Device(index_);
}

int InvertorDebugLogic::LinkedDevice() const
{
    if (!IsItem(plant_, index_))
        return -1;
    // The link number is passed on unchecked because Device tests it itself and answers -1 for a
    // bad one.
    return Device(PulseView(Record(plant_, index_)).LinkedElement());
}

// The two boxes come from different devices: the frequency from this element's own, the current
// from the linked element's. The registers hold tenths, so 123 shows as 12.3, and a box without a
// device stays empty.
void InvertorDebugLogic::Form_Load()
{
    const auto& registers = plant_.tables.Images.ModbusRegB;
    const int own = OwnDevice();
    const int linked = LinkedDevice();
    txtF_ = own < 0 ? QString() : FormatNumber(registers.At(own, FrequencyRegister) / 10.0);
    txtI_ = linked < 0 ? QString() : FormatNumber(registers.At(linked, CurrentRegister) / 10.0);
}

bool InvertorDebugLogic::comSave_Click(const QString& frequency, const QString& current)
{
    auto& registers = plant_.tables.Images.ModbusRegB;
    const int own = OwnDevice();
    const int linked = LinkedDevice();
    // Both devices must exist before anything is written, although each value goes to only one of
    // them.
    if (own < 0 || linked < 0) {
        plant_.dialogs.MsgBox(InputError, DialogButtons::Ok);
        return false;
    }
    // The frequency stays written when the current is refused.
    const std::optional<qint16> f = Tenths(frequency);
    if (!f) {
        plant_.dialogs.MsgBox(InputError, DialogButtons::Ok);
        return false;
    }
    registers.Set(*f, own, FrequencyRegister);
    const std::optional<qint16> i = Tenths(current);
    if (!i) {
        plant_.dialogs.MsgBox(InputError, DialogButtons::Ok);
        return false;
    }
    registers.Set(*i, linked, CurrentRegister);
    // The boxes keep the typed texts, not the stored values: after 12.34 the register holds 123,
    // and the next Form_Load shows 12.3 if the register is unchanged.
    txtF_ = frequency;
    txtI_ = current;
    return true;
}

}  // namespace granary
