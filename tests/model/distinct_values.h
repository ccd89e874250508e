#pragma once
// Fills record members with values that differ from their neighbours', for
// round trips that must show a member read into another member's place.
#include "model/equip_record.h"
#include "model/equip_state.h"

#include <array>
#include <type_traits>

namespace granary {

class DistinctValues
{
public:
    template <class... T> void operator()(T&... members) { (Fill(members), ...); }

private:
    template <class T>
        requires std::is_arithmetic_v<T>
    void Fill(T& v)
    {
        ++n_;
        if constexpr (std::is_floating_point_v<T>)
            v = T(n_) + T(0.25);
        else
            v = static_cast<T>(n_ * 0x9E3779B1u);  // an odd factor: the low bytes differ too, sign bits vary
    }
    template <class T, size_t N> void Fill(std::array<T, N>& items)
    {
        for (T& v : items)
            Fill(v);
    }
    void Fill(ChanRecord& c) { (*this)(c.Flags, c.Controller, c.Card, c.Channel); }
    void Fill(ByteAddrRecord& b) { (*this)(b.Flags, b.Controller, b.Card, b.Channel); }
    void Fill(SensorStateEntry& e) { (*this)(e.State, e.Value1, e.Value2); }

    quint32 n_ = 0;
};

}  // namespace granary
