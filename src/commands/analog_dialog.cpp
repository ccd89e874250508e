/*
 * Runs the property dialog of an analog channel: Form_Load turns the record into a view, the click
 * handlers follow the operator, and cmdYES_Click writes the rest and saves. Tick boxes and the
 * type list change the live record at once, while texts and numbers wait for the save. Form_Load
 * calls some of the same handlers, and loading_ keeps them from writing to the record meanwhile. A
 * channel marked as a weigher takes a shorter path in both load and save, without period,
 * averaging and thresholds.
 */
#include "commands/analog_dialog.h"

#include "commands/equip_access.h"
#include "commands/property_dialog_fields.h"
#include "commands/regulator_dialogs.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/analog_view.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <cmath>
#include <limits>
#include <tuple>

namespace granary {

namespace {

// Bits of the record's flags that belong to an analog channel.
constexpr qint16 PreAlarmOn = 0x01;
constexpr qint16 AlarmOn = 0x02;
constexpr qint16 WeigherChannel = 0x04;
constexpr qint16 ActualisationAllowed = 0x08;
// Each flag is a bit of its own and is changed through SetBit, so the neighbouring bits survive.
constexpr qint16 TrendRecorded = 0x10;

// These two are values of PictureType. The temperature type is not in the DataTypes list, so
// SetCombo finds no entry for it.
constexpr quint8 TemperatureType = 40;
constexpr quint8 DconType = 65;

constexpr int NameWidth = 32;
constexpr int UnitWidth = 16;
constexpr int CalibrationTextWidth = 64;

constexpr int WeigherMin = 1;
constexpr int WeigherMax = 10;

// Start of a weigher's name; the spinner number is added to it, so number 3 reads "ВЕСЫ №3".
const QString WeigherPrefix = QStringLiteral("ВЕСЫ №");

// One line of the type list: the text shown, held as UTF-8, and the code stored in the record's
// PictureType.
struct DataType
{
    const char* Text;
    int Code;
};
// The position in this table is the list's entry number, used by DataTypeEntries, DataTypeCode and
// the view alike, so reordering it moves all of them together.
constexpr DataType DataTypes[AnalogDialogLogic::DataTypeCount] = {
    { "ПЛАТА АЦП DI-05", 0 },
    { "Modbus-RTU регистр", 63 },
    { "DCON-регистр", DconType },
    { "Внутренний регистр(маркер)", 66 },
};

void SetBit(qint16& flags, qint16 bit, bool on)
{
    // Taking bit 0x02 out of 0x07 leaves 0x05; the cast brings the int result back to the field's
    // width.
    flags = on ? qint16(flags | bit) : qint16(flags & ~bit);
}

// A box holding a whole number the dialog normalises: a numeric text whose
// value lies outside 1..max becomes `fallback`; the value is rounded.
qint16 NormalisedWhole(QString text, int max, qint16 fallback)
{
    // With a maximum of 32 and a fallback of 32, both 0 and 40 become 32, while 12 stays.
    if (IsNumeric(text) && (Val(text) <= 0 || Val(text) > max))
        text = QString::number(fallback);
    return CInt(Val(text)).value_or(fallback);
}

// A scaling text as the save reads it: a comma for every point, "1" when
// that is no number. nullopt when it is a number beyond the single range.
std::optional<float> ScaleFromBox(QString& text)
{
    // Changes the caller's text too, so that the box can later show what was stored: 2.5 becomes
    // 2,5 and a word becomes 1.
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (!IsNumeric(text))
        text = QStringLiteral("1");
    const std::optional<double> n = ParseNumber(text);
    // Checked as a double before the cast, since a number such as 1e39 has no finite float.
    if (!n || !std::isfinite(*n) || std::fabs(*n) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*n);
}

}  // namespace

QStringList AnalogDialogLogic::DataTypeEntries()
{
    QStringList entries;
    for (const DataType& t : DataTypes)
        entries << QString::fromUtf8(t.Text);
    return entries;
}

int AnalogDialogLogic::DataTypeCode(int entry)
{
    // -1 stands for no entry; no code in the table is negative.
    return entry >= 0 && entry < DataTypeCount ? DataTypes[entry].Code : -1;
}

AnalogDialogLogic::AnalogDialogLogic(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
}

bool AnalogDialogLogic::Valid() const
{
    return IsEquipIndex(plant_.tables, index_);
}

// Indexes the table without a check, so callers test Valid first. The reference is to the live
// record.
EquipRecord& AnalogDialogLogic::Element() const
{
    return plant_.tables.Equip[static_cast<size_t>(index_)];
}

void AnalogDialogLogic::Form_Load()
{
    view_ = AnalogDialogView {};
    if (!Valid())
        return;
    // Set only after the index check. Each way out below has to clear it, or later clicks would
    // change the view and never the record.
    loading_ = true;
    EquipRecord& eq = Element();
    AnalogView<EquipRecord> analog(eq);

    view_.Trend = eq.Flags & TrendRecorded;
    view_.TrendPeriodVisible = view_.Trend;
    // With the trend off the box stays empty and the stored period is set to 0, the same value the
    // save gives for an empty box.
    if (view_.Trend)
        view_.TrendPeriod = QString::number(analog.TrendPeriodSeconds());
    else
        analog.TrendPeriodSeconds() = 0;

    // NaN is tested separately because it compares unequal to 0. The replacement goes into the
    // record, not just into the box.
    if (analog.DisplayScale() == 0.0f || std::isnan(analog.DisplayScale()))
        analog.DisplayScale() = 1.0f;
    view_.Scale = FormatNumber(analog.DisplayScale());
    view_.CalibrSend = eq.PictureFile;
    view_.Temp = eq.PictureType == TemperatureType;

    // Entry 0 is the default for a type that the list does not hold; the record's type itself is
    // not changed by that.
    view_.DataTypeEntry = 0;
    SetCombo(eq.PictureType);
    view_.NumDig = QString::number(analog.Decimals());
    view_.Actual = eq.Flags & ActualisationAllowed;

    // A weigher leaves here, so its period, averaging and threshold fields keep the empty view's
    // defaults; the save skips the same fields.
    if (eq.Flags & WeigherChannel) {
        view_.Weigher = true;
        // The spinner holds 1..10; a stored number beyond it shows its bound.
        view_.NumWg = qBound(WeigherMin, int(analog.WeigherNumber()), WeigherMax);
        view_.Name = WeigherPrefix + QString::number(view_.NumWg);
        view_.WeigherVisible = true;
        HideChannelControls();
        loading_ = false;
        return;
    }

    const QString name = TrimPlanText(eq.Name);
    // The default is an ordinary text to the save, so a blank name is stored as this one.
    view_.Name = name.isEmpty() ? QStringLiteral("Нагрузка") : name;
    view_.TechName = TrimPlanText(eq.TechNum);
    const ChanRecord& address = eq.Chan[0];
    view_.Con = AddressBoxText(address.Controller);
    view_.Card = AddressBoxText(address.Card);
    view_.Can = AddressBoxText(address.Channel);

    // Corrected in the record as well: 0 or 40000 becomes 1000, and 30000 stays.
    if (analog.MeasurePeriodMs() < 1 || analog.MeasurePeriodMs() > 30000)
        analog.MeasurePeriodMs() = 1000;
    view_.TimeOut = QString::number(analog.MeasurePeriodMs());
    // The smallest count accepted is 3, so a stored 2 is raised.
    if (analog.Averaging() <= 2)
        analog.Averaging() = 3;
    view_.NumAverage = QString::number(analog.Averaging());

    view_.PreAlarmTicked = eq.Flags & PreAlarmOn;
    // Called for its effect on the view; loading_ is still true, so the flag it was read from is
    // not written back.
    chkPreAlarm_Click(view_.PreAlarmTicked);
    view_.AlarmTicked = eq.Flags & AlarmOn;
    chkAlarm_Click(view_.AlarmTicked);
    // An unticked limit leaves its box empty although the record still holds a number.
    if (view_.PreAlarmTicked)
        view_.PreAlarm = QString::number(analog.PreAlarmLimit());
    if (view_.AlarmTicked)
        view_.Alarm = QString::number(analog.AlarmLimit());

    if (eq.PictureType == TemperatureType)
        view_.Label2 = QStringLiteral("прибор");
    loading_ = false;
}

void AnalogDialogLogic::SetCardRow(int type)
{
    // A DCON register is addressed without a card, so the row is hidden and its text fixed at 1.
    view_.CardVisible = type != DconType;
    if (type == DconType)
        view_.Card = QStringLiteral("1");
}

void AnalogDialogLogic::SetCombo(int type)
{
    for (int entry = 0; entry < DataTypeCount; ++entry) {
        if (DataTypes[entry].Code != type)
            continue;
        view_.DataTypeEntry = entry;
        SetCardRow(type);
        // A marker register carries no thresholds of its own.
        if (type != 66)
            view_.ThresholdChecksEnabled = true;
        break;
    }
    // Reached with or without a match, so an unlisted type can be saved too.
    view_.SaveEnabled = true;
}

void AnalogDialogLogic::chkPreAlarm_Click(bool ticked)
{
    view_.PreAlarmTicked = ticked;
    view_.PreAlarmEnabled = ticked;
    // The flag changes at the click, but the limit typed beside it is stored only by cmdYES_Click.
    if (!loading_ && Valid())
        SetBit(Element().Flags, PreAlarmOn, ticked);
}

void AnalogDialogLogic::chkAlarm_Click(bool ticked)
{
    view_.AlarmTicked = ticked;
    view_.AlarmEnabled = ticked;
    if (!loading_ && Valid())
        SetBit(Element().Flags, AlarmOn, ticked);
}

void AnalogDialogLogic::chkActual_Click(bool ticked)
{
    view_.Actual = ticked;
    if (!loading_ && Valid())
        SetBit(Element().Flags, ActualisationAllowed, ticked);
}

void AnalogDialogLogic::chkTrend_Click(bool ticked)
{
    view_.Trend = ticked;
    // During the load Form_Load sets the visibility of the period box itself.
    if (loading_ || !Valid())
        return;
    SetBit(Element().Flags, TrendRecorded, ticked);
    view_.TrendPeriodVisible = ticked;
}

void AnalogDialogLogic::CheckWGT_Click(bool ticked)
{
    view_.Weigher = ticked;
    if (loading_ || !Valid())
        return;
    view_.WeigherVisible = ticked;
    // Only the flag is written at the click; the weigher's number and the name built from it wait
    // for the save.
    SetBit(Element().Flags, WeigherChannel, ticked);
    ticked ? HideChannelControls() : ShowChannelControls();
}

void AnalogDialogLogic::chkTemp_Click(bool ticked)
{
    view_.Temp = ticked;
    // Unticking gives type 0, the first entry of the list; the type held before the tick is not
    // remembered.
    if (!loading_ && Valid())
        Element().PictureType = ticked ? TemperatureType : 0;
}

void AnalogDialogLogic::combDataType_Click(int entry)
{
    // An entry of -1, a list with nothing selected, is dropped here before it can index the table.
    if (loading_ || !Valid() || entry < 0 || entry >= DataTypeCount)
        return;
    view_.DataTypeEntry = entry;
    Element().PictureType = static_cast<quint8>(DataTypes[entry].Code);
    SetCardRow(DataTypes[entry].Code);
}

bool AnalogDialogLogic::cmdYES_Click()
{
    // With no element there is nothing to store, so this reports success and writes nothing.
    if (!Valid())
        return true;
    // What cannot be stored is refused before anything changes, so a wrapped
    // threshold never reaches the scan.
    std::optional<qint16> preAlarm, alarm;
    if (!view_.Weigher) {
        // The pointers let one loop check both limits and fill the matching optional. An unticked
        // limit stays empty, which later means that the stored one is kept.
        for (auto [ticked, text, value] : { std::tuple { view_.PreAlarmTicked, view_.PreAlarm, &preAlarm },
                 std::tuple { view_.AlarmTicked, view_.Alarm, &alarm } }) {
            if (!ticked)
                continue;
            const BoxNumber n = ReadBoxNumber(text);
            // A number without a value is one that does not fit 16 bits, such as 40000. A text
            // that is no number is taken as 0.
            if (n.Numeric && !n.Value) {
                plant_.dialogs.MsgBox(QStringLiteral("ПОРОГ ВНЕ ДИАПАЗОНА -32768..32767"));
                return false;
            }
            *value = n.Numeric ? *n.Value : qint16(0);
        }
    }
    // Converted in a copy, so a refused scale stays in the view as the operator typed it.
    QString scaleText = view_.Scale;
    const std::optional<float> scale = ScaleFromBox(scaleText);
    if (!scale) {
        plant_.dialogs.MsgBox(QStringLiteral("МАСШТАБИРУЮЩИЙ КОЭФФИЦИЕНТ ВНЕ ДИАПАЗОНА"));
        return false;
    }

    // Both refusals lie above this line; from here on the live record is changed in place.
    EquipRecord& eq = Element();
    AnalogView<EquipRecord> analog(eq);
    eq.Name = PlanFieldText(view_.Name, NameWidth);
    // A weigher shows no unit box: its stored unit stays.
    if (!view_.Weigher)
        eq.TechNum = PlanFieldText(view_.TechName, UnitWidth);
    {
        const std::optional<double> n = ParseNumber(view_.TrendPeriod);
        // No number gives 0, while a number too large for the field keeps the stored period.
        analog.TrendPeriodSeconds() = n ? CInt(*n).value_or(analog.TrendPeriodSeconds()) : qint16(0);
    }
    {
        const double digits = IsNumeric(view_.NumDig) ? Val(view_.NumDig) : -1;
        // Holds the result within 0..4: a text that is no number counts as -1 and gives 0, and 7
        // gives 4.
        analog.Decimals() = digits < 0 ? 0 : digits > 4 ? 4 : static_cast<quint8>(RoundHalfEven(digits));
    }
    eq.PictureFile = PlanFieldText(view_.CalibrSend, CalibrationTextWidth);
    view_.Scale = scaleText;
    analog.DisplayScale() = *scale;

    if (view_.Weigher) {
        SetBit(eq.Flags, WeigherChannel, true);
        analog.WeigherNumber() = static_cast<qint16>(view_.NumWg);
        // Replaces the name written above, so a weigher is always stored under its number,
        // whatever the name box held.
        eq.Name = PlanFieldText(WeigherPrefix + QString::number(view_.NumWg), NameWidth);
    } else {
        // The period box is never shown: it holds what the load accepted,
        // which stays.
        analog.MeasurePeriodMs() = NormalisedWhole(view_.TimeOut, 30000, 1000);
        analog.Averaging() = NormalisedWhole(view_.NumAverage, 32, 32);
        // Empty when the box was unticked: the old limit then stays in the record for the next
        // time it is switched on.
        if (preAlarm)
            analog.PreAlarmLimit() = *preAlarm;
        if (alarm)
            analog.AlarmLimit() = *alarm;
    }
    // Comes after the name is settled, because a weigher's name is replaced further up.
    commands_detail::SetToolTip(plant_, index_, eq);
    // Only the lowest bit: row 0 holds the channel's address, while rows 1 and 2 may carry
    // calibration values.
    eq.ChanMask = 1;
    return SaveRegulatorRecord(plant_, index_);
}

}  // namespace granary
