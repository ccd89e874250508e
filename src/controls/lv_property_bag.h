#pragma once
// The stored properties of a control placed on a window: named entries,
// names matched without regard to case, kept in the order they were written.
// A value equal to its write default is not stored; a missing entry reads as
// the read default.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace granary {

class LvPropertyBag
{
public:
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& writeDefault = QVariant());
    QVariant ReadProperty(const QString& name, const QVariant& readDefault = QVariant()) const;
    bool Contains(const QString& name) const;
    // Names in the order written, as stored (lower case).
    QStringList Names() const;
    // Names in the order they were read, as the reader spelt them.
    QStringList ReadNames() const { return readNames_; }

private:
    std::vector<std::pair<QString, QVariant>> entries_;
    mutable QStringList readNames_;
};

// Reads a stored colour whether it was kept signed (-2147483633) or unsigned
// (0x8000000F).
qint32 BagColor(const QVariant& value);
// Reads a stored boolean: True may be kept as -1, 1 or true.
bool BagBool(const QVariant& value);

}  // namespace granary
