/*
 * Copies data between element records in the plant tables and the forms of four property windows.
 * Loads return a default form for an invalid index; otherwise numbers become text and fixed-width
 * names are trimmed. Loading the M2000 form also writes to the record, because it selects the font
 * through ChooseM2000Font. The small setters change memory alone, while StoreGrainTank and
 * SaveTextBox finish with SaveElementRecord, whose result they return.
 */
#include "commands/measure_dialogs.h"

#include "commands/element_record_save.h"
#include "commands/equip_access.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/level_meter_view.h"
#include "plant/plant_context.h"
#include "plant/text_field_view.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <algorithm>

namespace granary {

namespace {

using commands_detail::Record;

constexpr int NameWidth = 32;
constexpr int TechNumWidth = 16;
// Entries count from 0, so these two are stored in the record as codes 4 and 5.
constexpr int FirstAddressProtocol = 3;  // entries 3 and 4 read a controller input
constexpr int LastAddressProtocol = 4;
constexpr int DefaultFontSize = 11;

// A number box: the number, or nothing for 0.
QString NumberOrEmpty(qint32 value)
{
    return value == 0 ? QString() : QString::number(value);
}

// A 16-bit whole number typed in a box: halves to even; nothing for a text
// that is not a number or a value beyond the field.
std::optional<qint16> IntegerOf(const QString& text)
{
    if (!IsNumeric(text))
        return std::nullopt;
    const std::optional<double> value = ParseNumber(text);
    // CInt rounds 2.5 to 2 and 3.5 to 4, and 40000 gives nothing because it exceeds 32767.
    return value ? CInt(*value) : std::nullopt;
}

// The result has exactly `width` characters: shorter text is padded with spaces on the right and
// longer text is cut. "ABC" at width 16 gets 13 spaces.
QString FixedField(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

}  // namespace

QStringList GrainTankProtocols()
{
    // The position in this list is what GrainTankHasAddress tests and what StoreGrainTank saves
    // plus one, so reordering the entries would change the meaning of records already saved.
    return {
        QStringLiteral("Весы \"Мика\""),
        QStringLiteral("Строка DF2500(весы M2000)"),
        QStringLiteral("Измерит. уровня ИУКС-01(Ранвилон),ModbusRTU"),
        QStringLiteral("Изм уровня + I-7017(DCON-протокол)"),
        QStringLiteral("Изм уровня + M-7017(ModbusRTU - протокол)"),
    };
}

bool GrainTankHasAddress(int protocol)
{
    return protocol >= FirstAddressProtocol && protocol <= LastAddressProtocol;
}

GrainTankForm LoadGrainTank(const PlantContext& plant, int index)
{
    GrainTankForm form;
    if (!IsEquipIndex(plant.tables, index))
        return form;
    const EquipRecord& eq = Record(plant, index);
    const int code = GrainTankView(eq).MeasuringSystem();
    // Code 4 selects entry 3, while 0 or 6 leaves Protocol at -1. The upper limit follows the
    // length of the list.
    if (code >= 1 && code <= GrainTankProtocols().size())
        form.Protocol = code - 1;
    form.Name = TrimPlanText(eq.Name);
    form.TechName = TrimPlanText(eq.TechNum);
    return form;
}

bool StoreGrainTank(PlantContext& plant, int index, const GrainTankForm& form)
{
    if (!IsEquipIndex(plant.tables, index))
        return false;
    EquipRecord& eq = Record(plant, index);
    // Entry 4 is stored as 5. The max turns -1 or anything lower into 0, which LoadGrainTank reads
    // back as no selection.
    GrainTankView(eq).MeasuringSystem() = static_cast<qint16>(std::max(form.Protocol, -1) + 1);
    // For the other systems the two address boxes are not looked at and Chan[0] keeps its values.
    if (GrainTankHasAddress(form.Protocol)) {
        const std::optional<qint16> controller = IntegerOf(form.ChannNetAddr);
        if (!controller)
            return false;
        // Stored before the channel text is parsed: with "5" and "x" typed, the record holds
        // controller 5 beside its old channel, and nothing is saved.
        eq.Chan[0].Controller = *controller;
        const std::optional<qint16> channel = IntegerOf(form.ChannNum);
        if (!channel)
            return false;
        eq.Chan[0].Channel = *channel;
    }
    eq.Name = FixedField(form.Name, NameWidth);
    eq.TechNum = FixedField(form.TechName, TechNumWidth);
    return SaveElementRecord(plant, index);
}

ScaleChannelForm LoadScaleChannel(const PlantContext& plant, int index)
{
    ScaleChannelForm form;
    if (!IsEquipIndex(plant.tables, index))
        return form;
    const EquipRecord& eq = Record(plant, index);
    // The blank test uses the trimmed name, but a name that is not blank is handed over with its
    // padding.
    form.Name = TrimPlanText(eq.Name).isEmpty() ? QStringLiteral("ВЕСЫ") : eq.Name;
    form.TechName = TrimPlanText(eq.TechNum);
    form.Controller = NumberOrEmpty(eq.Chan[0].Controller);
    form.Terminal = NumberOrEmpty(eq.Chan[0].Card);
    form.Channel = NumberOrEmpty(eq.Chan[0].Channel);
    return form;
}

M2000Form LoadM2000Display(PlantContext& plant, int index)
{
    M2000Form form;
    if (!IsEquipIndex(plant.tables, index))
        return form;
    EquipRecord& eq = Record(plant, index);
    const int stored = ValueTextView(eq).FontPoints();
    // A size missing from the list, such as 13, leaves FontEntry at -1, Font empty and the record
    // as it was.
    const int wanted = stored == 0 ? DefaultFontSize : stored;
    const auto found = std::find(M2000FontSizes.begin(), M2000FontSizes.end(), wanted);
    if (found != M2000FontSizes.end()) {
        form.FontEntry = static_cast<int>(found - M2000FontSizes.begin());
        // This writes the size back, so a stored 0 becomes 11 in memory; that is why the function
        // takes a mutable plant.
        form.Font = ChooseM2000Font(plant, index, form.FontEntry);
    }
    const TextFieldView view(eq);
    // Unlike in LoadScaleChannel, a zero is shown here as "0".
    form.CommPort = QString::number(eq.Chan[0].Controller);
    form.MaxMass = QString::number(view.M2000MaximumMass());
    form.Discreteness = QString::number(view.M2000Step());
    form.MinMass = QString::number(view.M2000Lowest());
    form.MassTasks = (eq.Chan[0].Flags & 1) != 0;
    return form;
}

QString ChooseM2000Font(PlantContext& plant, int index, int entry)
{
    if (!IsEquipIndex(plant.tables, index) || entry < 0 || entry >= int(M2000FontSizes.size()))
        return {};
    const int size = M2000FontSizes[static_cast<size_t>(entry)];
    // The largest listed size is 72, so the cast to a byte loses nothing.
    ValueTextView(Record(plant, index)).FontPoints() = static_cast<quint8>(size);
    return QString::number(size);
}

QString TextBoxBellCaption(bool on)
{
    return on ? QStringLiteral("звонок подключен") : QStringLiteral("звонок отключен");
}

TextBoxForm LoadTextBox(const PlantContext& plant, int index)
{
    TextBoxForm form;
    if (!IsEquipIndex(plant.tables, index))
        return form;
    const EquipRecord& eq = Record(plant, index);
    form.Controller = QString::number(eq.Chan[0].Controller);
    form.Card = QString::number(eq.Chan[0].Card);
    form.Channel = QString::number(eq.Chan[0].Channel);
    form.Name = TrimPlanText(eq.Name);
    form.Bell = eq.BellNum != 0;
    form.BellCaption = TextBoxBellCaption(form.Bell);
    // Clamped for display alone: 0 shows as 1 and 120 as 90, while the record keeps its number
    // until SetTextBoxMinutes is called.
    form.Minutes = std::clamp<int>(eq.TimeParam, TextBoxMinMinutes, TextBoxMaxMinutes);
    return form;
}

void SetTextBoxBell(PlantContext& plant, int index, bool on)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    plant.tables.EquipState[static_cast<size_t>(index)].BellArmed = VbBool(on);
    // Switching on stores exactly 1, replacing whatever other non-zero number the record held.
    Record(plant, index).BellNum = on ? 1 : 0;
}

void SetTextBoxMinutes(PlantContext& plant, int index, int minutes)
{
    // Clamping comes first, so the cast to 16 bits receives 1..90 and cannot overflow.
    if (IsEquipIndex(plant.tables, index))
        Record(plant, index).TimeParam = static_cast<qint16>(std::clamp(minutes, TextBoxMinMinutes, TextBoxMaxMinutes));
}

bool SaveTextBox(PlantContext& plant, int index)
{
    return SaveElementRecord(plant, index);
}

}  // namespace granary
