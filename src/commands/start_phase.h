#pragma once
// The start-phase output of one controller: switched on while machines on
// that controller run up, and off when the last of them has finished. The
// hardware configuration loader creates one per controller and sets its
// address; the scan calls OnPh when a machine's start delay has run out and
// OffPh when its run-up time has.
#include <QList>
#include <QtGlobal>
#include <array>

namespace granary {

struct PlantContext;

class CStartPhase
{
public:
    // False switches every method off; the users are then left alone.
    bool Exist() const { return exist_; }
    void SetExist(bool exist) { exist_ = exist; }
    // Number of current users.
    int Count() const { return static_cast<int>(users_.size()); }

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

    // Machine `index` needs the phase: it becomes a user and the output goes
    // on (the frame twice), also when it was on already.
    void OnPh(PlantContext& plant, int index);
    // Machine `index` has run up: once no user is left the output goes off
    // (the frame twice), whether or not the item was a user.
    void OffPh(PlantContext& plant, int index);

    // Users are equipment indices, and 65536 + n for route n; each at most once.
    void AddEquip(int index);
    void AddRoute(int route);
    void ExtractEquip(int index);
    void ExtractRoute(int route);

private:
    void Add(qint32 user);
    void Extract(qint32 user);
    void SendOutput(PlantContext& plant, int value) const;

    bool exist_ = false;  // a new object does not exist until told
    quint8 typ_ = 0;
    quint8 contr_ = 0;
    quint8 card_ = 0;
    quint8 chann_ = 0;
    QList<qint32> users_;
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
