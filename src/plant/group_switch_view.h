#pragma once
// What a group switch (element mode 15, the control button with its device
// list) keeps in the generic fields of its plan record and run state: the
// list's pauses, and the start or stop run through the list.
#include "model/equip_record.h"
#include "model/equip_state.h"

namespace granary {

template <class Record> struct GroupSwitchView
{
    explicit GroupSwitchView(Record& record)
        : eq(record)
    {
    }
    Record& eq;
    // Pause between two starts and between two stops, in seconds; 0 = all at once.
    auto& StartPauseSeconds() const { return eq.Param326; }
    auto& StopPauseSeconds() const { return eq.Param328; }
};

template <class Record> struct GroupSwitchState
{
    explicit GroupSwitchState(Record& record)
        : st(record)
    {
    }
    Record& st;
    // -2 the warning bell is to sound, -1 it sounds; from 0 on the next member to switch.
    auto& Step() const { return st.Position; }
    // The members taken from the list, in switching order, and their count.
    auto& Members() const { return st.Aux; }
    auto& MemberCount() const { return st.StartCommanded; }
    // True (-1) while a start or a stop of the list is asked for.
    auto& StartRequest() const { return st.PreBell; }
    auto& StopRequest() const { return st.PreBell2; }
};

}  // namespace granary
