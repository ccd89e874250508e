#include "exchange/xml_tables.h"

#include "util/cp1251.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <functional>
#include <map>
#include <vector>

namespace granary {

namespace {

using Fields = std::map<QString, QString>;

// The child elements (or attributes) of every element at `path` (names from
// the root), in document order. False when the file is missing or broken.
bool ReadRecords(const QString& file, const QStringList& path, std::vector<Fields>& records, QString* reason)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    // The tables come from Windows programs, usually in the Cyrillic code
    // page; the station decodes that page itself.
    const QByteArray prolog = bytes.left(bytes.indexOf("?>") + 2).toLower();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8.decode(bytes);
    QXmlStreamReader xml;
    if (prolog.contains("1251") || (!prolog.contains("encoding") && utf8.hasError()))
        xml.addData(FromCp1251(bytes));
    else if (!prolog.contains("encoding"))
        xml.addData(asUtf8);
    else
        xml.addData(bytes);
    QStringList stack;
    Fields* current = nullptr;
    QString field;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            stack << xml.name().toString();
            if (stack == path) {
                records.emplace_back();
                current = &records.back();
                for (const QXmlStreamAttribute& a : xml.attributes())
                    (*current)[a.name().toString()] = a.value().toString();
            } else if (current && stack.size() == path.size() + 1) {
                field = stack.last();
                (*current)[field] = QString();
            }
        } else if (xml.isCharacters() && current && stack.size() == path.size() + 1) {
            (*current)[field] += xml.text().toString();
        } else if (xml.isEndElement()) {
            if (stack == path)
                current = nullptr;
            stack.removeLast();
        }
    }
    if (xml.hasError()) {
        records.clear();
        if (reason)
            *reason = xml.errorString();
        return false;
    }
    return true;
}

// Reads /Project/Device; calls `add` per record until a DeviceId repeats or
// is no number.
bool ReadDevices(const QString& path, const QString& valueName, const std::function<bool(int, const QString&)>& add)
{
    std::vector<Fields> records;
    if (!ReadRecords(path, { QStringLiteral("Project"), QStringLiteral("Device") }, records, nullptr))
        return false;
    for (Fields& r : records) {
        bool ok = false;
        const int id = r[QStringLiteral("DeviceId")].trimmed().toInt(&ok);
        if (!ok || !add(id, r[valueName]))
            break;
    }
    return true;
}

}  // namespace

void LoadNotBellXml(const QString& path, NotBellTable& table)
{
    table.DeviceStopCommands.clear();
    table.NotBellLoaded = ReadDevices(path, QStringLiteral("DeviceStopCommand"), [&](int id, const QString& value) {
        if (table.DeviceStopCommands.contains(id))
            return false;
        table.DeviceStopCommands.insert(id, value);
        return true;
    });
}

void LoadMotoSensXml(const QString& path, MotoSensTable& table)
{
    table.MotoSensNorma.clear();
    table.MotoSensLoaded = ReadDevices(path, QStringLiteral("SensorNorma"), [&](int id, const QString& value) {
        bool ok = false;
        const int norm = value.trimmed().toInt(&ok);
        if (!ok || table.MotoSensNorma.contains(id))
            return false;
        table.MotoSensNorma.insert(id, norm);
        return true;
    });
}

bool LoadRouterCommandXml(const QString& path, RemoteReport& remote, QString* reason)
{
    remote.RouterCommands2.clear();
    if (!QFile::exists(path))
        return true;
    std::vector<Fields> records;
    if (!ReadRecords(path, { QStringLiteral("Project"), QStringLiteral("NoriyaCommand"), QStringLiteral("Command") },
            records, reason))
        return false;
    for (Fields& r : records) {
        // A command without its name or address ends the table there.
        if (!r.count(QStringLiteral("Name")) || !r.count(QStringLiteral("Addres")))
            break;
        remote.RouterCommands2.push_back({ r[QStringLiteral("Name")], r[QStringLiteral("Addres")] });
    }
    return true;
}

}  // namespace granary
