#pragma once
// A transport double for the serial masters: always open, keeps every write.
#include "link/byte_link.h"

#include <QByteArray>
#include <QList>

namespace granary::test {

class RecordingLink : public ByteLink
{
public:
    bool IsOpen() const override { return open; }
    qint64 BytesToWrite() const override { return 0; }
    bool Write(const QByteArray& bytes) override
    {
        if (!open || failWrites)
            return false;
        written.append(bytes);
        return true;
    }
    QByteArray ReadAll() override { return {}; }

    QList<QByteArray> written;
    bool open = true;
    bool failWrites = false;
};

}  // namespace granary::test
