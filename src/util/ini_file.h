#pragma once
// INI files with the usual private-profile behaviour: section and key names
// match in any letter case, values are cut to 259 characters, and a default is
// used only when it is also written back into the file.
#include <QString>

namespace granary {

class CIniFile
{
public:
    QString strFullIniFileName;  // kept for the callers; the methods do not read it
    QString strInitFullProjectPath;

    QString GetIniString(const QString& iniFileName, const QString& section, const QString& key,
        const QString& defaultValue = {}, bool writeIfDefault = false) const;
    bool WriteIniString(
        const QString& iniFileName, const QString& section, const QString& key, const QString& value) const;
    bool GetIniBool(const QString& iniFileName, const QString& section, const QString& key, bool defaultValue = false,
        bool writeIfDefault = false) const;
    bool WriteIniBool(const QString& iniFileName, const QString& section, const QString& key, bool value) const;
};

}  // namespace granary
