/*
 * Turns the toolbar file of a project into the button states, repair-check marks and options held
 * in RouteToolbars. LoadToolbar reads the file once, decodes all its records with
 * ReadToolbarRecord and then derives the workplace states from them, so decoding has to come
 * first. The overload taking a project name only looks up the site profile and forwards.
 */
#include "model/route_toolbar.h"

#include "util/atomic_file.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/packed.h"
#include "util/program_end.h"
#include "util/text_trim.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace granary {

namespace {

// Shown texts drop the blank padding and the zeros of a record the file ends before.
QString Shown(const QString& fixed)
{
    QString text = fixed;
    // Zeros go first, so that blanks standing before them become trailing blanks that Trim can
    // reach.
    text.remove(QChar(0));
    return Trim(text);
}

}  // namespace

ToolbarRecord ReadToolbarRecord(const QByteArray& file, int k)
{
    const qint64 offset = qint64(k) * ToolbarRecordSize;
    // A negative `k` or an offset at or past the end yields no bytes, and the padding below then
    // makes a record of zeros. In a 500-byte file record 2 starts at 392, so 108 bytes are read
    // and 88 zeros added.
    QByteArray bytes = k >= 0 && offset < file.size() ? file.mid(offset, ToolbarRecordSize) : QByteArray();
    bytes.append(QByteArray(ToolbarRecordSize - bytes.size(), '\0'));
    PackedReader in(bytes);
    ToolbarRecord r;
    // The reader moves forward with each call, so the order of these statements is the record
    // layout; the skips keep the later fields in place.
    r.Name = in.Text(64);
    r.Label = in.Text(4);
    r.RouteKind = in.I16();
    r.Blocked = in.U8();
    r.NoStopOnFailure = in.U8();
    r.SkipRepairCheck = in.U8();
    r.MillOption = in.U8();
    in.Skip(2);  // reserved
    in.Skip(2);  // reserved
    r.LabelWidth = in.I16();
    r.ExtraFlag = in.U8();
    r.ExtraText = in.Text(15);
    r.Picture = in.I16();
    r.AltPictures = in.U8();
    r.AddBranchOn = in.U8();
    return r;
}

bool LoadToolbar(const QString& projectBase, const SiteProfile& site, int routeCount, qint16 numButtonInLine,
    RouteToolbars& toolbars, DialogService& dialogs, ProgramEnd& programEnd)
{
    const QString name = FindFileCaseInsensitive(projectBase + QStringLiteral(".tol"));
    // An empty base is tested separately, since the name would then be just the extension and
    // might still match a file.
    if (projectBase.isEmpty() || !QFileInfo(name).isFile()) {
        dialogs.MsgBox(QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ!") + name + QStringLiteral("РАБОТА НЕВОЗМОЖНА!"));
        programEnd.End(1);
        return false;
    }
    QFile file(name);
    // On this path `toolbars` is left as the caller passed it.
    if (!OpenPlainFile(file))
        return true;  // a fault past the existence check only ends this step
    const QByteArray data = file.readAll();
    for (int k = 0; k < ToolbarRecords; ++k)
        toolbars.Toolbars[size_t(k)] = ReadToolbarRecord(data, k);

    // The toolbar has buttons for 24 workplaces; a project with more routes
    // gets the first 24.
    const int workplaces = std::clamp(routeCount, 0, ToolbarRecords);
    for (int n = 1; n <= workplaces; ++n) {
        const ToolbarRecord& r = toolbars.Toolbars[size_t(n - 1)];
        // One site shows no workplace buttons, though its toolbar is sized as any.
        if (!site.HidesWorkplaceButtons()) {
            WorkplaceButtonState& b = toolbars.Workplaces[size_t(n - 1)];
            b.Visible = true;
            b.Enabled = true;
            // Picture 4 with AltPictures set gives 29. A Picture of 0 on workplace 3 gives 3, and
            // AltPictures then has no effect.
            b.Picture = r.Picture > 0 ? qint16(r.AltPictures ? r.Picture + 25 : r.Picture) : qint16(n);
            b.StartToolTip = Shown(r.Name);
            b.StopToolTip = QStringLiteral("НЕМЕДЛЕННЫЙ СТОП: ") + b.StartToolTip;
        }
        // Counts the buttons of the first row: 10 workplaces with 6 in a line add 6.
        if (n <= numButtonInLine)
            ++toolbars.Toolbar2Widenings;
    }
    for (int i = 0; i < workplaces; ++i)
        toolbars.NoRepairCheck[size_t(i)] = toolbars.Toolbars[size_t(i)].SkipRepairCheck != 0;
    toolbars.AddBranchEnabled = toolbars.Toolbars[0].AddBranchOn != 0;
    return true;
}

bool LoadToolbar(const QString& projectBase, const QString& projectName, int routeCount, qint16 numButtonInLine,
    RouteToolbars& toolbars, DialogService& dialogs, ProgramEnd& programEnd)
{
    return LoadToolbar(
        projectBase, MatchSiteProfile(projectName), routeCount, numButtonInLine, toolbars, dialogs, programEnd);
}

}  // namespace granary
