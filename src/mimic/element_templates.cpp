/*
 * Rebuilds the list of template children from a constant table of child, frame and offset, in
 * table order, then sets the fan text.
 */
#include "mimic/element_templates.h"

namespace granary {

void ArrangeWidgetTemplates(WidgetTemplates& templates)
{
    struct Step
    {
        const char* child;
        const char* frame;
        int left, top;
    };
    static constexpr Step Steps[] = {
        { "txtVent", "frmVent", 80, 120 },
        { "shpVent1", "frmVent", -20, 72 },
        { "shpVent2", "frmVent", 240, 0 },
        { "shpFlapLeft", "frmFlap", 0, 0 },
        { "shpFlapRight", "frmFlap", 110, 0 },
        { "shpFlap1Hi", "frmFlap1", 25, -55 },
        { "shpFlap1Lo", "frmFlap1", -15, 175 },
        { "shpGate", "frmGate", 0, 0 },
        { "shpTube", "frmTube", 0, 0 },
        { "updSyl", "fraSyl", 0, 0 },
        { "txtSyl", "fraSyl", 200, 0 },
    };
    // The loop only appends, so without this a second call would leave 22 entries instead of 11.
    templates.Children.clear();
    for (const Step& s : Steps)
        templates.Children.push_back(
            { QString::fromLatin1(s.child), QString::fromLatin1(s.frame), s.left, s.top });
    templates.VentText = QStringLiteral("31");
}

}  // namespace granary
