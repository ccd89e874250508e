#pragma once
// Controllers that carry counters, pulse inputs, weighing channels or barcode
// readers: the poll steps ask only the nodes listed here.
#include <QtGlobal>
#include <array>

namespace granary {

inline constexpr int NodeListSize = 32;

struct NodeList
{
    std::array<quint8, NodeListSize> Nodes {};  // node numbers 0..31; 0 is skipped by the poll
    qint16 Count = 0;  // valid entries from index 0
};

struct NodeLists
{
    NodeList CounterNodes;  // counter.ini
    NodeList PulseNodes;  // pulse.ini
    NodeList ScalesNodes;  // scales.ini
    NodeList Scales1Nodes;  // scales1.ini
    NodeList StrokeNodes;  // stroke.ini
};

}  // namespace granary
