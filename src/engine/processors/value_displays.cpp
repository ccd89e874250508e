/*
 * Turns scale states, totals and the tripper position into pictures and captions, acting only when
 * the value differs from the last one. That last value lives in RunState, AnalogLast or
 * PrevRunState, and for scale totals in the caption itself. Inputs out of range make a function
 * return early with the old display left in place. Position codes are turned into silo names, and
 * the number in the name also goes to a panel indicator.
 */
#include "engine/processors/value_displays.h"

#include "alarms/process_records.h"
#include "model/equip_index.h"
#include "model/silo_view.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "plant/output_readback.h"
#include "engine/processors/value_sources.h"
#include "engine/processors/value_text.h"
#include "exchange/weight_display.h"
#include "mimic/element_display.h"
#include "mimic/level_picture.h"
#include "model/controller_record.h"
#include "model/images.h"
#include "model/tables.h"
#include "silos/silo_selection_state.h"
#include "util/vb.h"

#include <cmath>

namespace granary {

namespace {

constexpr int WeigherCount = 5;
constexpr qint16 FlagsScaleBottom = 0x100;
constexpr qint16 FlagsScaleGate = 0x200;
// A caption that holds no number counts as this total.
constexpr double NoShownTotal = -300;
constexpr int PositionCodeBits = 0x3F;

}  // namespace

void ShowScaleGatePicture(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[size_t(index)];
    const int n = eq.Chan[0].Controller;
    if (n < 1 || n > WeigherCount)
        return;
    const ScaleWeightTable* weights = plant.valueLinks.Weights;
    // Stays 0 without a weight table, and also when Flags holds anything besides exactly one of
    // the two values: they are compared whole, not as bits.
    qint16 code = 0;
    if (weights && eq.Flags == FlagsScaleBottom)
        code = weights->ScaleStatusLow[size_t(n - 1)];
    else if (weights && eq.Flags == FlagsScaleGate)
        code = weights->ScaleStatusHigh[size_t(n - 1)];
    EquipStateRecord& st = t.EquipState[size_t(index)];
    if (code == st.RunState)
        return;
    // The new code is kept even when its picture is missing, so the file is
    // looked for again only when the code changes.
    st.RunState = code;
    // Only codes 0 to 2 have a picture; code 2 asks for "уровень2.bmp". With any other code the
    // old picture stays.
    if (code < 0 || code > 2)
        return;
    const QString picture = StatePicturePath(plant, index, QStringLiteral("уровень%1.bmp").arg(code));
    if (ElementDisplayRecord* element = plant.mimic.Element(index); element && !picture.isEmpty())
        element->Picture = picture;
}

void ShowScaleTotal(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[size_t(index)];
    const int a = eq.Chan[0].Controller - 1;
    const int b = eq.Chan[0].Card - 1;
    const int c = eq.Chan[0].Channel - 1;
    double value = 0;
    // Chan(1).Flags of exactly 1 takes the total from the analog longs; any other value takes it
    // from the scale data, at the same three indexes.
    if (eq.Chan[1].Flags == 1) {
        if (!plant.tables.Images.AnalogLongs.Contains(a, b, c))
            return;
        value = plant.tables.Images.AnalogLongs(a, b, c);
    } else {
        if (!plant.tables.Images.ScaleData.Contains(a, b, c))
            return;
        const QVariant data = plant.tables.Images.ScaleData(a, b, c);
        if (data.isValid()) {
            bool ok = false;
            value = data.toDouble(&ok);
            if (!ok || !std::isfinite(value))
                return;
        }
    }
    // Cut, not rounded, to three decimals, toward minus infinity.
    const double total = std::floor(value * 1000) / 1000;
    ElementDisplayRecord* label = plant.mimic.Element(index);
    // The caption is the only memory of the last total, so without a label nothing is logged
    // either.
    if (!label)
        return;
    const double shown = CaptionNumber(label->Caption).value_or(NoShownTotal);
    // A total of 0, which an empty cell also gives, is neither shown nor logged: the last total
    // stays on display.
    if (total == 0 || total == shown)
        return;
    label->Caption = FormatNumber(total);
    LogShiftValue(plant, FieldText(eq.TechNum), total, quint8(eq.Chan[0].Flags & 0xFF));
}

void ShowDosingSum(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[size_t(index)];
    float sum = 0;
    bool collected = false;
    // The links hold element codes, not indexes, so each is looked up first; links to anything but
    // a text element are passed over.
    for (const qint16 code : eq.NextLinks) {
        if (code <= 0)
            continue;
        const int e = t.CodeIndex(code);
        if (!IsEquipIndex(t, e) || t.Equip[size_t(e)].Mode != ElementMode::Text)
            continue;
        sum += float(t.EquipState[size_t(e)].Total);
        // Tells a true sum of 0 from having nothing to add, in which case the old caption stays.
        collected = true;
    }
    EquipStateRecord& st = t.EquipState[size_t(index)];
    if (!collected || sum == st.AnalogLast)
        return;
    st.AnalogLast = sum;
    if (ElementDisplayRecord* box = plant.mimic.Element(index))
        box->Caption = SingleText(float(RoundHalfEven(SingleValue(sum), 1))) + QStringLiteral(" кг");
}

// For a silo element the first matching position code wins, and the name is cut or padded to five
// characters: "12" gets three blanks. For a silo selection the code plays no part and the stored
// text is returned. An empty result means no name was found.
QString GetSiloCodeText(const PlantContext& plant, int link, int code)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, link))
        return QString();
    const EquipRecord& eq = t.Equip[size_t(link)];
    if (eq.Mode == ElementMode::Silo) {
        const int group = SiloView(eq).SiloGroup();
        if (group < 1 || group > SiloGroupCount)
            return QString();
        for (const SiloSectionRecord& row : t.SiloGroups[size_t(group - 1)].Sections) {
            for (int j = 0; j < SiloPlaces; ++j) {
                if (row.PosCodes[size_t(j)] == code)
                    return row.SiloNames[size_t(j)].leftJustified(5, QLatin1Char(' '), true);
            }
        }
        return QString();
    }
    if (eq.Mode == ElementMode::SiloSelection)
        return FieldText(eq.PictureFile);
    return QString();
}

