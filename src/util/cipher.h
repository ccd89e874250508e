#pragma once
// The text scrambling of the operator password list. It is no encryption: the
// key is known to every station and the generator is a plain 24-bit linear
// congruential one, so the list only keeps passwords from being read at a
// glance. Texts are byte strings (one cp1251 byte per character).
#include "util/vb_random.h"

#include <QByteArray>

namespace granary {

class Cipher
{
public:
    // Stores the key and reseeds the generator from it.
    void KeyString(const QByteArray& key);
    void Text(const QByteArray& text) { text_ = text; }
    const QByteArray& Text() const { return text_; }

    // Combines every byte with the next draw of the generator; each byte
    // takes exactly one draw.
    void DoXor();
    // Three bytes into four printable ones (";" to "z"): the low six bits of
    // each, then their top two bits gathered in a fourth.
    void Stretch();
    // The inverse of Stretch.
    void Shrink();

private:
    void SeedFromKey();

    VbRandom random_;
    QByteArray key_;
    QByteArray text_;
};

}  // namespace granary
