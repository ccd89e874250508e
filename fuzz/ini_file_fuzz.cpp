// CIniFile's rules on arbitrary file contents, in memory: reads never fail,
// and a write-back makes the key read as written while leaving every other
// key as it was.
#include "util/ini_file.h"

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
    IniText ini(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString section = QStringLiteral("Раздел");
    const QString key = QStringLiteral("Key");
    const QString other = ini.GetIniString(QStringLiteral("GENERAL"), QStringLiteral("Name"));
    const QString before = ini.GetIniString(section, key);
    Require(other.size() <= 259 && before.size() <= 259);
    ini.GetIniBool(QStringLiteral("GENERAL"), QStringLiteral("Flag"));

    const QString value = ini.GetIniString(section, key, QStringLiteral("written value"), true);
    Require(before.isEmpty() ? value == QStringLiteral("written value") : value == before);
    Require(ini.GetIniString(section, key) == value);
    Require(ini.GetIniString(QStringLiteral("GENERAL"), QStringLiteral("Name")) == other);

    Require(ini.WriteIniBool(section, QStringLiteral("Flag"), true));
    Require(ini.GetIniBool(section, QStringLiteral("flag")));
    Require(ini.GetIniString(section, key) == value);
    Require(ini.GetIniString(QStringLiteral("GENERAL"), QStringLiteral("Name")) == other);

    // The changed text reads the same when taken up afresh, as the file would.
    IniText again(ini.Bytes());
    Require(again.GetIniString(section, key) == value);
    Require(again.GetIniString(QStringLiteral("GENERAL"), QStringLiteral("Name")) == other);
    return 0;
}