void ShowPositionCode(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[size_t(index)];
    const int c = eq.Chan[0].Controller - 1;
    const int k = eq.Chan[0].Card - 1;
    if (!plant.tables.Images.InputWords.Contains(c, k))
        return;
    // The distributor's code comes in one input byte, highest bit first; a
    // word beyond a byte is no code.
    const qint32 word = plant.tables.Images.InputWords(c, k);
    if (word < 0 || word > 255)
        return;
    int reversed = 0;
    // Bit 0 moves to bit 7 and so on: 0xA0, with bits 7 and 5 set, becomes 0x05.
    for (int bit = 0; bit < 8; ++bit)
        if (word & (1 << bit))
            reversed |= 0x80 >> bit;
    // Six bits are kept, so input bits 0 and 1, which land in the top two places, do not count.
    const int code = reversed & PositionCodeBits;

    EquipStateRecord& st = t.EquipState[size_t(index)];
    if (code == st.PrevRunState)
        return;
    st.PrevRunState = qint16(code);
    const int link = eq.Chan[2].Channel;
    const QString text = code > 0 ? GetSiloCodeText(plant, link, code) : QString();
    QString s = text;
    // A name such as "12*" is no number until its asterisk and blanks are taken out. Only the copy
    // is changed; the caption shows the name as stored.
    if (!IsNumeric(s))
        s = QString(text).remove(QLatin1Char('*')).trimmed();

    ElementDisplayRecord* label = plant.mimic.Element(index);
    // Reached for code 0 and for a code without a name alike.
    if (s.isEmpty()) {
        if (label)
            label->Caption = QStringLiteral("?????");
        SendPanelIndicator(plant, index, 0);
        return;
    }
    // A name that is not a number leaves caption and panel as they were, and since the code is
    // already stored it is not looked at again until it changes.
    if (!IsNumeric(s))
        return;
    if (label)
        label->Caption = text;
    const auto number = ParseNumber(s);
    SendPanelIndicator(plant, index, number ? CLng(*number).value_or(0) : 0);
    // Written only for a code with a numeric name, so at code 0 the linked element keeps the last
    // such position.
    if (link > 0 && IsEquipIndex(t, link))
        SiloSelectionState(t.EquipState[size_t(link)]).TripperSilo() = qint16(code);
}

}  // namespace granary
