#pragma once
// The start-phase output of one controller: switched on while machines on
// that controller run up. The hardware configuration loader creates one per
// controller and sets its address.
#include <QtGlobal>
#include <array>

namespace granary {

class CStartPhase
{
public:
    bool Exist() const { return exist_; }
    void SetExist(bool exist) { exist_ = exist; }

    quint8 Typ() const { return typ_; }
    void SetTyp(quint8 typ) { typ_ = typ; }

    // An address outside the controller's range switches the phase off for
    // good and keeps the old value: controllers 1..31, cards and channels 1..8.
    quint8 Contr() const { return contr_; }
    void SetContr(quint8 contr);
    quint8 Card() const { return card_; }
    void SetCard(quint8 card);
    quint8 Chann() const { return chann_; }
    void SetChann(quint8 chann);

private:
    bool exist_ = false;  // a new object does not exist until told
    quint8 typ_ = 0;
    quint8 contr_ = 0;
    quint8 card_ = 0;
    quint8 chann_ = 0;
};

inline constexpr int StartPhaseControllers = 31;

// One start phase per controller 1..31. The table exists only when the
// hardware configuration files were there.
struct StartPhaseTable
{
    bool Created = false;
    std::array<CStartPhase, StartPhaseControllers> Phases {};

    // The phase of controller `controller`, or nullptr when the table was not
    // created or no such controller has one.
    CStartPhase* ForController(int controller)
    {
        if (!Created || controller < 1 || controller > StartPhaseControllers)
            return nullptr;
        return &Phases[static_cast<size_t>(controller - 1)];
    }
};

}  // namespace granary
