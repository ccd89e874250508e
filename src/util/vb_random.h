#pragma once
// The pseudo-random generator of the old run-time, reproduced exactly because
// the operator password lists were scrambled with its sequence: a 24-bit
// linear congruential generator x' = (x * 0x43FD43FD + 0xC39EC3) mod 2^24,
// each value x / 2^24, starting from 0x50000. A negative argument restarts it
// at a point taken from the argument's single-precision bits; reseeding
// replaces the middle 16 bits of the state from the number's double-precision
// bits and keeps the low byte.
#include <QtGlobal>

namespace granary {

// The three operations the password scrambling draws on.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // The next value in [0, 1).
    virtual float Next() = 0;
    // Restarts the sequence at the point `negative` fixes and returns its first value.
    virtual float Restart(float negative) = 0;
    // Reseeds from a number.
    virtual void Reseed(double number) = 0;
};

class VbRandom : public RandomSource
{
public:
    static constexpr quint32 InitialState = 0x50000;

    float Next() override;
    float Restart(float negative) override;
    void Reseed(double number) override;

    quint32 State() const { return state_; }

private:
    void Step();

    quint32 state_ = InitialState;
};

}  // namespace granary
