/*
 * Builds the contents of the lamp address window for one item, reading the tables without changing
 * them. The rows start with their designed captions, then the item's mode renames, recolours,
 * hides or fills the first four, and rows 4 and 5 are filled last. Row k shows lamp k of the
 * item's lamp map record. A bunker leaves early with its three level rows.
 */
#include "mimic/mnemo_map_view.h"

#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "plant/element_modes.h"

namespace granary {

namespace {

// The first letter is a Latin M, as the window has always shown it.
const QString CaptionPrefix = QStringLiteral("M") + QStringLiteral("НЕМОСХ.-");

// Captions and colours of the rows as the window is designed.
void Designed(MnemoMapView& v)
{
    // Rows needs exactly six entries: a longer one would read past these captions, a shorter one
    // would put fill(5) out of range.
    const char* captions[] = { "КОНТРОЛЬ ПУСК.", "КОНТРОЛЬ ПУСК.", "ПОДПОР1", "ПОДПОР2", "РКС", "ТОК" };
    for (size_t k = 0; k < v.Rows.size(); ++k) {
        v.Rows[k].Caption = QString::fromUtf8(captions[k]);
        v.Rows[k].Green = k == 0;
    }
}

void Fill(MnemoRowView& row, const ByteAddrRecord& lamp)
{
    row.Checked = lamp.Flags != 0;
    row.Enabled = row.Checked;
    // An unused lamp leaves the address texts as they were instead of showing its stored numbers.
    if (row.Checked) {
        row.Controller = QString::number(lamp.Controller);
        row.Row = QString::number(lamp.Card);
        row.Column = QString::number(lamp.Channel);
    }
}

}  // namespace

MnemoMapView BuildMnemoMapView(const Tables& t, int index)
{
    MnemoMapView v;
    Designed(v);
    // A bad index still gives a usable view: designed captions, with no item name and no
    // addresses.
    if (!IsEquipIndex(t, index))
        return v;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    v.Caption = CaptionPrefix + eq.Name;
    // An item beyond the end of the lamp map keeps this default record, so the fills below need no
    // test of their own.
    MnemoLampRecord rec;
    if (static_cast<size_t>(index) < t.MnemoMap.size())
        rec = t.MnemoMap[static_cast<size_t>(index)];
    auto fill = [&](int k) { Fill(v.Rows[size_t(k)], rec.Lamp[size_t(k)]); };
    auto hide = [&](int k) { v.Rows[size_t(k)].Visible = false; };

    // Hidden rows are not filled either, so a lamp stored for them does not appear in the view.
    switch (eq.Mode) {
    case ElementMode::Machine:
        if (eq.PictureType == PictureKind::Bunker) {
            const char* levels[] = { "ВЕРХНИЙ УРОВЕНЬ", "СРЕДНИЙ УРОВЕНЬ", "НИЖНИЙ УРОВЕНЬ" };
            for (int k = 0; k < 3; ++k) {
                v.Rows[size_t(k)].Caption = QString::fromUtf8(levels[k]);
                v.Rows[size_t(k)].Green = false;
                fill(k);
            }
            hide(3);
            // The bunker's rows stay as filled: its lamp rows 4 and 5 are
            // never filled and its boxes never greyed.
            return v;
        }
        fill(0);
        fill(1);
        // Both rows share one caption and differ by colour: row 2 is green, row 3 is not.
        v.Rows[2].Caption = v.Rows[3].Caption = eq.Reverse != 0 ? QStringLiteral("КОНТР.ПУСКАТ Р.")
                                                                : QStringLiteral("КОНТР.ПУСКАТ. 2-Й ДИОД");
        v.Rows[2].Green = true;
        v.Rows[3].Green = false;
        fill(2);
        fill(3);
        break;
    case ElementMode::Flap1:
    case ElementMode::Flap:
        hide(2);
        hide(3);
        v.Rows[0].Caption = QStringLiteral("ЛЕВОЕ(ВЕРХНЕЕ) ПОЛОЖ.");
        v.Rows[1].Caption = QStringLiteral("ПРАВОЕ(НИЖНЕЕ) ПОЛОЖ.");
        v.Rows[0].Green = v.Rows[1].Green = true;
        fill(0);
        fill(1);
        break;
    case ElementMode::Gate:
        hide(2);
        hide(3);
        v.Rows[0].Caption = QStringLiteral("ПОЛОЖ. ОТКРЫТО");
        v.Rows[0].Green = true;
        v.Rows[1].Caption = QStringLiteral("ПОЛОЖ. ЗАКРЫТО");
        v.Rows[1].Green = false;
        fill(0);
        fill(1);
        break;
    case ElementMode::Fan:
        hide(2);
        hide(3);
        fill(0);
        fill(1);
        break;
    case ElementMode::Tube:
        v.Rows[0].Caption = QStringLiteral("ПОЗИЦИЯ ПОВ.ТРУБЫ");
        v.Rows[0].Green = true;
        hide(1);
        hide(2);
        hide(3);
        fill(0);
        break;
    // Other modes keep the designed captions in the first four rows, with no addresses filled in.
    default:
        break;
    }
    fill(4);
    fill(5);
    // Has to follow the fills, which enable a row whose lamp is in use. Afterwards only rows 4 and
    // 5 can still be enabled.
    for (int k = 0; k < 4; ++k)
        v.Rows[size_t(k)].Enabled = false;
    return v;
}

}  // namespace granary
