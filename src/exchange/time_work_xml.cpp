/*
 * Builds the run-hours report as an XML tree in memory and writes it in one step. Slot i of the
 * equipment list is matched with slot i of the run hours; slots that IsReportedEquip turns down
 * are left out, so the DeviceId numbers can have gaps. The counters go out as stored, and
 * CounterType tells the reader their unit.
 */
#include "exchange/time_work_xml.h"

#include "exchange/name_equip_xml.h"
#include "model/equip_kinds.h"
#include "util/file_lookup.h"
#include "util/ole_date.h"
#include "util/text_trim.h"
#include "util/atomic_file.h"

#include <QDomDocument>
#include <QSet>
#include <algorithm>

namespace granary {

namespace {

// The value goes in as a text node, so an ampersand in an equipment name is escaped when the tree
// is saved.
void AddText(QDomDocument& doc, QDomElement& parent, const QString& name, const QString& text)
{
    QDomElement element = doc.createElement(name);
    element.appendChild(doc.createTextNode(text));
    parent.appendChild(element);
}

}  // namespace

bool WriteTimeWorkXml(const QString& programFolder, const QString& projectName, const std::vector<EquipRecord>& equip,
    const std::vector<RunHoursRecord>& runHours, const MotoSensTable& motoSens)
{
    // Only the indexes matter here; the norm, 0 or 1, is not looked at.
    QSet<int> listed;
    for (auto it = motoSens.MotoSensNorma.cbegin(); it != motoSens.MotoSensNorma.cend(); ++it)
        listed.insert(it.key());

    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0'")));
    QDomElement root = doc.createElement(QStringLiteral("Project"));
    root.setAttribute(QStringLiteral("Name"), projectName);
    doc.appendChild(root);
    // The shorter list sets the end, so neither is read past its last slot, and slot 0 is not
    // reported: lists of 10 and 8 give slots 1 to 7.
    const size_t count = std::min(equip.size(), runHours.size());
    for (size_t i = 1; i < count; ++i) {
        if (!IsReportedEquip(equip[i], int(i), listed))
            continue;
        const RunHoursRecord& r = runHours[i];
        const QDateTime since = FromOleDate(r.SinceDate);
        const bool switchings = equip[i].PictureType == PictureKind::Flap || equip[i].PictureType == PictureKind::Gate;
        QDomElement device = doc.createElement(QStringLiteral("Device"));
        AddText(doc, device, QStringLiteral("DeviceId"), QString::number(i));
        AddText(doc, device, QStringLiteral("EquipName"), TrimWhiteSpace(equip[i].Name));
        // A start date that does not convert gives an empty element, not a missing one.
        AddText(doc, device, QStringLiteral("TimeDeviceBegin"),
            since.isValid() ? FormatDate(since.date()) + QLatin1Char(' ') + FormatTime(since.time()) : QString());
        AddText(doc, device, QStringLiteral("CounterTotal"), QString::number(r.CounterTotal));
        AddText(doc, device, QStringLiteral("CounterDay"), QString::number(r.CounterDay));
        AddText(doc, device, QStringLiteral("CounterType"),
            switchings ? QStringLiteral("counter") : QStringLiteral("minutes"));
        root.appendChild(device);
    }
    return ReplaceFileAtomically(
        FindFileCaseInsensitive(programFolder + QStringLiteral("/TimeWorkDevice.xml")), doc.toByteArray(2));
}

}  // namespace granary
