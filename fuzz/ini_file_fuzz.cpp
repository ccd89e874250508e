// CIniFile on arbitrary file contents: reads never fail, and a write-back
// makes the key read as written while leaving every other key as it was.
#include "util/ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

using namespace granary;

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QString path = folder.path() + QStringLiteral("/fuzz.ini");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    const CIniFile ini;
    const QString section = QStringLiteral("Раздел");
    const QString key = QStringLiteral("Key");
    const QString other = ini.GetIniString(path, QStringLiteral("GENERAL"), QStringLiteral("Name"));
    const QString before = ini.GetIniString(path, section, key);
    Require(other.size() <= 259 && before.size() <= 259);
    ini.GetIniBool(path, QStringLiteral("GENERAL"), QStringLiteral("Flag"));

    const QString value = ini.GetIniString(path, section, key, QStringLiteral("written value"), true);
    Require(before.isEmpty() ? value == QStringLiteral("written value") : value == before);
    Require(ini.GetIniString(path, section, key) == value);
    Require(ini.GetIniString(path, QStringLiteral("GENERAL"), QStringLiteral("Name")) == other);

    Require(ini.WriteIniBool(path, section, QStringLiteral("Flag"), true));
    Require(ini.GetIniBool(path, section, QStringLiteral("flag")));
    Require(ini.GetIniString(path, section, key) == value);
    Require(ini.GetIniString(path, QStringLiteral("GENERAL"), QStringLiteral("Name")) == other);
    return 0;
}
