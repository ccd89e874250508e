#pragma once
// The settings every master on a serial line reads from its own section of
// zizazoz_e.ini in the program's DATA folder, read here once so that the
// masters cannot drift apart: the switch Enabled (where the link has one),
// CommPort and Settings of the port, Period of the transmit timer and the
// texts of the cyclic requests req1..reqN. Each master parses its requests
// itself, as each line speaks its own protocol.
#include "link/serial_port.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace granary {

class ByteLink;

// A whole number of a setting; blanks around it are allowed.
std::optional<int> SettingNumber(const QString& text);

// A setting "req<Number>" that holds text.
struct CyclicRequestText
{
    int Number = 0;
    QString Text;
};

// The master's own port. It is opened only when `link` is still unset: a test
// hands its own transport in beforehand.
struct SerialLinkPort
{
    std::unique_ptr<SerialPortLink>& port;
    ByteLink*& link;
    QString user;  // the link's name in the log line of a port that does not open
    std::function<void(const QByteArray&)> receive;
};

class SerialLinkSettings
{
public:
    SerialLinkSettings(QString programFolder, QString section);

    // Reads the shared keys and opens the port as soon as CommPort and
    // Settings are good. "" when the link is configured and its port open;
    // otherwise the operator's text of what is wrong, "Disabled" for a link
    // whose switch is off.
    QString Read(bool hasEnabledSwitch, int maxRequests, const SerialLinkPort& port);

    // Any further key of the section.
    QString Key(const QString& name) const;
    // The operator's text of a wrong setting of the section.
    QString Error(const QString& what) const;
    // The text of a port that does not open, of a bad period and of a bad request.
    QString PortError() const;

    // Valid once Read succeeded.
    int Period() const { return period_; }
    // The requests that hold text, in their order.
    const QList<CyclicRequestText>& Requests() const { return requests_; }

private:
    QString programFolder_;
    QString section_;
    QString path_;
    int period_ = 1000;
    QList<CyclicRequestText> requests_;
};

}  // namespace granary
