#pragma once
// Service operations of the operator dialogs: the service access codes, the
// new start value of a counting element's pulse counter, and the forced
// state of one discrete input in demonstration mode.
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace granary {

struct PlantContext;
struct ServiceAccessCodes;

// The whole text equals the six-digit code (or, where `shortAllowed`, the
// three-digit one). Nothing is logged.
bool ServiceCodeAccepted(const ServiceAccessCodes& codes, const QString& text, bool shortAllowed);

// The counter correction's failure text.
inline const QString CounterValueRefusedText = QStringLiteral("НЕВЕРНЫЙ ВВОД ЗНАЧЕНИЯ!");
inline constexpr qint32 CounterValueLimit = 999999;

// Sets the start value of element `index`'s pulse counter to the typed
// `text`: archives "<date>   <name>  старое значение:<old>; новое значение:<new>;"
// and sends the counter start frame to the element's first channel. A text
// that is not a whole number from 0 to 999999 is refused with
// CounterValueRefusedText in the failure line, and nothing is archived or
// sent. The old value is the number the element's text field shows.
bool CorrectCounter(PlantContext& plant, int index, const QString& text);

// Channel address of the input debug window, kept for the whole run.
struct DebugChannelAddress
{
    std::array<int, 3> address { 1, 1, 1 };  // controller, card, channel, from 1
    bool set = false;
};

// The input's state as the last scan unpacked it; none for an address the
// check refuses.
std::optional<bool> ReadDebugChannel(const PlantContext& plant, const std::array<int, 3>& address);
// Forces the input in the controllers' input words (seen at the next scan).
// Refused outside demonstration mode, where the input belongs to the plant,
// and for an address the check refuses.
bool ForceDebugChannel(PlantContext& plant, DebugChannelAddress& kept, const std::array<int, 3>& address, bool on);

}  // namespace granary
