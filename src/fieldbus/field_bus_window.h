#pragma once
// Base of the field-bus links' windows: each is loaded once at start-up, reads
// its own settings and starts its link when configured; a link that is off
// stays unloaded.
#include <QString>

namespace granary {

// The operator's texts of a link whose settings file is missing, or whose
// section holds something wrong.
inline QString SettingsFileMissing(const QString& path)
{
    return QStringLiteral("Отсутствует  файл ") + path + QStringLiteral("  РАБОТА НЕВОЗМОЖНА!");
}
inline QString SettingsSectionError(const QString& path, const QString& section, const QString& what)
{
    return QStringLiteral("В файле ") + path + QLatin1Char('\r') + QStringLiteral("в секции [") + section
        + QStringLiteral("] ") + what;
}

class FieldBusWindow
{
public:
    virtual ~FieldBusWindow() = default;
    virtual void Load() { loaded_ = true; }
    bool Loaded() const { return loaded_; }

protected:
    void SetLoaded(bool loaded) { loaded_ = loaded; }

private:
    bool loaded_ = false;
};

}  // namespace granary
