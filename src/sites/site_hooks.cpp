/*
 * Builds the packets of the failure text board and passes the other site hooks on to the site
 * objects held in the plant context. A message goes from trimmed text with the time added, through
 * cp1251 bytes and the board's character table, to the link's send callback. Counter, table and
 * callback may each be absent.
 */
#include "sites/site_hooks.h"

#include "plant/plant_context.h"
#include "link/display_board_link.h"
#include "model/settings.h"
#include "sites/display_board.h"
#include "util/clock.h"
#include "util/cp1251.h"
#include "util/ole_date.h"

namespace granary {

void SendDisplayMessage(PlantContext& plant, quint8 kind, const QString& text)
{
    if (!plant.settings.Site.DrivesFailureBoard())
        return;
    DisplayBoardLink& board = plant.displayBoard;
    QString t = text;
    // Zero characters become blanks first, so those at either end are trimmed as well.
    t.replace(QChar(0), QLatin1Char(' '));
    qsizetype from = 0;
    qsizetype to = t.size();
    while (from < to && t.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && t.at(to - 1) == QLatin1Char(' '))
        --to;
    const QString blanks(7, QLatin1Char(' '));
    t = t.mid(from, to - from) + blanks + FormatTime(plant.clock.Now().time()) + blanks;
    // The board's number wraps at 16 bits on the counter the devices share.
    quint16 number = 0;
    // Number 65535 is followed by 0; without a shared counter the packet carries 0.
    if (board.packetCounter) {
        *board.packetCounter = (*board.packetCounter + 1) % 65536;
        number = quint16(*board.packetCounter);
    }
    QByteArray bytes = ToCp1251(t);
    if (board.charTable)
        bytes = TranslateDisplayText(*board.charTable, bytes);
    // A packet the link cannot take is dropped: the board is rewritten at
    // the next half minute anyway.
    if (board.sendBoardPacket)
        board.sendBoardPacket(BuildDisplayPacket(number, kind, bytes));
}

void ColorSiteLines(PlantContext& plant)
{
    plant.sites.ob_dorv2.ColorSiteLines(plant);
}

void CheckCosinePhi(PlantContext& plant)
{
    plant.sites.ob_dorv2.CheckCosinePhi(plant);
}

void TickFilterCycle(PlantContext& plant)
{
    plant.sites.ob_TavelunkaF.TickFilterCycle(plant);
}

void ShowValveState(PlantContext& plant, int index)
{
    plant.sites.ob_Dulrek2.ShowValveState(plant, index);
}

}  // namespace granary
