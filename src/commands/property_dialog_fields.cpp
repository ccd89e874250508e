/*
 * Turns box texts into record fields and back, and commits an edited element. Stored numbers
 * become texts for a dialog, and typed texts pass through ReadBoxNumber into a changed record.
 * StoreElementRecord then puts that record into the equipment table and writes it to the plan.
 * IsNumeric judges the whole text while Val takes its leading number, so a text can have a value
 * without being numeric.
 */
#include "commands/property_dialog_fields.h"

#include "model/equip_index.h"
#include "model/plan_file.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/file_lookup.h"
#include "util/vb.h"

namespace granary {

BoxNumber ReadBoxNumber(const QString& text)
{
    return { IsNumeric(text), CInt(Val(text)) };
}

QString AddressBoxText(qint16 value)
{
    return value == 0 ? QString() : QString::number(value);
}

AddressLimits ControllerAddressLimits(const ControllerTable& controllers)
{
    return { 31, controllers.MaxNumSlots, controllers.MaxNumChannInSlot };
}

AddressRowTexts StoredAddressTexts(const ChanRecord& row)
{
    return { AddressBoxText(row.Controller), AddressBoxText(row.Card), AddressBoxText(row.Channel) };
}

bool TakeAddressRow(ChanRecord& row, const AddressRowTexts& texts, const AddressLimits& limits)
{
    bool good = true;
    const auto take = [&good](qint16& field, const QString& text, qint16 upper) {
        const BoxNumber n = ReadBoxNumber(text);
        if (!n.Numeric)
            return;
        // A numeric text with no Value is beyond 16 bits and counts as out of bounds. One bad box
        // does not stop the others: with limits 31, 8, 8 the texts "5", "9", "2" store 5 and 2,
        // keep the old card and return false.
        if (n.Value && *n.Value >= 1 && *n.Value <= upper)
            field = *n.Value;
        else
            good = false;
    };
    take(row.Controller, texts.Controller, limits.Controller);
    take(row.Card, texts.Card, limits.Card);
    take(row.Channel, texts.Channel, limits.Channel);
    return good;
}

qint16 TimeOutFromBox(const QString& text)
{
    constexpr qint16 Default = 30;
    const BoxNumber n = ReadBoxNumber(text);
    // A leading number beyond 16 bits is out of range like any other.
    if (!n.Value || (n.Numeric && (*n.Value <= 0 || *n.Value > 255)))
        return Default;
    // Text that is not numeric skips the range test: "45x" gives 45 and "abc" gives 0.
    return *n.Value;
}

QString PlanFieldText(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

bool StoreElementRecord(PlantContext& plant, int index, const EquipRecord& changed, QString* failure)
{
    if (!IsEquipIndex(plant.tables, index)) {
        if (failure)
            *failure = QStringLiteral("НЕДОПУСТИМЫЙ НОМЕР ЭЛЕМЕНТА %1 ДЛЯ ЗАПИСИ В ФАЙЛ ПЛАНА").arg(index);
        return false;
    }
    // Without a project there is no plan to keep the change in.
    if (plant.settings.ProjectBase.isEmpty()) {
        if (failure)
            *failure = QStringLiteral("НЕТ ФАЙЛА ПЛАНА: ПРОЕКТ НЕ ЗАГРУЖЕН");
        return false;
    }
    EquipRecord& slot = plant.tables.Equip[static_cast<size_t>(index)];
    // SaveEquipRecord gets the table and an index, so the change must be in the slot before the
    // call.
    const EquipRecord kept = slot;
    slot = changed;
    const QString plan = FindFileCaseInsensitive(plant.settings.ProjectBase + QStringLiteral(".pln11"));
    if (SaveEquipRecord(plant.tables.Equip, plan, index, failure))
        return true;
    // The plan keeps the old record, so memory keeps it too: the scan, the
    // next opening and the next start-up all see the same element.
    slot = kept;
    return false;
}

}  // namespace granary
