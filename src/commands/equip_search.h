#pragma once
// Finding mimic elements by their equipment index, by a word of their name or
// by a controller address one of their channels or sensors uses. The search
// window (equip_search_ui.h) only lays out its fields and lists what these
// return; showing a found element on the mimic is the caller's.
#include <QString>
#include <optional>
#include <vector>

namespace granary {

struct Tables;

namespace EquipSearchText {
inline const QString NoSuchIndex = QStringLiteral("Нет такого индекса");
inline const QString IndexUnused = QStringLiteral("Выбраной индекс не задействованый!");
inline const QString NoSuchAddress = QStringLiteral("Нет такого адресса");
}  // namespace EquipSearchText

// A text field as the search reads it: a whole number that fits 16 bits (a
// fraction rounded, halves to even); nullopt for anything else.
std::optional<qint16> SearchNumber(const QString& text);

enum class IndexSearch {
    Found,  // the element is to be shown
    NoSuchIndex,  // not an element slot: below 1, above EquipCount, or not a number
    Unused,  // a slot without a name
};
// Every slot 1..EquipCount can be found; slot 0 is never an element.
IndexSearch SearchIndexEquip(const Tables& tables, std::optional<qint16> index);
// The message for a result other than Found.
QString IndexSearchMessage(IndexSearch result);

// Elements whose trimmed name contains the trimmed word (case matters), in
// index order 1..EquipCount.
std::vector<int> SearchNameEquip(const Tables& tables, const QString& word);

// Elements one of whose twelve channels or one of whose sensors' three source
// addresses is controller/card/channel, once per matching address, in the
// order channel j, then sensor j's addresses, for j = 0..11.
std::vector<int> SearchAdressEquip(const Tables& tables, qint16 controller, qint16 card, qint16 channel);

}  // namespace granary
