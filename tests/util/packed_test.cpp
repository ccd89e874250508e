/*
 * Pins the packed record format to exact bytes: little-endian numbers, text of one Windows-1251
 * byte a character filled up with spaces, raw bytes filled up with zeros. The record holds no
 * types or widths, so a reader has to ask for the same fields, in the same order and widths, as
 * the writer put in. PackedWriter appends to the caller's buffer, and PackedReader walks such
 * bytes with a position and an Ok() that stays false after a failed read. PackArchive and
 * UnpackArchive offer the same calls for both directions, so one field list serves packing and
 * unpacking.
 */
#include "util/packed.h"

#include <gtest/gtest.h>
#include <limits>

namespace granary {
namespace {

TEST(Packed, RoundTripEveryField)
{
    QByteArray buf;
    PackedWriter w(buf);
    w.I16(-2);
    w.U16(0xBEEF);
    w.I32(-100000);
    w.U32(0xDEADBEEF);
    w.U8(0xAB);
    w.F32(1.5f);
    w.F64(-2.25);
    // Five letters in a width of 8 leave three 0x20 bytes; the next name is cut to its first 4
    // letters.
    w.Text(QStringLiteral("Нория"), 8);
    w.Text(QStringLiteral("ОченьДлинноеИмя"), 4);
    w.Bytes(QByteArray("\x01\x02", 2), 4);
    // The fields stand without alignment gaps: the float follows the single byte directly, at
    // offset 13. The sum is 41.
    ASSERT_EQ(w.Size(), 2 + 2 + 4 + 4 + 1 + 4 + 8 + 8 + 4 + 4);

    // Every byte where the record format puts it.
    const QByteArray expected = QByteArray::fromHex("feff"
                                                    "efbe"
                                                    "6079feff"
                                                    "efbeadde"
                                                    "ab"
                                                    "0000c03f"
                                                    "000000000000"
                                                    "02c0"
                                                    "cdeef0e8ff202020"
                                                    "cef7e5ed"
                                                    "01020000");
    EXPECT_EQ(buf.toHex(), expected.toHex());

    PackedReader r(buf);
    EXPECT_EQ(r.I16(), -2);
    EXPECT_EQ(r.U16(), 0xBEEF);
    EXPECT_EQ(r.I32(), -100000);
    EXPECT_EQ(r.U32(), 0xDEADBEEFu);
    EXPECT_EQ(r.U8(), 0xAB);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_EQ(r.F64(), -2.25);
    // The filling spaces come back as part of the text, so a caller that wants the bare name has
    // to trim it.
    EXPECT_EQ(r.Text(8), QStringLiteral("Нория   "));
    EXPECT_EQ(r.Text(4), QStringLiteral("Очен"));
    EXPECT_EQ(r.Bytes(4), QByteArray("\x01\x02\x00\x00", 4));
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Pos(), buf.size());

