/*
 * Builds the device list as a DOM tree and replaces NameEquip.xml with it. WriteNameEquipXml puts
 * each slot to IsReportedEquip, where the traits of the picture type choose between a filter on
 * the name and membership in the sensor list.
 */
#include "exchange/name_equip_xml.h"

#include "model/equip_kinds.h"
#include "util/file_lookup.h"
#include "util/text_trim.h"
#include "util/atomic_file.h"

#include <QDomDocument>

namespace granary {

namespace {

// The returned element is a handle to the node already placed under `parent`, so callers can go on
// adding attributes and children to it.
QDomElement AddElement(QDomDocument& doc, QDomNode parent, const QString& name, const QString& text)
{
    QDomElement element = doc.createElement(name);
    if (!text.isEmpty())
        element.appendChild(doc.createTextNode(text));
    parent.appendChild(element);
    return element;
}

}  // namespace

bool IsReportedEquip(const EquipRecord& slot, int index, const QSet<int>& motoSensListed)
{
    if (slot.InUse == 0)
        return false;
    const EquipKindTraits& kind = KindTraits(slot.PictureType);
    if (kind.xmlByName) {
        const QString name = TrimWhiteSpace(slot.Name);
        static const QStringList excluded { QStringLiteral("Задвижка"), QStringLiteral("циклон"),
            QStringLiteral("Клапан перекидной"), QStringLiteral("шлюзовик") };
        // The whole trimmed name must match, case included: "Задвижка" is left out, "Задвижка 5"
        // is reported.
        if (excluded.contains(name))
            return false;
        // Here the first word decides, so "датчики 3" is left out too.
        return name.section(QLatin1Char(' '), 0, 0) != QStringLiteral("датчики");
    }
    return kind.xmlWhenSensorListed && motoSensListed.contains(index);
}

bool WriteNameEquipXml(const QString& programFolder, const QString& projectName, const std::vector<EquipRecord>& equip,
    const QSet<int>& motoSensListed)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0'")));
    QDomElement root = AddElement(doc, doc, QStringLiteral("Project"), {});
    root.setAttribute(QStringLiteral("Name"), projectName);
    for (size_t i = 1; i < equip.size(); ++i) {
        if (!IsReportedEquip(equip[i], int(i), motoSensListed))
            continue;
        QDomElement device = AddElement(doc, root, QStringLiteral("Device"), {});
        // The id is the slot number, so skipped slots leave gaps in the ids.
        AddElement(doc, device, QStringLiteral("DeviceId"), QString::number(i));
        AddElement(doc, device, QStringLiteral("EquipName"), TrimWhiteSpace(equip[i].Name));
    }
    return ReplaceFileAtomically(
        FindFileCaseInsensitive(programFolder + QStringLiteral("/NameEquip.xml")), doc.toByteArray(2));
}

}  // namespace granary
