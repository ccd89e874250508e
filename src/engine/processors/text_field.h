#pragma once
// Text fields (element mode 11, label labText): a number the plant delivers
// outside the ordinary input image. The field's kind and the project choose
// the source: a counter reported by a controller, a Modbus ASCII device, a
// weighing terminal, an M2000 terminal or the scale port of one site. New
// values go to the shift totals; a device that stays silent too long raises
// a no-data alarm; a weight limit can stop the route of a linked element.
#include <QString>

namespace granary {

struct PlantContext;

// The template label's text, shown until a value comes.
inline constexpr char16_t TextFieldTemplateCaption[] = u"00000";
inline constexpr int NoDataAlarmBellMs = 7000;

// One scan of a text field.
void ProcessTextField(PlantContext& plant, int index);
// The M2000 variant (LocalControl 3).
void ShowM2000Weight(PlantContext& plant, int index);

// The tooltip of a counter field reset on day.month.year hour:minute:second:
// "Сброшено  05.03.2015    07:04:09" (the year as stored, unpadded).
QString ResetToolTip(int day, int month, int year, int hour, int minute, int second);

}  // namespace granary
