/*
 * Turns little-endian bytes into typed values and back, whatever the byte order of the host. Reads
 * go through Take, the one place that checks the bounds and moves the position. After a failed
 * read the reader stays at the end with its flag cleared, so a caller may read a whole record and
 * test Ok() once. The writer appends to the caller's array and keeps no position of its own.
 */
#include "util/packed.h"

#include "util/cp1251.h"

#include <QtEndian>
#include <cstring>

namespace granary {

// A null pointer or a negative size makes an empty buffer, so Take refuses the first read of one
// byte or more.
PackedReader::PackedReader(const char* data, qsizetype size)
    : data_(data)
    , size_(data ? qMax<qsizetype>(size, 0) : 0)
{
}

// Only the pointer is kept: the array must outlive the reader and stay unchanged.
PackedReader::PackedReader(const QByteArray& bytes)
    : PackedReader(bytes.constData(), bytes.size())
{
}

bool PackedReader::Take(void* out, int count)
{
    // A read is whole or nothing: with 3 bytes left, I32 yields 0 and those 3 bytes are lost.
    if (count < 0 || count > size_ - pos_) {
        // A short record: the rest of it reads as zeros and the reader stays at the end.
        if (out && count > 0)
            std::memset(out, 0, static_cast<size_t>(count));
        pos_ = size_;
        ok_ = false;
        return false;
    }
    if (out && count > 0)
        std::memcpy(out, data_ + pos_, static_cast<size_t>(count));
    pos_ += count;
    return true;
}

qint16 PackedReader::I16()
{
    return static_cast<qint16>(U16());
}

quint16 PackedReader::U16()
{
    uchar b[2];
    Take(b, 2);
    return qFromLittleEndian<quint16>(b);
}

qint32 PackedReader::I32()
{
    return static_cast<qint32>(U32());
}

quint32 PackedReader::U32()
{
    uchar b[4];
    Take(b, 4);
    return qFromLittleEndian<quint32>(b);
}

quint8 PackedReader::U8()
{
    uchar b = 0;
    Take(&b, 1);
    return b;
}

float PackedReader::F32()
{
    const quint32 bits = U32();
    float v;
    // The bit pattern is copied, since a cast would convert the number: 1.0 is stored as 00 00 80
    // 3F.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double PackedReader::F64()
{
    uchar b[8];
    Take(b, 8);
    const quint64 bits = qFromLittleEndian<quint64>(b);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QString PackedReader::Text(int width)
{
    if (width <= 0)
        return {};
    QByteArray bytes(width, '\0');
    if (!Take(bytes.data(), width))
        return QString(width, QLatin1Char(' '));  // a missing fixed text reads as blanks
    return FromCp1251(bytes);
}

QByteArray PackedReader::Bytes(int count)
{
    if (count <= 0)
        return {};
    QByteArray bytes(count, '\0');
    Take(bytes.data(), count);
    return bytes;
}

void PackedReader::Skip(int count)
{
    Take(nullptr, count);
}

void PackedWriter::I16(qint16 v)
{
    U16(static_cast<quint16>(v));
}

void PackedWriter::U16(quint16 v)
{
    uchar b[2];
    qToLittleEndian(v, b);
    out_.append(reinterpret_cast<const char*>(b), 2);
}

void PackedWriter::I32(qint32 v)
{
    U32(static_cast<quint32>(v));
}

void PackedWriter::U32(quint32 v)
{
    uchar b[4];
    qToLittleEndian(v, b);
    out_.append(reinterpret_cast<const char*>(b), 4);
}

void PackedWriter::U8(quint8 v)
{
    out_.append(static_cast<char>(v));
}

void PackedWriter::F32(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
}

void PackedWriter::F64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    uchar b[8];
    qToLittleEndian(bits, b);
    out_.append(reinterpret_cast<const char*>(b), 8);
}

void PackedWriter::Text(const QString& text, int width)
{
    out_.append(FixedText(text, width));
}

void PackedWriter::Bytes(const QByteArray& bytes, int width)
{
    if (width <= 0)
        return;
    // The field takes exactly `width` bytes, so the next one keeps its place: 3 bytes at width 5
    // get two zeros.
    const qsizetype n = qMin<qsizetype>(bytes.size(), width);
    out_.append(bytes.constData(), n);
    if (n < width)
        out_.append(QByteArray(width - n, '\0'));
}

QByteArray FixedText(const QString& text, int width)
{
    if (width <= 0)
        return {};
    // Converted before it is measured, because the width counts cp1251 bytes.
    QByteArray bytes = ToCp1251(text);
    if (bytes.size() > width)
        bytes.truncate(width);
    else if (bytes.size() < width)
        bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

}  // namespace granary
