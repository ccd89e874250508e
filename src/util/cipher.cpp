/*
 * Scrambles the held text in place and turns it back, in two layers: an XOR with the generator's
 * draws, and a packing into printable characters. The draws run on from one DoXor to the next, so
 * undoing an XOR needs KeyString again first, to restart the same sequence. Text scrambled by
 * DoXor and then Stretch is read back by KeyString, Shrink and DoXor, in that order.
 */
#include "util/cipher.h"

#include <cmath>

namespace granary {

namespace {

constexpr int Base = 59;  // ";": the smallest printable character of the scrambled text

char Printable(int sixBits)
{
    return static_cast<char>(sixBits + Base);
}

int Code(const QByteArray& text, qsizetype at)
{
    return at >= 0 && at < text.size() ? static_cast<quint8>(text.at(at)) - Base : 0;
}

}  // namespace

void Cipher::KeyString(const QByteArray& key)
{
    key_ = key;
    SeedFromKey();
}

void Cipher::SeedFromKey()
{
    random_.Reseed(random_.Restart(-1.0f));
    for (char ch : key_) {
        const auto c = static_cast<float>(static_cast<quint8>(ch));
        // Drawn before the reseed, so what a key byte does depends on the bytes before it.
        const float r = random_.Next();
        const float x = -(r * c);
        random_.Reseed(random_.Restart(x));
    }
}

void Cipher::DoXor()
{
    for (char& ch : text_) {
        const float r = random_.Next();
        const int mask = static_cast<int>(std::floor(r * 256.0f));
        ch = static_cast<char>(static_cast<quint8>(ch) ^ mask);
    }
}

void Cipher::Stretch()
{
    QByteArray out;
    const qsizetype n = text_.size();
    out.reserve(n + (n + 2) / 3);
    for (qsizetype g = 0; g < n; g += 3) {
        const int b1 = static_cast<quint8>(text_.at(g));
        const int b2 = g + 1 < n ? static_cast<quint8>(text_.at(g + 1)) : 0;
        const int b3 = g + 2 < n ? static_cast<quint8>(text_.at(g + 2)) : 0;
        const qsizetype inGroup = qMin<qsizetype>(3, n - g);
        out.append(Printable(b1 & 63));
        if (inGroup > 1)
            out.append(Printable(b2 & 63));
        if (inGroup > 2) {
            out.append(Printable(b3 & 63));
            // The bytes C1 42 83 (hex) have top bits 3, 1 and 2: 3*16 + 1*4 + 2 = 54, and the
            // group becomes "<=>q".
            out.append(Printable((b1 / 64) * 16 | (b2 / 64) * 4 | (b3 / 64)));
        } else {
            out.append(Printable((b1 / 64) * 16 | (b2 / 64) * 4));
        }
    }
    text_ = out;
}

void Cipher::Shrink()
{
    const qsizetype s = text_.size();
    if (s < 2) {
        text_.clear();
        return;
    }
    // One character in each group carries top bits, a short last group included: 6 characters give
    // 5 - 1 = 4 bytes.
    const qsizetype n = (s - 1) - (s - 1) / 4;
    QByteArray out;
    out.reserve(n);
    // Positions are 1-based as the stored layout counts them.
    qsizetype j = 0;
    qsizetype m = 0;
    int k = 0;
    for (qsizetype i = 1; i <= n; ++i) {
        ++j;
        const int c = Code(text_, j - 1);
        int top = 0;
        switch (i % 3) {
        case 1:
            // The gathered top bits stand fourth in a full group but last in a short one, hence
            // the cap at the text's end.
            m = qMin(m + 4, s);
            k = Code(text_, m - 1);
            top = ((k / 16) & 3) * 64;
            break;
        case 2:
            top = ((k / 4) & 3) * 64;
            break;
        default:
            top = (k & 3) * 64;
            ++j;
            break;
        }
        out.append(static_cast<char>((c | top) & 0xFF));
    }
    text_ = out;
}

}  // namespace granary
