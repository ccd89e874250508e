#pragma once
// Line-by-line reading of the station's small cp1251 text files.
#include <QString>
#include <QStringList>
#include <optional>

namespace granary {

class TextLines
{
public:
    TextLines() = default;
    explicit TextLines(const QByteArray& bytes);
    // nullopt when the file cannot be opened.
    static std::optional<TextLines> Open(const QString& path);
    // Every line of the file; nullopt when it is no file or cannot be opened.
    static std::optional<QStringList> ReadAll(const QString& path);

    bool AtEnd() const { return next_ >= lines_.size(); }
    // The next line without its break (CR LF, LF or CR). Past the end the
    // previous line is given again, as the old line input left its buffer.
    QString Read();

private:
    QStringList lines_;
    qsizetype next_ = 0;
    QString last_;
};

}  // namespace granary
