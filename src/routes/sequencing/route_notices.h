#pragma once
// Route history notices: one line per route that became working and per end
// of a route, appended to the day's history file <LogPath>/<dd_MM_yyyy>.rout:
//   <#ID#dd-MM-yy HH:mm:ss#TYPE#OPER#SUBS#CROP#EQUIP>
// The equipment list of the last notice is also left in 1Equip.txt in the
// program folder.
#include <QDate>
#include <QString>
#include <QtGlobal>
#include <span>

namespace granary {

struct PlantContext;

class CRouteList
{
public:
    explicit CRouteList(PlantContext& plant) : plant_(plant) {}

    // Builds the notice for route `route` (0-based) and the codes
    // IndxList(0..numEq), appends it to the history file and returns it.
    QString FormNotice(int route, const QString& notice, const QString& subsOper, const QString& culture, int numEq,
        std::span<const qint16> indxList, const QString& operation);
    // Items 0..numEq joined by ";": markers, "^", the name; written to 1Equip.txt.
    QString FormLstEquip(int numRout, int numEq, std::span<const qint16> indxList);
    // The next notice number right-aligned in 9 characters; past 9 digits the
    // count starts again at 0.
    QString FormIDString();
    // The operation field; no notice of this station fills it.
    QString FormOperation(int numEq, std::span<const qint16> indxList);
    // `strType` padded on the left to 24 characters.
    static QString FormTypeInform(const QString& strType);
    // Appends one line to the day's history file, creating the log folder.
    // False when the file cannot be written.
    bool WriteToHistFile(const QString& logStr);

    // The day's history file name: the date with its points made underscores.
    static QString HistFileName(const QDate& date);

private:
    PlantContext& plant_;
};

}  // namespace granary
