#include "mimic/machine_display.h"

#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "mimic/element_display.h"
#include "mimic/level_picture.h"
#include "mimic/mnemo_lamps.h"
#include "mimic/picture_refresh.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "util/vb_color.h"

#include <initializer_list>

namespace granary {

namespace {

constexpr qint32 Unchanged = -2;
constexpr qint32 PaleGreen = VbRgb(153, 204, 153);
constexpr qint32 DarkGreen = VbRgb(3, 150, 18);
constexpr qint32 SkyBlue = VbRgb(0, 128, 255);
constexpr qint32 LightGrey = VbRgb(192, 192, 192);
constexpr qint32 DarkGrey = VbRgb(60, 60, 60);
constexpr qint32 LeafGreen = VbRgb(153, 204, 0);
constexpr qint32 PaleBlue = VbRgb(176, 176, 255);

// One lamp command: lamp, value, and whether it goes out during the first
// scan too. Lamps put out are held back then: the panel starts dark anyway.
struct LampCmd
{
    int lamp;
    int value;
    bool always;
};

void Lamps(PlantContext& plant, int index, std::initializer_list<LampCmd> commands)
{
    for (const LampCmd& c : commands)
        if (c.always || !plant.cycle.FirstCycle)
            SetMnemoLamp(plant, index, c.lamp, c.value);
}

void AllOut(PlantContext& plant, int index)
{
    Lamps(plant, index, { { 0, 0, false }, { 1, 0, false }, { 2, 0, false }, { 3, 0, false } });
}

// A state the display does not know puts out the running lamps (0, 2)
// before the failure lamps (1, 3).
void UnknownOut(PlantContext& plant, int index)
{
    Lamps(plant, index, { { 0, 0, false }, { 2, 0, false }, { 1, 0, false }, { 3, 0, false } });
}

void Running(PlantContext& plant, int index)
{
    Lamps(plant, index, { { 0, 2, true }, { 2, 2, true }, { 1, 0, false }, { 3, 0, false } });
}

struct MotorLook
{
    const char* file;  // state picture in the element's picture folder
    bool directional;  // reversible machines take "_л" or "_п"
    qint32 backColor;  // Unchanged keeps the box colour
    qint16 stored;  // ShownState kept for the state
};

MotorLook LookOf(int state)
{
    switch (state) {
    case 1:
        return { "норма", false, PaleGreen, 1 };
    case 2:
        return { "ручной", true, VbGreen, 2 };
    case 3:
        return { "авария", false, VbRed, 3 };
    case 4:
        return { "ремонт", false, SkyBlue, 4 };
    case 5:
        return { "выбор", false, DarkGreen, 5 };
    case 6:
        return { "подгот", false, LightGrey, 6 };
    case 7:
        return { "работа", true, VbGreen, 7 };
    case 8:
        return { "дистанц", true, VbGreen, 8 };
    case 9:
        return { "датчик", false, Unchanged, 9 };
    case 10:
        return { "пустой", false, Unchanged, 10 };
    case 11:
        return { "логика", false, Unchanged, 11 };
    case 12:
        return { "звонок", false, Unchanged, 11 };
    default:
        return { "норма", false, Unchanged, 1 };
    }
}

void MotorLamps(PlantContext& plant, const EquipRecord& eq, int index, int state)
{
    switch (state) {
    case 2:
    case 7:
    case 8:
        Running(plant, index);
        break;
    case 3:
        Lamps(plant, index, { { 0, 0, false }, { 2, 0, false }, { 1, 1, false }, { 3, 1, false } });
        // The upper element of a bucket elevator shows its failure on the
        // lower element's lamps as well.
        if (eq.PictureType == PictureKind::BucketElevatorG && eq.Param602 >= 1)
            Lamps(plant, eq.Param602, { { 0, 0, false }, { 1, 1, false } });
        break;
    case 1:
    case 4:
    case 11:
        AllOut(plant, index);
        break;
    case 5:
    case 6:
    case 9:
    case 10:
    case 12:
        break;
    default:
        UnknownOut(plant, index);
        break;
    }
}

}  // namespace

void ShowMotorState(PlantContext& plant, int index, int state)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if (eq.PictureType == PictureKind::MeasuredBunker)
        return;
    if (eq.Mode == ElementMode::Fan)
        return ShowVentState(plant, index, state);
    if (eq.PictureType == PictureKind::PneumaticGate)
        return ShowFlapPicture(plant, index);

