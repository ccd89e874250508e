/*
 * Loads three XML files into in-memory tables of device settings and remote commands. ReadRecords
 * does the parsing for all of them: it settles the encoding, walks the document once and returns a
 * name-to-text map for each element at the given path. ReadDevices adds the handling of ids for
 * the two device tables, whose loaders pass a callback that stores a record or stops the reading;
 * LoadRouterCommandXml calls ReadRecords once per section. Each loader clears its target first, so
 * a failed load leaves empty tables and no old entries.
 */
#include "exchange/xml_tables.h"

#include "util/atomic_file.h"
#include "util/cp1251.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcXmlTables, "granary.exchange.xml")

using Fields = std::map<QString, QString>;

// The child elements (or attributes) of every element at `path` (names from
// the root), in document order. False when the file is missing or broken.
bool ReadRecords(const QString& file, const QStringList& path, std::vector<Fields>& records, QString* reason)
{
    QFile f(file);
    if (!OpenPlainFile(f)) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QByteArray bytes = f.readAll();
    // The tables come from Windows programs, usually in the Cyrillic code
    // page; the station decodes that page itself.
    const QByteArray prolog = bytes.left(bytes.indexOf("?>") + 2).toLower();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Decoded before the choice below, because hasError only tells about bytes that have already
    // been through the decoder.
    const QString asUtf8 = utf8.decode(bytes);
    QXmlStreamReader xml;
    // The code page is used when the prolog names it, or when no encoding is named and the bytes
    // are not valid UTF-8. With any other named encoding the reader gets the raw bytes and decodes
    // them itself.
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
                // An element at `path` cannot contain another at the same path, so one record is
                // open at a time. The pointer is taken anew after each emplace_back, which may
                // move the vector's elements.
                current = &records.back();
                for (const QXmlStreamAttribute& a : xml.attributes())
                    (*current)[a.name().toString()] = a.value().toString();
            } else if (current && stack.size() == path.size() + 1) {
                // The field starts empty, so a child replaces an attribute or an earlier child of
                // the same name. Its text is then appended, as the reader may deliver it in
                // several pieces; text of deeper elements is skipped.
                field = stack.last();
                (*current)[field] = QString();
            }
        } else if (xml.isCharacters() && current && stack.size() == path.size() + 1) {
            (*current)[field] += xml.text().toString();
        } else if (xml.isEndElement()) {
            // Compared before the name is taken off the stack, since the closing element must
            // still be part of the path.
            if (stack == path)
                current = nullptr;
            stack.removeLast();
        }
    }
    if (xml.hasError()) {
        // An error near the end of the file also discards the records read before it.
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
        // A missing DeviceId reads as an empty string through the map's operator[], fails the
        // conversion and ends the reading.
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
        // Tested before the insert, because QHash::insert would replace the first entry's value.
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
        // A missing or non-numeric norm ends the reading just as a repeated id does; the entries
        // before it stay.
        if (!ok || table.MotoSensNorma.contains(id))
            return false;
        table.MotoSensNorma.insert(id, norm);
        return true;
    });
}

bool LoadRouterCommandXml(const QString& path, RemoteReport& remote, QString* reason)
{
    remote.RouterCommands.clear();
    remote.RouterCommands2.clear();
    remote.Auto.clear();
    std::vector<Fields> records[3];
    const QString project = QStringLiteral("Project");
    const QString command = QStringLiteral("Command");
    const QString sections[3] = { QStringLiteral("RouterCommand"), QStringLiteral("NoriyaCommand"), QStringLiteral("Auto") };
    if (!ReadRecords(path, { project, sections[0], command }, records[0], reason))
        return false;
    // The results are not needed: a failed read leaves the list empty, and the loop below treats
    // that as a section without commands.
    ReadRecords(path, { project, sections[1], command }, records[1], nullptr);
    ReadRecords(path, { project, sections[2], command }, records[2], nullptr);
    // Has to run before `get`, whose operator[] adds an empty string for a missing name. A field
    // that is present but empty passes.
    const auto has = [](const Fields& r, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (!r.count(QString::fromLatin1(n)))
                return false;
        }
        return true;
    };
    const auto get = [](Fields& r, const char* name) { return r[QString::fromLatin1(name)]; };
    // The tables are read in this order and the reading stops at the first
    // section without commands, at a command short of a field and at a
    // repeated Auto key: site files are written that way and rely on it.
    for (int s = 0; s < 3; ++s) {
        if (records[s].empty()) {
            qCWarning(lcXmlTables).noquote() << "RouterCommand.xml: no commands in section" << sections[s]
                                             << "- the tables after it are not read";
            return true;
        }
        for (Fields& r : records[s]) {
            if (s == 0) {
                if (!has(r, { "Name", "ListRouter" }))
                    return true;
                remote.RouterCommands.push_back({ get(r, "Name"), get(r, "ListRouter") });
            } else if (s == 1) {
                if (!has(r, { "Name", "Addres" }))
                    return true;
                remote.RouterCommands2.push_back({ get(r, "Name"), get(r, "Addres") });
            } else {
                if (!has(r, { "Index", "NameAuto", "SensorPlat", "SensorStateWork" }))
                    return true;
                AutoCommandRow row { get(r, "Index"), get(r, "NameAuto"), get(r, "SensorPlat"), get(r, "SensorStateWork") };
                // Either match is enough: after index "1" with name "A", a row "2", "A" ends the
                // reading. Keys are compared as text, so "1" and "01" differ.
                const bool repeated = std::any_of(remote.Auto.begin(), remote.Auto.end(),
                    [&row](const AutoCommandRow& a) { return a.NameAuto == row.NameAuto || a.Index == row.Index; });
                if (repeated) {
                    qCWarning(lcXmlTables).noquote() << "RouterCommand.xml: Auto entry" << row.NameAuto << row.Index
                                                     << "repeats an earlier one - the rest is not read";
                    return true;
                }
                remote.Auto.push_back(row);
            }
        }
    }
    return true;
}

}  // namespace granary
