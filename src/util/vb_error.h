#pragma once
// Numbered failures of the general classes, as the callers test them: the
// standard run-time codes, or the object-defined base plus a small number.
#include <QString>
#include <QtGlobal>

namespace granary {

// Object-defined errors start here (0x80040000, negative as a Long).
inline constexpr qint32 VbObjectError = static_cast<qint32>(0x80040000u);
inline constexpr qint32 VbErrSubscriptOutOfRange = 9;
inline constexpr qint32 VbErrKeyAlreadyPresent = 457;

struct VbError
{
    qint32 Number = 0;  // 0: no failure
    QString Source;
    QString Description;

    bool Failed() const { return Number != 0; }
    explicit operator bool() const { return Failed(); }
};

// A value, or the failure that took its place.
template <typename T> struct VbResult
{
    T Value {};
    VbError Error;

    bool Ok() const { return !Error.Failed(); }
};

}  // namespace granary