    const int shown = st.InRepair != 0 ? 4 : state;
    if ((shown == 5 || shown == 6) && (st.ShownState == 7 || st.ShownState == 2))
        return;
    const MotorLook look = LookOf(shown);
    ElementDisplayRecord* element = plant.mimic.Element(index);
    if (element && look.backColor != Unchanged)
        element->BackColor = look.backColor;
    st.ShownState = look.stored;
    MotorLamps(plant, eq, index, shown >= 1 && shown <= 12 ? shown : 0);

    QString name = QString::fromUtf8(look.file);
    // The direction pictures follow the feedback of the first direction.
    if (eq.Reverse != 0 && look.directional)
        name += st.InBits[1] != 0 ? QStringLiteral("_л") : QStringLiteral("_п");
    name += QStringLiteral(".bmp");
    QString picture = StatePicturePath(plant, index, name);
    if (picture.isEmpty() && shown == 11) {
        name = QStringLiteral("норма.bmp");
        picture = StatePicturePath(plant, index, name);
    }
    if (element) {
        element->PictureState = static_cast<qint16>(look.stored);
        element->StatePicture = name;
        if (!picture.isEmpty())
            ShowEquipPicture(plant, index, picture);
    }
}

void ShowVentState(PlantContext& plant, int index, int state)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if ((state == 5 || state == 6) && (st.ShownState == 7 || st.ShownState == 2))
        return;
    // A sensor trip is kept as a failure: the fan stays red until it is
    // switched off or shown otherwise.
    if (state >= 1 && state <= 9)
        st.ShownState = static_cast<qint16>(state == 9 ? 3 : state);
    struct VentLook
    {
        qint32 shapes, text, border;
    };
    VentLook look { Unchanged, Unchanged, Unchanged };
    switch (state) {
    case 1:
        look = { LightGrey, LightGrey, DarkGrey };
        break;
    case 2:
        look = { VbCyan, VbCyan, VbBlue };
        break;
    case 3:
        look = { VbRed, VbRed, DarkGrey };
        break;
    case 4:
        look = { VbBlue, PaleBlue, DarkGrey };
        break;
    case 5:
        look = { VbWhite, VbWhite, DarkGrey };
        break;
    case 6:
        look = { LeafGreen, LeafGreen, DarkGrey };
        break;
    case 7:
        look = { VbCyan, VbCyan, DarkGrey };
        break;
    case 8:
        look = { VbCyan, VbCyan, VbRed };
        break;
    case 9:
        look = { VbRed, VbRed, DarkGrey };
        break;
    default:
        break;
    }
    if (ElementDisplayRecord* element = plant.mimic.Element(index)) {
        if (look.shapes != Unchanged) {
            element->ShapeColor = { look.shapes, look.shapes };
            element->BackColor = look.text;
            element->BorderColor = look.border;
            element->PictureState = static_cast<qint16>(state);
        }
    }
    switch (state) {
    case 2:
    case 7:
    case 8:
        Lamps(plant, index, { { 0, 2, true }, { 1, 0, false } });
        break;
    case 3:
    case 9:
        Lamps(plant, index, { { 0, 0, false }, { 1, 1, true } });
        break;
    case 5:
    case 6:
        break;
    default:
        Lamps(plant, index, { { 0, 0, false }, { 1, 0, false } });
        break;
    }
}

void ShowFlapPicture(PlantContext& plant, int index)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    // The picture follows the valve's position as the scan last read it,
    // whatever state a route or a command asks the element to show.
    const int code = plant.tables.EquipState[static_cast<size_t>(index)].RunState;
    const QString name = code == 1 ? QStringLiteral("закрыто.bmp")
        : code == 2                ? QStringLiteral("открыто.bmp")
                                   : QStringLiteral("неопределено.bmp");
    ElementDisplayRecord* element = plant.mimic.Element(index);
    if (element == nullptr)
        return;
    element->PictureState = static_cast<qint16>(code);
    // Any other position code shows the undefined picture too: there is no
    // picture named for it.
    element->StatePicture = name;
    const QString picture = StatePicturePath(plant, index, name);
    if (!picture.isEmpty())
        ShowEquipPicture(plant, index, picture);
}

}  // namespace granary
