#pragma once
// What the mimic-panel map window shows for one item: for each of its six
// lamps whether it is in use, what it shows and where it is wired, from the
// lamp map. The window only presents it; nothing typed there is kept.
#include <QString>
#include <array>

namespace granary {

struct Tables;

struct MnemoRowView
{
    bool Visible = true;
    QString Caption;  // what the lamp shows
    bool Green = false;  // colour square: green, else red
    bool Checked = false;  // lamp in use
    bool Enabled = false;  // its boxes take input (they are shown greyed otherwise)
    // Controller, row (card) and column (channel); empty unless in use.
    QString Controller, Row, Column;
};

struct MnemoMapView
{
    QString Caption;  // window caption
    std::array<MnemoRowView, 6> Rows;
};

// The view of item `index` (the current element): caption "MНЕМОСХ.-" and the
// item's 32-character name as stored; rows by the item's element kind.
MnemoMapView BuildMnemoMapView(const Tables& tables, int index);

}  // namespace granary
