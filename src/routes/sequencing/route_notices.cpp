/*
 * Composes a route notice as one line of fields between "#" signs and appends it to the history
 * file of the current day. FormNotice gathers the fields from the other methods, and ItemText
 * writes one equipment item for the last of them. The notice counter and the path of the current
 * history file are kept in the plant's routeCycle, so they outlast a CRouteList object.
 */
#include "routes/sequencing/route_notices.h"

#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_cycle.h"
#include "util/atomic_file.h"
#include "util/clock.h"
#include "util/cp1251.h"
#include "util/ole_date.h"
#include "util/vb.h"

#include <QDir>
#include <QFile>

namespace granary {

namespace {

constexpr int IdWidth = 9;
constexpr int TypeWidth = 24;

// The two masses of a scale are joined by a comma, so each is written with a
// decimal point.
QString MassText(double value)
{
    return FormatNumber(value).replace(QLatin1Char(','), QLatin1Char('.'));
}

// The result is markers, "^", name: a silo with PointRole 1, TerminalKind 0 and PictureFile "12"
// gives "$S[12]^" and its name. An index that names no equipment gives a bare "^", so the item
// keeps its place in the list.
QString ItemText(const Tables& t, const RouteRecord* route, qint32 index)
{
    if (!IsEquipIndex(t, index))
        return QStringLiteral("^");
    const EquipRecord& eq = t.Equip[size_t(index)];
    QString markers;
    // Each marker goes in front of the ones taken before it.
    if (eq.PictureType == PictureKind::Scale) {
        const double atStart = route ? route->MassStart : 0.0;
        const double mass = route ? route->Mass : 0.0;
        markers.prepend(QStringLiteral("@[") + MassText(atStart) + QLatin1Char(',') + MassText(mass) + QLatin1Char(']'));
    }
    if (eq.PictureType == PictureKind::Separator)
        markers.prepend(QLatin1Char('C'));
    if (eq.PointRole == 1 || eq.PointRole == 2) {
        if (eq.Mode == ElementMode::Silo)
            markers.prepend(QStringLiteral("S[") + eq.PictureFile.trimmed() + QLatin1Char(']'));
        else if (eq.TerminalKind == 0)
            markers.prepend(QLatin1Char('B'));
        // Entry 0 only fills the place, so that TerminalKind 1 to 4 can index the table directly.
        static const char terminals[] = { 0, 'A', 'R', 'W', 'E' };
        if (eq.TerminalKind >= 1 && eq.TerminalKind <= 4)
            markers.prepend(QLatin1Char(terminals[eq.TerminalKind]));
        markers.prepend(QLatin1Char(eq.PointRole == 1 ? '$' : '%'));
    }
    // The separators of the list cannot occur inside a name.
    QString name = eq.Name;
    // Null characters go first, because trimmed() strips only whitespace and would stop at them.
    name.remove(QChar(0));
    name = name.trimmed().replace(QLatin1Char(';'), QLatin1Char('_')).replace(QLatin1Char('^'), QLatin1Char('-'));
    return markers + QLatin1Char('^') + name;
}

}  // namespace

// The line is returned even when the history file could not be written. Each call uses up a notice
// number and replaces 1Equip.txt.
QString CRouteList::FormNotice(int route, const QString& notice, const QString& subsOper, const QString& culture,
    int numEq, std::span<const qint16> indxList, const QString& /*operation*/)
{
    const QString id = FormIDString();
    const QString time = plant_.clock.Now().toString(QStringLiteral("dd-MM-yy HH:mm:ss"));
    const QString type = FormTypeInform(QStringLiteral("УВЕДОМЛЕНИЕ==") + notice);
    const QString oper = FormOperation(numEq, indxList);
    const QString equip = FormLstEquip(route, numEq, indxList);
    const QChar hash = QLatin1Char('#');
    const QString line = QLatin1Char('<') + hash + id + hash + time + hash + type + hash + oper + hash + subsOper
        + hash + culture.trimmed() + hash + equip + QLatin1Char('>');
    WriteToHistFile(line);
    return line;
}

QString CRouteList::FormLstEquip(int numRout, int numEq, std::span<const qint16> indxList)
{
    const Tables& t = plant_.tables;
    const RouteRecord* route = numRout >= 0 && size_t(numRout) < t.Routes.size() ? &t.Routes[size_t(numRout)] : nullptr;
    // numEq is the last index, not a count: 4 takes five items, fewer if the span is shorter, and
    // -1 takes none.
    const int count = std::min<int>(numEq + 1, int(indxList.size()));
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << ItemText(t, route, t.CodeIndex(indxList[size_t(i)]));
    const QString text = items.join(QLatin1Char(';'));
    ReplaceFileAtomically(QDir(plant_.programFolder).filePath(QStringLiteral("1Equip.txt")), ToCp1251(text) + "\r\n");
    return text;
}

QString CRouteList::FormIDString()
{
    qint32& counter = plant_.routeCycle.RouteNoticeCounter;
    // The counter moves before it is used, so a counter at 0 gives 1 first. The limit is the
    // largest number that fits IdWidth.
    counter = counter >= 999999999 ? 0 : counter + 1;
    return QString::number(counter).rightJustified(IdWidth, QLatin1Char(' '));
}

QString CRouteList::FormOperation(int, std::span<const qint16>)
{
    // The empty text still leaves its field in the notice, as two adjoining "#" signs, so the
    // later fields keep their places.
    return QString();
}

QString CRouteList::FormTypeInform(const QString& strType)
{
    // A longer text is not cut: the 13 characters of the prefix FormNotice adds leave 11 for the
    // notice before the field outgrows its width.
    return strType.rightJustified(TypeWidth, QLatin1Char(' '));
}

QString CRouteList::HistFileName(const QDate& date)
{
    return FormatDate(date).replace(QLatin1Char('.'), QLatin1Char('_')) + QStringLiteral(".rout");
}

bool CRouteList::WriteToHistFile(const QString& logStr)
{
    const QString folder = plant_.settings.LogPath;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString path = QDir(folder).filePath(HistFileName(plant_.clock.Now().date()));
    // Set before the append, so it names the day's file even if the write then fails; without a
    // usable log folder it keeps its earlier value.
    plant_.routeCycle.ArchiveFile = path;
    return AppendToFile(path, ToCp1251(logStr) + "\r\n");
}

}  // namespace granary
