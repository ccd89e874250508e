#include "commands/put_value.h"

#include "commands/command_frames.h"
#include "commands/equip_access.h"
#include "model/equip_index.h"
#include "plant/plant_context.h"
#include "model/tables.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace granary {

using namespace commands_detail;

namespace {

// Hex digits up to the first character that is not one; an empty token reads
// 0. Nullopt once the value passes a byte.
std::optional<int> HexByte(QStringView token)
{
    int value = 0;
    for (QChar ch : token) {
        const char16_t c = ch.unicode();
        int digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            break;
        value = value * 16 + digit;
        if (value > 0xFF)
            return std::nullopt;
    }
    return value;
}

}  // namespace

void SendPutValue(PlantContext& plant, int index, const QString& typed)
{
    constexpr const char* command = "SendPutValue";
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    // The typed number is kept as a single before it is rounded; one beyond
    // the single's range is no value.
    const double read = Val(typed);
    const double number = std::fabs(read) <= std::numeric_limits<float>::max() ? static_cast<float>(read) : -1.0;
    const double rounded = RoundHalfEven(number);
    if (rounded < 0 || rounded > 0xFF) {
        LogRefused(command, index, QStringLiteral("typed value \"%1\" does not fit 0..255").arg(typed));
        return;
    }
    const QString line = TrimPlanText(t.Equip[static_cast<size_t>(index)].PictureFile) + QLatin1Char(' ')
        + QString::number(static_cast<int>(rounded), 16).toUpper();
    // Single blanks separate the bytes: two in a row give an empty token, a 0 byte.
    std::vector<int> bytes;
    for (QStringView token : QStringView(line).split(QLatin1Char(' '))) {
        const std::optional<int> value = HexByte(token);
        if (!value) {
            LogRefused(command, index, QStringLiteral("template byte \"%1\" does not fit 0..255").arg(token));
            return;
        }
        bytes.push_back(*value);
    }
    if (plant.sendFrame)
        plant.sendFrame(std::span<const int>(bytes));
}

}  // namespace granary
