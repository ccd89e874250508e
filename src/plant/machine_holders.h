#pragma once
// Who holds each machine and fan now, the route sequencing's one record of
// it: the route whose start it runs for, the operator who switched it on
// himself, the route that let it go running, or nobody. It is written where
// the command is given: a route's start, or its start given again, that
// switches an item on makes it that route's; a start that reaches one
// another route's start runs up waits for it and leaves it that route's,
// unless that route's start is taken out while it runs up, when it passes
// to the start that waits for it; the operator's own start (his
// menu, a key, a remote command, an interlock rule's start, which the
// command layer marks as his) makes it his, also where a route holds it;
// a rebuild, "ОТМЕНА" or a workplace let go marks what the route lets go
// running released by that route; an item that has gone off (a stop, a
// failure, "ПРИОСТ.", the operator's "ВЫКЛЮЧИТЬ") is nobody's.
//
// The route marks say which routes hold an item's place in their path (the
// sequencing asks them in one place, HeldByRoute); this record says whose
// start it runs for. The sequencing owns and reads it;
// it sits here, below the command layer, because the operator's start is
// given there.
#include <QtGlobal>

#include <vector>

namespace granary {

enum class Holder : qint8
{
    Nobody,
    Route,     // the route whose start it runs for
    Operator,  // the operator switched it on himself
    Released,  // the route let it go running
};

struct MachineHold
{
    Holder holder = Holder::Nobody;
    qint16 route = -1;  // route index (0-based) of Route and Released
    // Seen running since this holder took it: once it is seen off after
    // that, it is nobody's.
    bool seenOn = false;
};

class MachineHolders
{
public:
    MachineHold Of(int e) const
    {
        return e >= 0 && size_t(e) < items_.size() ? items_[size_t(e)] : MachineHold {};
    }
    bool Is(int e, Holder h) const { return Of(e).holder == h; }
    bool RouteStarted(int e, int route) const
    {
        const MachineHold h = Of(e);
        return h.holder == Holder::Route && h.route == route;
    }
    bool ReleasedBy(int e, int route) const
    {
        const MachineHold h = Of(e);
        return h.holder == Holder::Released && h.route == route;
    }

    void ToRoute(int e, int route) { Set(e, { Holder::Route, qint16(route), false }); }
    void ToOperator(int e) { Set(e, { Holder::Operator, -1, false }); }
    void ToReleased(int e, int route) { Set(e, { Holder::Released, qint16(route), false }); }
    void ToNobody(int e) { Set(e, {}); }
    void SeenOn(int e)
    {
        if (e >= 0 && size_t(e) < items_.size())
            items_[size_t(e)].seenOn = true;
    }

    size_t Size() const { return items_.size(); }

private:
    void Set(int e, MachineHold h)
    {
        if (e < 0)
            return;
        if (size_t(e) >= items_.size())
            items_.resize(size_t(e) + 1);
        items_[size_t(e)] = h;
    }

    std::vector<MachineHold> items_;
};

}  // namespace granary