    // Re-encoding what was read gives the same bytes.
    QByteArray again;
    PackedWriter w2(again);
    PackedReader r2(buf);
    w2.I16(r2.I16());
    w2.U16(r2.U16());
    w2.I32(r2.I32());
    w2.U32(r2.U32());
    w2.U8(r2.U8());
    w2.F32(r2.F32());
    w2.F64(r2.F64());
    w2.Text(r2.Text(8), 8);
    w2.Text(r2.Text(4), 4);
    w2.Bytes(r2.Bytes(4), 4);
    EXPECT_EQ(again, buf);
}

TEST(Packed, ExtremeValues)
{
    QByteArray buf;
    PackedWriter w(buf);
    // The minimum has only its sign bit set, so -32768 shows a lost or misplaced high byte at
    // once.
    w.I16(std::numeric_limits<qint16>::min());
    w.I32(std::numeric_limits<qint32>::min());
    w.F64(std::numeric_limits<double>::infinity());
    PackedReader r(buf);
    EXPECT_EQ(r.I16(), std::numeric_limits<qint16>::min());
    EXPECT_EQ(r.I32(), std::numeric_limits<qint32>::min());
    EXPECT_EQ(r.F64(), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(r.Ok());
}

TEST(Packed, ReadingPastTheEndYieldsZeros)
{
    // The buffer is a slice of a larger one: the byte after it must never be read.
    const QByteArray backing("\x01\x02\x03\xFF\xFF\xFF\xFF\xFF", 8);
    // The length given is 3, though five 0xFF bytes follow in memory; a read beyond it would show
    // up as a nonzero value.
    PackedReader r(backing.constData(), 3);
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.I32(), 0);  // only one byte left: nothing of it is used
    EXPECT_FALSE(r.Ok());
    // The failed read moves the position to the end, so the U8 below yields 0 and not the leftover
    // 0x03.
    EXPECT_EQ(r.Pos(), 3);
    EXPECT_EQ(r.U8(), 0);
    EXPECT_EQ(r.F64(), 0.0);
    EXPECT_EQ(r.Bytes(3), QByteArray(3, '\0'));
    // Text past the end is spaces, as an empty text field would be stored, while Bytes gives zeros
    // of the width asked.
    EXPECT_EQ(r.Text(3), QStringLiteral("   "));
    EXPECT_FALSE(r.Ok());
}

TEST(Packed, SkipAndBadCounts)
{
    const QByteArray buf("\x01\x02\x03\x04", 4);
    PackedReader r(buf);
    r.Skip(2);
    EXPECT_EQ(r.U8(), 3);
    EXPECT_TRUE(r.Text(0).isEmpty());
    // A width of zero or less reads nothing and is no failure, unlike the negative Skip below.
    EXPECT_TRUE(r.Bytes(-5).isEmpty());
    EXPECT_TRUE(r.Ok());
    r.Skip(-1);
    EXPECT_FALSE(r.Ok());

    // A null pointer counts as an empty buffer, whatever length comes with it.
    PackedReader empty(nullptr, 10);
    EXPECT_EQ(empty.U32(), 0u);
    EXPECT_FALSE(empty.Ok());
}

TEST(Packed, FixedTextHelpers)
{
    EXPECT_EQ(FixedText(QStringLiteral("ab"), 4), QByteArray("ab  "));
    EXPECT_EQ(FixedText(QStringLiteral("abcdef"), 4), QByteArray("abcd"));
    EXPECT_EQ(FixedText(QStringLiteral("ab"), 0), QByteArray());
    // One byte for the letter leaves room for one space; in UTF-8 it would fill both bytes.
    EXPECT_EQ(FixedText(QStringLiteral("Ж"), 2), QByteArray("\xC6 "));
}

// A record of every kind of field, with its one field list.
struct ArchiveSample
{
    qint16 A = 0;
    quint16 B = 0;
    qint32 C = 0;
    quint32 D = 0;
    quint8 E = 0;
    float F = 0;
    double G = 0;
    QString H;
    std::array<quint8, 3> I {};
    std::array<qint16, 2> J {};
    // Compares every member, so a field added to the struct but left out of SampleFields fails the
    // round trip once the sample gives it a value other than its default.
    friend bool operator==(const ArchiveSample&, const ArchiveSample&) = default;
};

// Sample is deduced as const when packing and as mutable when unpacking. The order of the calls is
// the record's layout.
template <class Archive, class Sample> void SampleFields(Archive& a, Sample& s)
{
    a.I16(s.A);
    a.U16(s.B);
    a.I32(s.C);
    a.U32(s.D);
    a.U8(s.E);
    a.Pad(1);
    a.F32(s.F);
    a.F64(s.G);
    a.Text(s.H, 6);
    a.Bytes(s.I);
    a.Words(s.J);
    a.Pad(2);
}

TEST(Packed, OneFieldListPacksAndUnpacks)
{
    // The text already fills its 6 characters; a shorter one would come back with spaces added and
    // differ from s.
    const ArchiveSample s { -2, 0xBEEF, -100000, 0xDEADBEEF, 0xAB, 1.5f, -2.25, QStringLiteral("Нория "),
        { 1, 2, 3 }, { -1, 0x1234 } };
    QByteArray bytes;
    PackArchive pack(bytes);
    SampleFields(pack, s);
    // The padding takes offset 13 and offsets 39 and 40, the bytes overwritten below.
    EXPECT_EQ(pack.Pos(), 41);
    EXPECT_EQ(bytes.toHex(),
        QByteArray("feff"
                   "efbe"
                   "6079feff"
                   "efbeadde"
                   "ab"
                   "00"  // padding
                   "0000c03f"
                   "00000000000002c0"
                   "cdeef0e8ff20"
                   "010203"
                   "ffff3412"
                   "0000"));  // padding

    // Padding is skipped, whatever it holds.
    bytes[13] = '\x55';
    bytes[40] = '\x55';
    UnpackArchive unpack(bytes);
    ArchiveSample back;
    SampleFields(unpack, back);
    EXPECT_TRUE(unpack.Ok());
    EXPECT_EQ(unpack.Pos(), 41);
    EXPECT_EQ(back, s);

    // A short image reads as zeros where it ends and says so.
    UnpackArchive shortImage(QByteArrayView(bytes).first(6));
    ArchiveSample cut;
    SampleFields(shortImage, cut);
    EXPECT_FALSE(shortImage.Ok());
    EXPECT_EQ(cut.B, 0xBEEF);
    // Six bytes hold A, B and half of C; the half is dropped, not taken as a partial number.
    EXPECT_EQ(cut.C, 0);
    EXPECT_EQ(cut.H, QStringLiteral("      "));
}

}  // namespace
}  // namespace granary
