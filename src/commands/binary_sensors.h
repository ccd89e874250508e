#pragma once
// Object model of a binary sensor with a release delay, of a sensor read as
// one code from up to three inputs, and of a machine's status code. They read
// the input image as the scan leaves it; nothing in the running station
// creates the two sensor classes yet.
#include "model/equip_record.h"

#include <QString>
#include <QtGlobal>
#include <array>

namespace granary {

struct ControllerTable;
struct Images;
struct Tables;

// The exchange records through which a caller hands an input address to
// LetAddr and receives one from GetAddr.
struct SensorAddrBuffers
{
    ChanRecord SensAddrBuffer;
    ByteAddrRecord SensByteAddrBuffer;
};

// One binary input. A rising input shows at once; a falling one shows after
// ReactionTime1 seconds, taking whatever the input is when the delay ends.
class CSens_Binary
{
public:
    const QString& name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    const QString& Message() const { return message_; }
    void SetMessage(const QString& message) { message_ = message; }

    // Takes the address from the buffer when controller 1..31, card
    // 1..MaxNumSlots and channel 1..MaxNumChannInSlot; otherwise the old
    // address stays, marked invalid.
    void LetAddr(const SensorAddrBuffers& buffers, const ControllerTable& controllers);
    void GetAddr(SensorAddrBuffers& buffers) const { buffers.SensAddrBuffer = addr_; }
    bool AddrValid() const { return addrValid_; }

    // Release delay, seconds.
    qint32 ReactionTime1() const { return reactionTime1_; }
    void SetReactionTime1(qint32 seconds) { reactionTime1_ = seconds; }
    qint32 ReactionTime2() const { return reactionTime2_; }
    void SetReactionTime2(qint32 seconds) { reactionTime2_ = seconds; }
    qint16 IndexOwner() const { return indexOwner_; }
    void SetIndexOwner(qint16 index) { indexOwner_ = index; }
    qint16 SubIndex() const { return subIndex_; }
    void SetSubIndex(qint16 slot) { subIndex_ = slot; }
    qint16 Flags() const { return flags_; }
    void SetFlags(qint16 flags) { flags_ = flags; }
    bool Repair() const { return repair_; }
    void SetRepair(bool repair) { repair_ = repair; }
    // The input is 0 in the normal state: it is inverted.
    bool Norm_0() const { return norm0_; }
    void SetNorm_0(bool inverted) { norm0_ = inverted; }

    // Current state, 0 or 1, and whether the last DetStat changed it.
    quint8 StateCode() const { return stateCode_; }
    bool News() const { return news_; }

    // Evaluates the input once; each call stands for one scan tick of
    // `cycleTimeMs`.
    void DetStat(const Images& images, qint32 cycleTimeMs);

private:
    QString name_;
    QString message_;
    ChanRecord addr_ {};
    bool addrValid_ = false;
    qint32 reactionTime1_ = 0;
    qint32 reactionTime2_ = 0;
    qint16 indexOwner_ = 0;
    qint16 subIndex_ = 0;
    qint16 flags_ = 0;
    bool repair_ = false;
    bool norm0_ = false;
    quint8 stateCode_ = 0;
    bool news_ = false;
    bool delayActive_ = false;
    qint32 delayLeft_ = 0;  // ms
    quint8 prevState_ = 0;
};

// Up to three inputs read as one code: 1 for input 2, 2 for input 1, 4 for
// input 0 when Dimension is 3. Indexed members outside their range (0..7,
// addresses 0..2) read as empty and ignore writes.
class CSens_BinaryComb
{
public:
    static constexpr int Inputs = 3;
    static constexpr int Codes = 8;

    const QString& name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    qint16 Dimension() const { return dimension_; }
    void SetDimension(qint16 inputs) { dimension_ = inputs; }
    QString Message(int i) const;
    void SetMessage(int i, const QString& message);

    // Input i (0..2) from the byte address buffer, under the same rule as CSens_Binary.
    void LetAddr(int i, const SensorAddrBuffers& buffers, const ControllerTable& controllers);
    void GetAddr(int i, SensorAddrBuffers& buffers) const;
    bool AddrValid(int i) const;

    qint32 ReactionTime1(int i) const;
    void SetReactionTime1(int i, qint32 value);
    qint32 ReactionTime2(int i) const;
    void SetReactionTime2(int i, qint32 value);
    qint16 IndexOwner() const { return indexOwner_; }
    void SetIndexOwner(qint16 index) { indexOwner_ = index; }
    qint16 SubIndex() const { return subIndex_; }
    void SetSubIndex(qint16 slot) { subIndex_ = slot; }
    qint16 Flags(int i) const;
    void SetFlags(int i, qint16 flags);
    bool Repair(int i) const;
    void SetRepair(int i, bool repair);

    // The combined code of the inputs as the image holds them now.
    quint8 status(const Images& images) const;
    bool News() const { return false; }

private:
    static bool InCodes(int i) { return i >= 0 && i < Codes; }
    static bool InInputs(int i) { return i >= 0 && i < Inputs; }

    QString name_;
    qint16 dimension_ = 0;
    std::array<QString, Codes> messages_ {};
    std::array<ByteAddrRecord, Inputs> addr_ {};
    std::array<bool, Inputs> addrValid_ {};
    std::array<qint32, Codes> reactionTime1_ {};
    std::array<qint32, Codes> reactionTime2_ {};
    qint16 indexOwner_ = 0;
    qint16 subIndex_ = 0;
    std::array<qint16, Codes> flags_ {};
    std::array<bool, Codes> repair_ {};
};

// Status code of a machine: its kind (PictureType 1, 8, 10, 13, 14, 16, 17,
// 19 or 29) when the element is a machine picture (Mode 1) whose channel 0 is
// fully addressed; 0 otherwise.
class CMachine
{
public:
    qint16 DetStat(const Tables& tables, int indxMachine) const;
};

}  // namespace granary
