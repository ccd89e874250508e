/*
 * Turns a level into a stored state, panel lamp commands and a picture. ShowSiloLevel settles the
 * state first, then the lamps, then asks StatePicturePath for a file in the item's own picture
 * folder. State and lamps are handled even when the item has no display element. The stored state
 * doubles as the memory that stops a repeated level from sending lamps again.
 */
#include "mimic/level_picture.h"

#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "mimic/element_creators.h"
#include "mimic/element_display.h"
#include "mimic/mnemo_lamps.h"
#include "mimic/picture_refresh.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/text_trim.h"

#include <QFileInfo>

namespace granary {

QString StatePicturePath(PlantContext& plant, int index, const QString& fileName)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return QString();
    // The folder part of the stored name, separator included: "\bmp\нория.bmp" -> "\bmp\".
    const QString stored = TrimPlanText(t.Equip[static_cast<size_t>(index)].PictureFile);
    // Either separator may end the folder, so the later one wins; with neither, the folder is
    // empty and the bare file name is used.
    const qsizetype cut = std::max(stored.lastIndexOf(QLatin1Char('\\')), stored.lastIndexOf(QLatin1Char('/')));
    const QString folder = cut >= 0 ? stored.left(cut + 1) : QString();
    const std::optional<QString> path = PictureFilePath(plant.settings.BmpPath, folder + fileName);
    // Callers test for an empty string, so a rejected path and a missing file look the same to
    // them.
    if (!path || !QFileInfo(*path).isFile())
        return QString();
    return *path;
}

void ShowSiloLevel(PlantContext& plant, int index, int level)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    ElementDisplayRecord* element = plant.mimic.Element(index);
    const bool known = level >= 0 && level <= 7;
    // Must come before ShownState is overwritten below, or the test would always succeed.
    if (known && st.ShownState == level)
        return;
    const int shown = known ? level : 0;
    st.ShownState = static_cast<qint16>(shown);
    if (known) {
        // Lamps 0 and 1 follow the two low bits of the level; a lamp put out is
        // not sent during the first scan, when the panel starts dark anyway.
        const bool later = !plant.cycle.FirstCycle;
        switch (level) {
        case 0:
            if (later) {
                SetMnemoLamp(plant, index, 0, 0);
                SetMnemoLamp(plant, index, 1, 0);
            }
            break;
        case 1:
            SetMnemoLamp(plant, index, 0, 2);
            if (later)
                SetMnemoLamp(plant, index, 1, 0);
            break;
        // Level 2 is binary 10: lamp 0 goes out and lamp 1 is lit.
        case 2:
            if (later)
                SetMnemoLamp(plant, index, 0, 0);
            SetMnemoLamp(plant, index, 1, 2);
            break;
        case 3:
            SetMnemoLamp(plant, index, 0, 2);
            SetMnemoLamp(plant, index, 1, 2);
            break;
        // Levels 4 to 7 change the picture and leave both lamps as they were.
        default:
            break;
        }
    }
    const QString name = QStringLiteral("уровень%1.bmp").arg(shown);
    const QString picture = StatePicturePath(plant, index, name);
    if (element) {
        // The name is recorded even when the file is missing; the picture on screen then stays as
        // it was.
        element->StatePicture = name;
        if (!picture.isEmpty())
            ShowEquipPicture(plant, index, picture);
    }
}

}  // namespace granary
