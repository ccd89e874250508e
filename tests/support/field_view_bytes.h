#pragma once
// Checks a per-kind view of a generic record field against the stored bytes:
// a value written through the view must land at the field's offset, with its
// width, and change no other byte of the packed record.
#include "model/equip_record.h"
#include "model/equip_state.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace granary::test {

struct PlanFieldCase
{
    const char* name;  // view and meaning, shown on failure
    std::function<void(EquipRecord&)> write;
    int offset;
    QByteArray bytes;  // little-endian, as stored
};

struct StateFieldCase
{
    const char* name;
    std::function<void(EquipStateRecord&)> write;
    int offset;
    QByteArray bytes;
};

// Empty when the write changed exactly `bytes` at `offset`; else what differs.
QString FieldBytesMismatch(const QByteArray& before, const QByteArray& after, int offset, const QByteArray& bytes);

void ExpectPlanFields(const PlanFieldCase* cases, int count);
void ExpectStateFields(const StateFieldCase* cases, int count);

template <int N> void ExpectPlanFields(const PlanFieldCase (&cases)[N])
{
    ExpectPlanFields(cases, N);
}
template <int N> void ExpectStateFields(const StateFieldCase (&cases)[N])
{
    ExpectStateFields(cases, N);
}

// The stored form of the values the tables write.
// 0x1234
inline QByteArray I16Bytes()
{
    return QByteArray::fromHex("3412");
}
// 1234.5
inline QByteArray F64Bytes()
{
    return QByteArray::fromHex("00000000004a9340");
}
// 1234.5f
inline QByteArray F32Bytes()
{
    return QByteArray::fromHex("00509a44");
}
// 0x5A
inline QByteArray U8Bytes()
{
    return QByteArray::fromHex("5a");
}

}  // namespace granary::test
