#pragma once
// The seam between the controller protocol and a byte transport: the serial
// port of the controller network, and in tests a pseudo-terminal or a
// recording double. Framing stays with the protocol; the transport only moves bytes.
#include <QByteArray>
#include <QtGlobal>

namespace granary {

class ByteLink
{
public:
    virtual ~ByteLink() = default;
    virtual bool IsOpen() const = 0;
    // Bytes written earlier that have not left the transport yet.
    virtual qint64 BytesToWrite() const = 0;
    virtual bool Write(const QByteArray& bytes) = 0;
    // Everything received and not read yet.
    virtual QByteArray ReadAll() = 0;
};

}  // namespace granary
