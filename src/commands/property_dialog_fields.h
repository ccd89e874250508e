#pragma once
// What the property dialogs of flaps, gates and pipe positions share: the
// number read from a box, the address boxes of the channel rows, the fixed
// texts of the record, and the save that changes the element in memory and
// in the plan file together.
#include "model/equip_record.h"

#include <QString>
#include <optional>

namespace granary {

struct ControllerTable;
struct PlantContext;

// A box's number. The text is numeric when it is a number in the system's
// number format (comma or point); its value is its leading number with the
// point as the only decimal point, so "12,6" counts 12 and "12.6" counts 13
// (halves to even). Value is nullopt when that number does not fit 16 bits.
struct BoxNumber
{
    bool Numeric = false;
    std::optional<qint16> Value;
};
BoxNumber ReadBoxNumber(const QString& text);

// The text of an address box for a stored number: empty for 0.
QString AddressBoxText(qint16 value);

// Upper bounds of a channel address; each part starts at 1.
struct AddressLimits
{
    qint16 Controller = 31;
    qint16 Card = 8;
    qint16 Channel = 8;
};
AddressLimits ControllerAddressLimits(const ControllerTable& controllers);

// The three boxes of one channel row: controller, card, channel.
struct AddressRowTexts
{
    QString Controller;
    QString Card;
    QString Channel;
    friend bool operator==(const AddressRowTexts&, const AddressRowTexts&) = default;
};

// Row texts of a stored row, each box empty for 0.
AddressRowTexts StoredAddressTexts(const ChanRecord& row);

// Takes a row's typed texts into `row`: an empty or non-numeric box leaves
// its field, a number within its bounds is stored. False when a numeric box
// lies outside its bounds or beyond 16 bits; its field is then not changed.
bool TakeAddressRow(ChanRecord& row, const AddressRowTexts& texts, const AddressLimits& limits);

// Travel time-out of a flap or gate-built pipe, in seconds: a numeric text
// outside 1..255 gives 30; any other text its leading number (0 when none).
qint16 TimeOutFromBox(const QString& text);

// A fixed text field of the record as a dialog stores it: left-aligned,
// padded with blanks and cut at the field's width.
QString PlanFieldText(const QString& text, int width);

// Stores a dialog's changed copy of element `index`: the element in memory
// and its record in <ProjectBase>.pln11 change together, or neither. False
// with the reason in `failure` when the plan record could not be written;
// the element then stays as it was.
bool StoreElementRecord(PlantContext& plant, int index, const EquipRecord& changed, QString* failure);

}  // namespace granary
