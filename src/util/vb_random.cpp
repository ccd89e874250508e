/*
 * Keeps one 24-bit state that draws advance, restarts overwrite and reseeds replace in part, so
 * what a reseed leaves depends on the draws before it.
 */
#include "util/vb_random.h"

#include <bit>
#include <cstdint>

namespace granary {

namespace {

constexpr quint32 Mask24 = 0xFFFFFF;

}  // namespace

void VbRandom::Step()
{
    // The product may wrap at 2^32 without harm: the mask keeps only its low 24 bits.
    state_ = (state_ * 0x43FD43FDu + 0xC39EC3u) & Mask24;
}

float VbRandom::Next()
{
    Step();
    return static_cast<float>(state_) / 16777216.0f;
}

float VbRandom::Restart(float negative)
{
    const quint32 bits = std::bit_cast<quint32>(negative);
    state_ = (bits + (bits >> 24)) & Mask24;
    return Next();
}

void VbRandom::Reseed(double number)
{
    const auto high = static_cast<quint32>(std::bit_cast<std::uint64_t>(number) >> 32);
    const quint32 mixed = ((high & 0xFFFF) ^ (high >> 16)) << 8;
    state_ = (state_ & 0xFF) | (mixed & 0xFFFF00);
}

}  // namespace granary
