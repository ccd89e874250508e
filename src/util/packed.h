#pragma once
// Little-endian packed records of fixed width, as the project files store them.
// Texts are cp1251, cut on bytes and padded with blanks.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <concepts>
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

// One field list per record serves both directions, so that a field's place,
// width and order are written once:
//
//     template <class Archive, class Record> void Fields(Archive& a, Record& r)
//     {
//         a.I16(r.Count);
//         a.Text(r.Name, 32);
//     }
//
// run with a PackArchive over a const record, or with an UnpackArchive over one
// to fill. Each call names the packed width; the unpacking side only binds to a
// member of exactly that type, and the packing side refuses a conversion, so a
// list that names the wrong width does not build.
class PackArchive
{
public:
    explicit PackArchive(QByteArray& out) : w_(out) {}

    void I16(const std::same_as<qint16> auto& v) { w_.I16(v); }
    void U16(const std::same_as<quint16> auto& v) { w_.U16(v); }
    void I32(const std::same_as<qint32> auto& v) { w_.I32(v); }
    void U32(const std::same_as<quint32> auto& v) { w_.U32(v); }
    void U8(const std::same_as<quint8> auto& v) { w_.U8(v); }
    void F32(const std::same_as<float> auto& v) { w_.F32(v); }
    void F64(const std::same_as<double> auto& v) { w_.F64(v); }
    void Text(const QString& text, int width) { w_.Text(text, width); }
    template <size_t N> void Bytes(const std::array<quint8, N>& bytes)
    {
        for (const quint8 b : bytes)
            w_.U8(b);
    }
    template <size_t N> void Words(const std::array<qint16, N>& words)
    {
        for (const qint16 v : words)
            w_.I16(v);
    }
    // Bytes no member holds, such as alignment: written as zeros, skipped on reading.
    void Pad(int count)
    {
        for (int i = 0; i < count; ++i)
            w_.U8(0);
    }

    qsizetype Pos() const { return w_.Size(); }

private:
    PackedWriter w_;
};

class UnpackArchive
{
public:
    // Reading past the end yields zeros and clears Ok(), as PackedReader does.
    explicit UnpackArchive(QByteArrayView bytes) : r_(bytes.data(), bytes.size()) {}

    void I16(qint16& v) { v = r_.I16(); }
    void U16(quint16& v) { v = r_.U16(); }
    void I32(qint32& v) { v = r_.I32(); }
    void U32(quint32& v) { v = r_.U32(); }
    void U8(quint8& v) { v = r_.U8(); }
    void F32(float& v) { v = r_.F32(); }
    void F64(double& v) { v = r_.F64(); }
    void Text(QString& text, int width) { text = r_.Text(width); }
    template <size_t N> void Bytes(std::array<quint8, N>& bytes)
    {
        for (auto& b : bytes)
            b = r_.U8();
    }
    template <size_t N> void Words(std::array<qint16, N>& words)
    {
        for (auto& v : words)
            v = r_.I16();
    }
    void Pad(int count) { r_.Skip(count); }

    qsizetype Pos() const { return r_.Pos(); }
    bool Ok() const { return r_.Ok(); }

private:
    PackedReader r_;
};

}  // namespace granary
