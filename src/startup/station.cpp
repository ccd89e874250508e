#include "startup/station.h"

#include "alarms/failure_messages.h"
#include "link/display_board_link.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_scale.h"
#include "sites/site_hooks.h"
#include "util/atomic_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace granary {

namespace {

QString NormalFolder(const QString& folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).absoluteFilePath());
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

Station::Station(const QString& programFolder, DialogService& dialogs, Clock& clock, ProgramEnd& programEnd)
    : dialogs(dialogs)
    , clock(clock)
    , programEnd(programEnd)
    , link(settings, tables, mimicSelection.CurEquipIndex, clock, NormalFolder(programFolder))
    , runtime(*this, NormalFolder(programFolder))
    , links(settings, tables, link, runtime.displayBoard, runtime.intake, runtime.branch2ControllerCount, clock,
          NormalFolder(programFolder))
    , programFolder_(NormalFolder(programFolder))
{
    // The value elements of the scan read the weighers and the scale port the links keep.
    runtime.valueLinks.Weights = &links.Scales;
    runtime.valueLinks.ScalePort = &links.ob_Dalsk;
    // The weight server's archive weights are the base of a route's scale
    // binding, and their growth is booked onto the bound silo selection.
    runtime.routeCycle.Scales.Weights = &links.Scales;
    links.Scales.creditGain = [this](int slot) {
        CreditScaleGain(runtime.engine.Context(), slot, links.Scales.ScaleArchiveWeights[size_t(slot)]);
    };
    fileWrites.showFailure = [this](const QString& text) { ShowFailureMsg(runtime.engine.Context(), text); };
    // A file written again takes its failure off the line and off the
    // site's text board, where they still show it.
    fileWrites.clearFailure = [this](const QString& text) {
        PlantContext& plant = runtime.engine.Context();
        FailureBoardSenders send;
        send.board = [&plant](const QString& board) { SendDisplayMessage(plant, 0, board); };
        send.boardStation = [&plant](const QString& board) {
            if (plant.displayBoard.sendSocketText)
                plant.displayBoard.sendSocketText(board);
        };
        ClearFailureMsg(plant, text, send);
    };
    QObject::connect(&waitingWrites, &QTimer::timeout, [] { RetryWaitingWrites(); });
    if (QCoreApplication::instance() != nullptr)
        waitingWrites.start(int(WaitingWritesTick.count()));
}

Station::~Station()
{
    // The parts go before the report does; what they write on their way out
    // reaches standard error only.
    fileWrites.showFailure = nullptr;
    fileWrites.clearFailure = nullptr;
    waitingWrites.stop();
    FinishWaitingWrites(EndWaitForWrites);
}

}  // namespace granary
