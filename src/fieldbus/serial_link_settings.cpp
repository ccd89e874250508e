/*
 * Turns one section of the ini file into an open port, a checked period and a list of request
 * texts. The path is resolved once at construction; Read then takes the keys in a fixed order and
 * stops at the first fault with its operator text, so an empty result means that all steps passed.
 */
#include "fieldbus/serial_link_settings.h"

#include "fieldbus/field_bus_window.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"

#include <QFileInfo>

namespace granary {

// The number must fill the whole text: " 9 " gives 9, while "9a" and an empty text give nothing.
std::optional<int> SettingNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

SerialLinkSettings::SerialLinkSettings(QString programFolder, QString section)
    : programFolder_(std::move(programFolder))
    , section_(std::move(section))
    , path_(FindFileCaseInsensitive(programFolder_ + QStringLiteral("/DATA/zizazoz_e.ini")))
{
}

QString SerialLinkSettings::Key(const QString& name) const
{
    return CIniFile().GetIniString(path_, section_, name);
}

QString SerialLinkSettings::Error(const QString& what) const
{
    return SettingsSectionError(path_, section_, what);
}

QString SerialLinkSettings::PortError() const
{
    return Error(QStringLiteral("неправильные параметры (CommPort)!!"));
}

QString SerialLinkSettings::Read(bool hasEnabledSwitch, int maxRequests, const SerialLinkPort& port)
{
    if (!QFileInfo(path_).isFile())
        return SettingsFileMissing(path_);
    // The comparison is exact, so "true" or "1" also reads as switched off.
    if (hasEnabledSwitch && Key(QStringLiteral("Enabled")) != QStringLiteral("True"))
        return QStringLiteral("Disabled");
    const std::optional<int> comPort = SettingNumber(Key(QStringLiteral("CommPort")));
    if (!comPort)
        return Error(QStringLiteral("ошибки!!"));
    const std::optional<SerialSettings> settings = ParseSerialSettings(Key(QStringLiteral("Settings")));
    if (!settings)
        return Error(QStringLiteral("неправильные параметры (CommSettings)!!"));
    if (port.link == nullptr) {
        port.port = OpenComPort(programFolder_, *comPort, *settings, port.user);
        if (!port.port)
            return PortError();
        SerialPortLink* opened = port.port.get();
        // The callback holds a raw pointer to the port that owns it and its own copy of receive,
        // so it does not depend on the caller's SerialLinkPort still existing when bytes arrive.
        opened->ReadyRead = [opened, receive = port.receive] { receive(opened->ReadAll()); };
        port.link = opened;
    }
    QString periodText = Key(QStringLiteral("Period"));
    if (periodText.isEmpty())
        periodText = QStringLiteral("1000");
    const std::optional<int> period = SettingNumber(periodText);
    if (!period || *period < 1 || *period > 0x7FFF)
        return PortError();
    period_ = *period;

    requests_.clear();
    // Empty entries are skipped but the numbers are kept: req1 and req3 alone give entries 1 and
    // 3.
    for (int n = 1; n <= maxRequests; ++n) {
        QString text = Key(QStringLiteral("req") + QString::number(n));
        if (!text.isEmpty())
            requests_.append({ n, std::move(text) });
    }
    return QString();
}

}  // namespace granary
