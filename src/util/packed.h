#pragma once
// Little-endian packed records of fixed width, as the project files store them.
// Texts are cp1251, cut on bytes and padded with blanks.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace granary {

class PackedReader
{
public:
    PackedReader(const char* data, qsizetype size);
    explicit PackedReader(const QByteArray& bytes);

    // Reading past the end yields zeros and clears Ok(); it never reads outside the buffer.
    qint16 I16();
    quint16 U16();
    qint32 I32();
    quint32 U32();
    quint8 U8();
    float F32();
    double F64();
    QString Text(int width);        // blanks kept, as a fixed-length text is
    QByteArray Bytes(int count);
    void Skip(int count);

    qsizetype Pos() const { return pos_; }
    bool Ok() const { return ok_; }

private:
    bool Take(void* out, int count);
    const char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

class PackedWriter
{
public:
    explicit PackedWriter(QByteArray& out) : out_(out) {}

    void I16(qint16 v);
    void U16(quint16 v);
    void I32(qint32 v);
    void U32(quint32 v);
    void U8(quint8 v);
    void F32(float v);
    void F64(double v);
    void Text(const QString& text, int width);   // cp1251, cut to width bytes, blank padded
    void Bytes(const QByteArray& bytes, int width);   // zero padded / cut to width
    qsizetype Size() const { return out_.size(); }

private:
    QByteArray& out_;
};

// Fixed-width text helpers for one field of a buffer.
QByteArray FixedText(const QString& text, int width);

// Arrays of bytes and 16-bit words, packed member after member.
template <size_t N> void PutBytes(PackedWriter& w, const std::array<quint8, N>& bytes)
{
    for (const quint8 b : bytes)
        w.U8(b);
}

template <size_t N> void GetBytes(PackedReader& r, std::array<quint8, N>& bytes)
{
    for (auto& b : bytes)
        b = r.U8();
}

template <size_t N> void PutWords(PackedWriter& w, const std::array<qint16, N>& words)
{
    for (const qint16 v : words)
        w.I16(v);
}

template <size_t N> void GetWords(PackedReader& r, std::array<qint16, N>& words)
{
    for (auto& v : words)
        v = r.I16();
}

}  // namespace granary
