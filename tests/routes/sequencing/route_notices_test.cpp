// Route history notices: the line written to the day's .rout file.
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/route_notices.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <QFile>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// An unopenable file reads as empty, so a notice that was never written fails the comparison.
// Without text mode the "\r\n" endings stay as bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RouteNotices, TenthNoticeLineAndFile)
{
    TempStation dir;
    PlantFixture p;
    p.AddRoutes(3);
    p.settings.LogPath = dir.FilePath(QStringLiteral("LOG"));  // made on first write
    p.clock.SetNow(QDateTime(QDate(2026, 12, 10), QTime(8, 5, 9)));
    PlantContext plant = p.Context();
    plant.programFolder = dir.Path();

    EquipRecord& silo = p.AddItem(5, ElementMode::Silo, PictureKind::Silo);
    silo.Name = QStringLiteral("СИЛОС 12");
    // The trailing spaces are dropped: the line shows [12]. The two silos differ in PointRole and
    // TerminalKind, and come out as %S[12] and $RS[1].
    silo.PictureFile = QStringLiteral("12  ");
    silo.PointRole = 2;
    EquipRecord& start = p.AddItem(6, ElementMode::Silo, PictureKind::Silo);
    start.Name = QStringLiteral("С1");
    start.PictureFile = QStringLiteral("1");
    start.PointRole = 1;
    start.TerminalKind = 2;
    p.AddItem(7, ElementMode::Machine, PictureKind::Scale).Name = QStringLiteral("ВЕСЫ");
    // Semicolon and caret separate items and fields in the line, so inside a name they are
    // replaced: " К;1^2 " becomes "К_1-2", trimmed as well.
    p.AddItem(8, ElementMode::Machine, PictureKind::Conveyor).Name = QStringLiteral(" К;1^2 ");
    p.tables.Routes[2].Mass = 1.5;
    // The line keeps this order. 1024 + 8 is item 8 with a position, and still finds its name.
    const std::array<qint16, 4> items { 6, 7, 1024 + 8, 5 };

    CRouteList notices(plant);
    // Nine calls use up numbers 1 to 9, so the notice takes 10, padded to nine characters.
    for (int k = 1; k < 10; ++k)
        notices.FormIDString();
    const QString line = notices.FormNotice(2, QStringLiteral("3//СТАРТ"), QStringLiteral("ВЕНТИЛИРОВАНИЕ"),
        QStringLiteral(" ПШЕНИЦА "), 3, items, QString());
    const QString expected = QStringLiteral("<#       10#10-12-26 08:05:09#   УВЕДОМЛЕНИЕ==3//СТАРТ##ВЕНТИЛИРОВАНИЕ#ПШЕНИЦА#"
                                            "$RS[1]^С1;@[0,1.5]^ВЕСЫ;^К_1-2;%S[12]^СИЛОС 12>");
    EXPECT_EQ(line, expected);
    EXPECT_EQ(CRouteList::HistFileName(QDate(2026, 12, 10)), QStringLiteral("10_12_2026.rout"));
    const QString file = dir.FilePath(QStringLiteral("LOG/10_12_2026.rout"));
    EXPECT_EQ(p.routeCycle.ArchiveFile, file);
    EXPECT_EQ(ReadAll(file), ToCp1251(expected) + "\r\n");
    // The second file gets the equipment part alone, without number, time or texts.
    EXPECT_EQ(ReadAll(dir.FilePath(QStringLiteral("1Equip.txt"))),
        ToCp1251(QStringLiteral("$RS[1]^С1;@[0,1.5]^ВЕСЫ;^К_1-2;%S[12]^СИЛОС 12")) + "\r\n");

    // Past nine digits the count starts again.
    p.routeCycle.RouteNoticeCounter = 999999999;
    // The counter advances before it is formatted, and restarts at 0, not 1, keeping the
    // nine-character width.
    EXPECT_EQ(notices.FormIDString(), QStringLiteral("        0"));
    EXPECT_EQ(notices.FormIDString(), QStringLiteral("        1"));
}

}  // namespace
}  // namespace granary::test
