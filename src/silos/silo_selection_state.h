#pragma once
// The run state a silo-selection element (element mode 71) keeps for the
// routes built through it: the destination silo chosen at a route end, whether
// that silo needs no tripper-position check, and the silo at which its tripper
// car stands; and the bottom silos chosen at a route start, which the element
// keeps in its channel rows 0..7.
#include "model/equip_record.h"
#include "model/equip_state.h"

#include <QtGlobal>

namespace granary {

inline constexpr int SiloSelectionSlots = 8;

// Destination silo number, 0 = none chosen.
inline qint16 TopSilo(const EquipStateRecord& st)
{
    return st.PosTarget;
}
inline void SetTopSilo(EquipStateRecord& st, qint16 silo)
{
    st.PosTarget = silo;
}

// Non-zero when the chosen destination silo needs no tripper-position check.
inline qint16 TopSiloDirect(const EquipStateRecord& st)
{
    return st.Flag2;
}
inline void SetTopSiloDirect(EquipStateRecord& st, qint16 direct)
{
    st.Flag2 = direct;
}

// Silo number at which the element's tripper car stands.
inline qint16 TripperSilo(const EquipStateRecord& st)
{
    return st.Value;
}
inline void SetTripperSilo(EquipStateRecord& st, qint16 silo)
{
    st.Value = silo;
}

// A bottom-silo slot (0..7) is chosen when its row's flags are non-zero; the
// row's channel word holds the silo number.
inline bool BottomSiloChosen(const EquipRecord& eq, int slot)
{
    return slot >= 0 && slot < SiloSelectionSlots && eq.Chan[size_t(slot)].Flags != 0;
}
inline qint16 BottomSilo(const EquipRecord& eq, int slot)
{
    return eq.Chan[size_t(slot)].Channel;
}

}  // namespace granary
