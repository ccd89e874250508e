/*
 * Turns a line-based text description of a station into a StationProject. ReadProjectDescription
 * cuts the text into lines, splits each statement into words and hands them to one Reader, which
 * picks a handler by the first word and writes straight into the caller's project. The project
 * statement must come first, because it replaces the whole project with a minimal one that later
 * statements fill in. Some statements lean on earlier ones: routes and silo groups need their
 * items, silos their binblock, silo corps their silogroup. Reading stops at the first refused
 * statement and reports its line and reason.
 */
#include "startup/project_description.h"

#include "interlocks/sensor_files.h"
#include "model/plan_capacity.h"
#include "util/vb.h"

#include <QRegularExpression>

#include <limits>
#include <optional>

namespace granary {

namespace {

// Splits a statement into words; a double-quoted text is one word (without
// its quotes), also after "key=". nullopt for an unclosed quote.
std::optional<QStringList> Words(const QString& line)
{
    // One pass over the characters with two flags: quoted says whether blanks belong to the word,
    // inWord whether a word is open. The line item 5 name="Dryer 1" gives the three words item, 5
    // and name=Dryer 1. A quote cannot be escaped, so no word can contain one.
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (QChar c : line) {
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            // Opening a quote also opens a word, so "" yields an empty word instead of nothing.
            // That is how an empty text can be passed as a positional argument, for example to
            // splash.
            inWord = true;
        } else if (c.isSpace()) {
            // A run of several blanks reaches this branch repeatedly; inWord makes sure that only
            // the first blank ends a word and the others add no empty ones.
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    // No blank follows the last word, so it is still open after the loop and has to be added here.
    if (inWord)
        words << word;
    return words;
}

// Applies statements one after another to a single project and remembers between them what the
// order rules need. Changes go into the caller's object as they are read and are not taken back,
// so after a refusal the project still holds the statements accepted before it.
class Reader
{
public:
    explicit Reader(StationProject& project)
        : p_(project)
    {
    }

    // Empty on success, else the reason.
    QString Statement(const QStringList& words);

private:
    // Each handler gets the complete statement with the keyword at index 0, checks its own word
    // count, and returns an empty string or the reason for refusing, like Statement.
    QString Item(const QStringList& words);
    QString Line(const QStringList& words);
    QString Picture(const QStringList& words);
    QString Workplace(const QStringList& words);
    QString Route(const QStringList& words);
    QString BinBlock(const QStringList& words);
    QString Silo(const QStringList& words);
    QString Sensor(const QStringList& words);
    QString SiloGroup(const QStringList& words);
    QString SiloCorps(const QStringList& words);

    StationProject& p_;
    // Zero-based index of the group that silocorps statements fill, or -1 until a silogroup
    // statement has been accepted.
    int lastSiloGroup_ = -1;
    bool started_ = false;
    // Set by the first item or route and never cleared. From then on capacity is refused, since
    // the slots and the codes computed from their number are already in use.
    bool itemsSeen_ = false;
};

// The whole text must be a decimal number, so "12a" and an empty text give nullopt. Both limits
// are inclusive. The range is checked before callers narrow the result, which is why their casts
// to quint8 or qint16 after a fitting range lose nothing.
std::optional<qint64> Integer(const QString& text, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

std::optional<qint16> Int16(const QString& text)
{
    const auto v = Integer(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    return v ? std::optional<qint16>(qint16(*v)) : std::nullopt;
}

// "a<sep>b" as two integers.
std::optional<std::pair<qint32, qint32>> Pair(const QString& text, QChar sep)
{
    // Exactly one separator is accepted. With a comma "-5,10" gives (-5, 10), and with an x
    // "640x480" gives (640, 480); "1,2,3" is refused because it splits into three parts.
    const QStringList parts = text.split(sep);
    if (parts.size() != 2)
        return std::nullopt;
    const auto a = Integer(parts[0], std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    const auto b = Integer(parts[1], std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (!a || !b)
        return std::nullopt;
    return std::make_pair(qint32(*a), qint32(*b));
}

std::optional<std::array<quint8, 3>> Colour(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return std::nullopt;
    std::array<quint8, 3> rgb {};
    for (int k = 0; k < 3; ++k) {
        const auto v = Integer(parts[k], 0, 255);
        if (!v)
            return std::nullopt;
        rgb[size_t(k)] = quint8(*v);
    }
    return rgb;
}

// "key=value" words after the fixed ones, in order.
std::optional<std::vector<std::pair<QString, QString>>> KeyValues(const QStringList& words, int from)
{
    std::vector<std::pair<QString, QString>> out;
    // When from lies beyond the last word the loop does not run and the result is an empty list,
    // not nullopt. Handlers can therefore call this first and check the word count afterwards.
    for (qsizetype k = from; k < words.size(); ++k) {
        const qsizetype eq = words[k].indexOf(QLatin1Char('='));
        // A missing "=" gives -1 and an empty key gives 0; both are refused. Only the first "="
        // separates, so a=b=c has the key a and the value b=c. The value may be empty, and a
        // repeated key stays in the list, to be applied again in order.
        if (eq <= 0)
            return std::nullopt;
        out.emplace_back(words[k].left(eq), words[k].mid(eq + 1));
    }
    return out;
}

// Reads up to N comma-separated numbers into a fixed array. Empty parts are dropped and the rest
// close up, so "3,,7" fills the first two places with 3 and 7; a place that must stay empty has to
// be written as 0.
template <size_t N> bool List(const QString& text, std::array<qint16, N>& out)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() > qsizetype(N))
        return false;
    // Clearing first makes a short list leave zeros behind it, whatever the array held before. On
    // a bad number the array stays partly filled, which is harmless only because the caller then
    // refuses the statement.
    out = {};
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const auto v = Int16(parts[k]);
        if (!v)
            return false;
        out[size_t(k)] = *v;
    }
    return true;
}

QString Bad(const QString& key, const QString& value)
{
    // Both texts are put in by one arg call, so a %1 or %2 inside the user's key or value is
    // printed as it stands and not taken for a placeholder.
    return QStringLiteral("bad value of %1: \"%2\"").arg(key, value);
}

// "<controller>.<card>.<channel>[/<flags>]"
std::optional<ChanRecord> Address(const QString& value)
{
    static const QRegularExpression address(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)(?:/(-?\\d+))?$"));
    const QRegularExpressionMatch m = address.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    const auto c = Int16(m.captured(1));
    const auto d = Int16(m.captured(2));
    const auto e = Int16(m.captured(3));
    // The flags part is optional and counts as 0 when absent; unlike the three address numbers it
    // may be negative.
    const auto f = m.captured(4).isEmpty() ? std::optional<qint16>(0) : Int16(m.captured(4));
    if (!c || !d || !e || !f)
        return std::nullopt;
    // The record takes the flags first, then controller, card and channel. "1.2.5/4" therefore
    // becomes { 4, 1, 2, 5 }, and "1.2.5" becomes { 0, 1, 2, 5 }.
    return ChanRecord { *f, *c, *d, *e };
}

QString Reader::Statement(const QStringList& words)
{
    // There must be at least one word. ReadProjectDescription guarantees it by skipping blank
    // lines, and a line made only of "" still gives one empty word, which ends up as an unknown
    // statement.
    const QString& keyword = words[0];
    if (keyword == QLatin1String("project")) {
        if (started_)
            return QStringLiteral("a second project statement");
        if (words.size() < 2)
            return QStringLiteral("project without a name");
        // Number of routes when the statement has no routes= key; the key accepts 0 to 24.
        int routes = 4;
        const auto keys = KeyValues(words, 2);
        if (!keys)
            return QStringLiteral("project takes routes=<n>");
        for (const auto& [key, value] : *keys) {
            const auto v = Integer(value, 0, 24);
            if (key != QLatin1String("routes") || !v)
                return Bad(key, value);
            routes = int(*v);
        }
        // This assignment discards everything the project object held. The started_ test above
        // keeps a second project statement from wiping out what the statements in between have
        // built up.
        p_ = MinimalStationProject(words[1], routes);
        started_ = true;
        return {};
    }
    if (!started_)
        return QStringLiteral("the description must start with a project statement");

    // Taken only after a project statement has been accepted, because that statement replaces p_
    // together with its text files.
    QStringList& control = p_.TextFiles[QStringLiteral("control.ini")];
    if (keyword == QLatin1String("station")) {
        const auto v = words.size() == 2 ? Integer(words[1], 0, 999) : std::nullopt;
        if (!v)
            return QStringLiteral("station takes one number");
        // The number is checked, but its original text is written, so leading zeros survive. With
        // the project name Demo, the statement "station 012" stores "Demo;012".
        SetSectionValue(control, QStringLiteral("[ЭЛЕВАТОР]"), p_.ProjectName + QLatin1Char(';') + words[1]);
        return {};
    }
    if (keyword == QLatin1String("splash")) {
        if (words.size() != 4)
            return QStringLiteral("splash takes three texts");
        SetSectionValue(control, QStringLiteral("[НАДПИСЬ_НА_ЗАСТАВКЕ]"), words.mid(1).join(QLatin1Char(';')));
        return {};
    }
    if (keyword == QLatin1String("tick")) {
        const auto v = words.size() == 2 ? Integer(words[1], 100, 500) : std::nullopt;
        if (!v)
            return QStringLiteral("tick takes a number of ms from 100 to 500");
        SetSectionValue(control, QStringLiteral("[ДЛИТЕЛЬНОСТЬ_ЦИКЛА]"), words[1]);
        return {};
    }
    if (keyword == QLatin1String("capacity")) {
        const auto v = words.size() == 2 ? Integer(words[1], 0, 1023) : std::nullopt;
        // Integer only limits the range; the three permitted sizes are then compared one by one,
        // so 600 passes the first test and is refused by the second.
        if (!v || (*v != 511 && *v != 767 && *v != 1023))
            return QStringLiteral("capacity is 511, 767 or 1023");
        if (itemsSeen_)
            return QStringLiteral("capacity must come before the first item");
        SizePlan(p_, qint32(*v));
        return {};
    }
    if (keyword == QLatin1String("control")) {
        if (words.size() != 3)
            return QStringLiteral("control takes a section header and a value");
        if (!SetSectionValue(control, words[1], words[2]))
            return QStringLiteral("control.ini has no section %1").arg(words[1]);
        return {};
    }
    if (keyword == QLatin1String("ini")) {
        if (words.size() != 5)
            return QStringLiteral("ini takes a file, a section, a key and a value");
        // Indexing TextFiles by the data folder and the file name starts an empty file when the
        // description has not mentioned it yet, so no separate statement is needed to create one.
        SetIniValue(p_.TextFiles[p_.DataFolder + QLatin1Char('/') + words[1]], words[2], words[3], words[4]);
        return {};
    }
    if (keyword == QLatin1String("text")) {
        if (words.size() != 3)
            return QStringLiteral("text takes a file and a line");
        // Repeated text statements for one file append their lines in the order of the
        // description. A line with blanks must be quoted, since exactly three words are expected.
        p_.TextFiles[p_.DataFolder + QLatin1Char('/') + words[1]].append(words[2]);
        return {};
    }
    if (keyword == QLatin1String("workplace"))
        return Workplace(words);
    if (keyword == QLatin1String("picture"))
        return Picture(words);
    if (keyword == QLatin1String("line"))
        return Line(words);
    if (keyword == QLatin1String("item"))
        return Item(words);
    if (keyword == QLatin1String("route"))
        return Route(words);
    if (keyword == QLatin1String("binblock"))
        return BinBlock(words);
    if (keyword == QLatin1String("silo"))
        return Silo(words);
    if (keyword == QLatin1String("sensor"))
        return Sensor(words);
    if (keyword == QLatin1String("silogroup"))
        return SiloGroup(words);
    if (keyword == QLatin1String("silocorps"))
        return SiloCorps(words);
    return QStringLiteral("unknown statement \"%1\"").arg(keyword);
}

QString Reader::Workplace(const QStringList& words)
{
    const auto n = words.size() >= 2 ? Integer(words[1], 1, ToolbarRecords) : std::nullopt;
    const auto keys = KeyValues(words, 2);
    if (!n || !keys)
        return QStringLiteral("workplace takes a number 1..24 and label=, name=");
    // Workplaces count from 1 in the description and from 0 in the array. The record is changed in
    // place, so a second statement for the same number replaces only the fields it names.
    ToolbarRecord& entry = p_.Toolbar[size_t(*n - 1)];
    for (const auto& [key, value] : *keys) {
        if (key == QLatin1String("label"))
            entry.Label = value;
        else if (key == QLatin1String("name"))
            entry.Name = value;
        else
            return Bad(key, value);
    }
    return {};
}

QString Reader::Sensor(const QStringList& words)
{
    const auto item = words.size() >= 3 ? Integer(words[1], 1, qint64(p_.Equip.size()) - 1) : std::nullopt;
    const auto slot = words.size() >= 3 ? Integer(words[2], 0, SensorSlots - 1) : std::nullopt;
    const auto keys = KeyValues(words, 3);
    if (!item || !slot || !keys)
        return QStringLiteral("sensor takes an item, a slot 0..11 and kind=, addr=, flags=, name=");
    // Starts from a blank sensor, so keys left out keep the blank values. The record is stored
    // only after every key was accepted, and it then replaces any earlier one for the same item
    // and slot.
    SensorRecord sensor = MakeBlankSensor();
    for (const auto& [key, value] : *keys) {
        static const QRegularExpression address(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)$"));
        const QRegularExpressionMatch m = address.match(value);
        if (key == QLatin1String("kind")) {
            const auto kind = Integer(value, 0, SensorKindCount - 1);
            if (!kind)
                return Bad(key, value);
            // The pattern is part of the condition: an addr= value of another form does not enter
            // this branch but falls through to the last else, which reports it as a bad value.
            sensor.Kind = quint8(*kind);
        } else if (key == QLatin1String("addr") && m.hasMatch()) {
            sensor.Addr[0] = ChanRecord { 0, qint16(m.captured(1).toInt()), qint16(m.captured(2).toInt()),
                qint16(m.captured(3).toInt()) };
        } else if (key == QLatin1String("flags")) {
            const auto flags = Int16(value);
            if (!flags)
                return Bad(key, value);
            sensor.Flags[0] = *flags;
        } else if (key == QLatin1String("name")) {
            // The name is brought to exactly 16 characters: "Level" gets 11 blanks behind it, and
            // a longer name is cut.
            sensor.Name = value.leftJustified(16, QLatin1Char(' '), true);
        } else {
            return Bad(key, value);
        }
    }
    p_.Sensors[{ int(*item), int(*slot) }] = sensor;
    return {};
}

QString Reader::Route(const QStringList& words)
{
    const qint64 routes = qint64(p_.RouteVariants.size());
    // Exactly three words are required, so the item list must be written without blanks or be
    // quoted. A project with routes=0 refuses every route here.
    const auto n = words.size() == 3 && routes > 0 ? Integer(words[1], 1, routes) : std::nullopt;
    if (!n || !words[2].startsWith(QLatin1String("items=")))
        return QStringLiteral("route takes a route number 1..%1 and items=").arg(routes);
    // The codes depend on the slot capacity, so it cannot change after them.
    itemsSeen_ = true;
    // The code base comes from the capacity in the plan header; if that code is not recognised,
    // the base of a default PlanCapacity is used.
    const qint32 base = CapacityFromCode(p_.PlanHeader.CapacityCode).Value.value_or(PlanCapacity {}).EquipCodeBase;
    // Slot 0 of Equip is not available to items, so the highest usable number is one less than the
    // array size.
    const qint64 capacity = qint64(p_.Equip.size()) - 1;
    const QString value = words[2].mid(6);
    const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > RouteListCapacity)
        return QStringLiteral("a route variant holds 1 to %1 items").arg(RouteListCapacity);
    RouteListRecord variant;
    for (const QString& part : parts) {
        const QStringList indexAndPosition = part.split(QLatin1Char(':'));
        const auto index = Integer(indexAndPosition[0], 1, capacity);
        // An item may carry a position 0..3 after a colon, and 0 is assumed without one. "5,7:2"
        // gives item 5 at position 0 and item 7 at position 2; "7:" and "7:1:2" are refused.
        const auto position = indexAndPosition.size() == 1
            ? std::optional<qint64>(0)
            : (indexAndPosition.size() == 2 ? Integer(indexAndPosition[1], 0, 3) : std::nullopt);
        if (!index || !position)
            return Bad(QStringLiteral("items"), part);
        // The items of a route must be described above it. Without this check the variant could
        // hold the code of an empty slot.
        if (p_.Equip[size_t(*index)].InUse == 0)
            return QStringLiteral("route item %1 is not described").arg(*index);
        variant.Items[size_t(variant.Count++)] = qint16(EquipCode(qint32(*index), qint32(*position), base));
    }
    // Every route statement adds a variant: two statements with the same number give that route
    // two alternatives, in the order written.
    p_.RouteVariants[size_t(*n - 1)].push_back(variant);
    return {};
}

QString Reader::BinBlock(const QStringList& words)
{
    const auto keys = KeyValues(words, 2);
    if (words.size() < 2 || !keys)
        return QStringLiteral("binblock takes a name and users=");
    BinBlockRecord block;
    block.Name = words[1];
    // Both lists are marked as dimensioned even if they stay empty, so a block without users= or
    // without silos is still valid.
    block.Users.Dimensioned = true;
    block.Silages.Dimensioned = true;
    const qint64 capacity = qint64(p_.Equip.size()) - 1;
    for (const auto& [key, value] : *keys) {
        if (key != QLatin1String("users"))
            return Bad(key, value);
        for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const auto index = Integer(part, 1, capacity);
            if (!index)
                return Bad(key, value);
            block.Users.Items.push_back(qint16(*index));
        }
    }
    p_.BinBlocks.push_back(std::move(block));
    return {};
}

QString Reader::Silo(const QStringList& words)
{
    const auto keys = KeyValues(words, 2);
    if (words.size() < 2 || !keys)
        return QStringLiteral("silo takes a name and at=");
    // Silos carry no block name; they go to the binblock described last, so the order of the
    // statements decides where a silo belongs.
    if (p_.BinBlocks.empty())
        return QStringLiteral("a silo belongs to the binblock before it");
    // Filled as a local and added to the block only at the end, so a refused statement leaves no
    // half-described silo behind.
    SilageRecord silo;
    silo.Name = words[1];
    bool hasAt = false;
    for (const auto& [key, value] : *keys) {
        bool ok = true;
        if (key == QLatin1String("at")) {
            const auto pt = Pair(value, QLatin1Char(','));
            ok = pt.has_value();
            if (pt) {
                silo.PosX = float(pt->first);
                silo.PosY = float(pt->second);
            }
            hasAt = true;
        } else if (key == QLatin1String("shape")) {
            const auto v = Int16(value);
            ok = v.has_value();
            silo.Shape = v.value_or(0);
        } else if (key == QLatin1String("trolley")) {
            const auto v = Integer(value, 0, 255);
            ok = v.has_value();
            silo.TrolleyPosCode = quint8(v.value_or(0));
        } else if (key == QLatin1String("crop")) {
            const auto v = Int16(value);
            ok = v.has_value();
            silo.CropIdx = v.value_or(0);
        } else if (key == QLatin1String("weight")) {
            silo.Weight = value.toFloat(&ok);
        } else if (key == QLatin1String("gate")) {
            // Close and open commands, closed and open feedback.
            const QStringList rows = value.split(QLatin1Char(','));
            SiloGateRecord gate;
            // All four addresses are needed. The split keeps empty parts, so a gap such as
            // "1.1.1,,1.1.3,1.1.4" reaches Address as an empty text and is refused rather than
            // shifting the later channels.
            ok = rows.size() == 4;
            for (qsizetype k = 0; ok && k < rows.size(); ++k) {
                const auto chan = Address(rows[k]);
                ok = chan.has_value();
                if (chan)
                    gate.Channels[size_t(k)] = *chan;
            }
            silo.Gates.Dimensioned = true;
            silo.Gates.Items = { gate };
        } else if (key == QLatin1String("gatetime")) {
            const auto v = Int16(value);
            // The travel time is stored in the gate, so gatetime= has to stand after gate= in the
            // statement. Keys are handled in written order, and a later gate= would start again
            // with a fresh record.
            ok = v.has_value() && silo.Gates.Dimensioned;
            if (ok)
                silo.Gates.Items[0].TravelTime = *v;
        } else {
            return Bad(key, value);
        }
        if (!ok)
            return Bad(key, value);
    }
    if (!hasAt)
        return QStringLiteral("a silo needs at=");
    p_.BinBlocks.back().Silages.Items.push_back(std::move(silo));
    return {};
}

QString Reader::SiloGroup(const QStringList& words)
{
    const auto n = words.size() == 3 ? Integer(words[1], 1, SiloGroupCount) : std::nullopt;
    const auto keys = KeyValues(words, 2);
    // The test of n comes first on purpose: it guarantees three words, so keys holds exactly one
    // pair and front() is valid.
    if (!n || !keys || keys->front().first != QLatin1String("owner"))
        return QStringLiteral("silogroup takes a group 1..%1 and owner=").arg(SiloGroupCount);
    const auto owner = Integer(keys->front().second, 1, qint64(p_.Equip.size()) - 1);
    if (!owner || p_.Equip[size_t(*owner)].InUse == 0)
        return QStringLiteral("the owner of silo group %1 is no described item").arg(*n);
    // The element names its group; a group owned by an element that does not
    // name it would be linked twice.
    if (p_.Equip[size_t(*owner)].SystemNum != *n)
        return QStringLiteral("item %1 does not name silo group %2 with systemnum=").arg(*owner).arg(*n);
    lastSiloGroup_ = int(*n - 1);
    SiloGroupRecord& group = p_.SiloGroups[lastSiloGroup_];
    // Naming a group again empties it, including corps already described for it.
    group = SiloGroupRecord {};
    // GroupNo receives the slot number of the owning item, not the number of the group, which is
    // given by the position in SiloGroups.
    group.GroupNo = qint16(*owner);
    return {};
}

QString Reader::SiloCorps(const QStringList& words)
{
    const auto section = words.size() >= 3 ? Integer(words[1], 0, 2) : std::nullopt;
    const auto keys = KeyValues(words, 2);
    if (!section || !keys)
        return QStringLiteral("silocorps takes a section 0..2 and number=, silos=");
    if (lastSiloGroup_ < 0)
        return QStringLiteral("a silo corps belongs to the silogroup before it");
    SiloSectionRecord corps;
    // Row 0 applies when row= is left out. The silo words are built after the loop, so row= may
    // stand before or after silos=.
    std::optional<qint64> row = 0;
    QStringList silos;
    for (const auto& [key, value] : *keys) {
        bool ok = true;
        if (key == QLatin1String("number")) {
            const auto v = Integer(value, 1, std::numeric_limits<qint16>::max());
            ok = v.has_value();
            corps.Param2 = qint16(v.value_or(0));
        } else if (key == QLatin1String("silos")) {
            silos = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            ok = silos.size() <= SiloPlaces;
        } else if (key == QLatin1String("row")) {
            row = Integer(value, 0, 127);
            ok = row.has_value();
        } else if (key == QLatin1String("codes")) {
            ok = List(value, corps.PosCodes);
        } else if (key == QLatin1String("names")) {
            // Unlike silos= and codes=, this split keeps empty parts: "A,,C" names the first and
            // third places and leaves the second name empty.
            const QStringList names = value.split(QLatin1Char(','));
            ok = names.size() <= SiloPlaces;
            for (qsizetype k = 0; ok && k < names.size(); ++k)
                corps.SiloNames[size_t(k)] = names[k];
        } else {
            return Bad(key, value);
        }
        if (!ok)
            return Bad(key, value);
    }
    if (corps.Param2 == 0 || silos.isEmpty())
        return QStringLiteral("a silo corps needs number= and silos=");
    for (qsizetype k = 0; k < silos.size(); ++k) {
        QString text = silos[k];
        const bool marked = text.endsWith(QLatin1Char('*'));
        if (marked)
            text.chop(1);
        // At most 99, so the number fits the seven bits reserved for it; the limit of 127 on the
        // row likewise keeps it clear of the marker bit.
        const auto number = Integer(text, 0, 99);
        if (!number)
            return Bad(QStringLiteral("silos"), silos[k]);
        // Silo word: number in bits 0..6, row in 8..14, the marker in bit 15.
        if (*number != 0)
            corps.Silos[size_t(k)] = qint16((marked ? 0x8000 : 0) | (*row << 8) | *number);
    }
    p_.SiloGroups[lastSiloGroup_].Sections[size_t(*section)] = corps;
    return {};
}

QString Reader::Picture(const QStringList& words)
{
    const auto keys = KeyValues(words, 2);
    if (words.size() < 2 || !keys)
        return QStringLiteral("picture takes a file name, size= and colour=");
    // Keys left out keep the defaults of PictureLook. Describing the same file name again replaces
    // the earlier look completely.
    PictureLook look;
    for (const auto& [key, value] : *keys) {
        if (key == QLatin1String("size")) {
            const auto wh = Pair(value, QLatin1Char('x'));
            if (!wh || wh->first < 1 || wh->second < 1 || wh->first > 4096 || wh->second > 4096)
                return Bad(key, value);
            look.Width = wh->first;
            look.Height = wh->second;
        } else if (key == QLatin1String("colour")) {
            const auto rgb = Colour(value);
            if (!rgb)
                return Bad(key, value);
            look.Fill = QColor((*rgb)[0], (*rgb)[1], (*rgb)[2]);
        } else {
            return Bad(key, value);
        }
    }
    p_.Pictures[words[1]] = look;
    return {};
}

QString Reader::Line(const QStringList& words)
{
    const auto keys = KeyValues(words, 1);
    if (!keys)
        return QStringLiteral("line takes colour= and points=");
    if (p_.Lines.Lines.size() >= 512)
        return QStringLiteral("more than 512 lines");
    MimicLineRecord line;
    std::array<MimicPointRecord, MimicLinePointSlots> points {};
    for (const auto& [key, value] : *keys) {
        if (key == QLatin1String("colour")) {
            const auto rgb = Colour(value);
            if (!rgb)
                return Bad(key, value);
            line.ColorR = (*rgb)[0];
            line.ColorG = (*rgb)[1];
            line.ColorB = (*rgb)[2];
            // Set only when colour= is given, so a line without a colour of its own can be told
            // from a black one.
            line.ColorSet = 1;
        } else if (key == QLatin1String("points")) {
            const QStringList xy = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (xy.size() < 2 || xy.size() > MimicLineMaxPoints)
                return QStringLiteral("a line has 2 to 9 points");
            for (qsizetype k = 0; k < xy.size(); ++k) {
                const auto pt = Pair(xy[k], QLatin1Char(','));
                if (!pt)
                    return Bad(key, value);
                // Points are stored from index 1 and index 0 stays zero, so the array needs one
                // slot more than the largest number of points.
                points[size_t(k) + 1] = MimicPointRecord { float(pt->first), float(pt->second) };
            }
            line.PointCount = qint32(xy.size());
        } else {
            return Bad(key, value);
        }
    }
    if (line.PointCount == 0)
        return QStringLiteral("line without points");
    p_.Lines.Lines.push_back(line);
    // Lines and Points run in parallel: entry i of one belongs to entry i of the other. Both must
    // grow together, and the count in the plan header must follow.
    p_.Lines.Points.push_back(points);
    p_.PlanHeader.LineCount = qint32(p_.Lines.Lines.size());
    return {};
}

QString Reader::Item(const QStringList& words)
{
    const qint64 capacity = qint64(p_.Equip.size()) - 1;
    const auto index = words.size() >= 2 ? Integer(words[1], 1, capacity) : std::nullopt;
    if (!index)
        return QStringLiteral("item takes a slot number 1..%1").arg(capacity);
    EquipRecord& slot = p_.Equip[size_t(*index)];
    if (slot.InUse != 0)
        return QStringLiteral("slot %1 is described twice").arg(*index);
    const auto keys = KeyValues(words, 2);
    if (!keys)
        return QStringLiteral("item fields are written key=value");
    itemsSeen_ = true;
    slot = EquipRecord {};
    // From here on the slot counts as described, which is what the check for duplicates above, the
    // routes and the silo groups look at.
    slot.InUse = 1;
    bool hasMode = false;
    bool hasKind = false;
    bool hasAt = false;
    for (const auto& pair : *keys) {
        const auto& key = pair.first;
        const auto& value = pair.second;
        // These two helpers write the field only when the value parses, and their result goes into
        // ok, so one check after the long chain reports a bad value for all the keys.
        auto int16 = [&value](qint16& out) {
            const auto v = Int16(value);
            if (v)
                out = *v;
            return v.has_value();
        };
        auto byte = [&value](quint8& out) {
            const auto v = Integer(value, 0, 255);
            if (v)
                out = quint8(*v);
            return v.has_value();
        };
        bool ok = true;
        if (key == QLatin1String("mode")) {
            ok = int16(slot.Mode);
            hasMode = true;
        } else if (key == QLatin1String("kind")) {
            ok = byte(slot.PictureType);
            hasKind = true;
        } else if (key == QLatin1String("at")) {
            const auto pt = Pair(value, QLatin1Char(','));
            ok = pt.has_value();
            if (pt) {
                slot.PosLeft = pt->first;
                slot.PosTop = pt->second;
            }
            hasAt = true;
        } else if (key == QLatin1String("size")) {
            const auto wh = Pair(value, QLatin1Char('x'));
            ok = wh && wh->first >= 0 && wh->second >= 0 && wh->first <= 32767 && wh->second <= 32767;
            if (ok) {
                slot.PicWidth = qint16(wh->first);
                slot.PicHeight = qint16(wh->second);
            }
        } else if (key == QLatin1String("name")) {
            slot.Name = value;
        } else if (key == QLatin1String("tech")) {
            slot.TechNum = value;
        } else if (key == QLatin1String("picture")) {
            slot.PictureFile = value;
        } else if (key.startsWith(QLatin1String("chan"))) {
            // The row is the rest of the key: chan3=1.2.5/4 puts { 4, 1, 2, 5 } into Chan[3]. The
            // branch catches every key that begins with chan, so a new key with that beginning
            // must be tested before it.
            const auto row = Integer(key.mid(4), 0, 11);
            const auto chan = Address(value);
            ok = row && chan;
            if (ok)
                slot.Chan[size_t(*row)] = *chan;
        } else if (key == QLatin1String("next")) {
            ok = List(value, slot.NextLinks);
        } else if (key == QLatin1String("prev")) {
            ok = List(value, slot.PrevLinks);
        } else if (key == QLatin1String("modes")) {
            ok = List(value, slot.AuxParams);
        } else if (key == QLatin1String("group")) {
            ok = List(value, slot.GroupLinks);
        } else if (key == QLatin1String("seq")) {
            ok = List(value, slot.SeqLinks);
        } else if (key == QLatin1String("asp")) {
            ok = List(value, slot.AspLinks);
        } else if (key == QLatin1String("lines")) {
            ok = List(value, slot.Lines);
        } else if (key == QLatin1String("system")) {
            ok = int16(slot.GateSystem);
        } else if (key == QLatin1String("pos")) {
            ok = int16(slot.PosCode);
        } else if (key == QLatin1String("systemnum")) {
            ok = int16(slot.SystemNum);
        } else if (key == QLatin1String("reverse")) {
            ok = byte(slot.Reverse);
        } else if (key == QLatin1String("zorder")) {
            ok = byte(slot.ZOrder);
        } else if (key == QLatin1String("flags")) {
            ok = int16(slot.Flags);
        } else if (key == QLatin1String("automode")) {
            ok = int16(slot.AutoMode);
        } else if (key == QLatin1String("start")) {
            ok = int16(slot.StartDelay);
        } else if (key == QLatin1String("stop")) {
            ok = int16(slot.StopDelay);
        } else if (key == QLatin1String("time")) {
            ok = int16(slot.TimeParam);
        } else if (key == QLatin1String("param600")) {
            ok = int16(slot.Param600);
        } else if (key == QLatin1String("param602")) {
            ok = int16(slot.Param602);
        } else if (key == QLatin1String("format")) {
            ok = byte(slot.AnalogFormat);
        } else if (key == QLatin1String("scale")) {
            slot.Scale = value.toFloat(&ok);
        } else if (key == QLatin1String("bell")) {
            ok = byte(slot.BellNum);
        } else if (key == QLatin1String("font")) {
            ok = byte(slot.NoSwitchOff);
        } else if (key == QLatin1String("local")) {
            ok = byte(slot.LocalControl);
        } else if (key == QLatin1String("source")) {
            ok = byte(slot.DataSource);
        } else if (key == QLatin1String("terminal")) {
            ok = byte(slot.TerminalKind);
        } else if (key == QLatin1String("role")) {
            ok = byte(slot.PointRole);
        } else if (key == QLatin1String("mask")) {
            const auto v = Integer(value, 0, std::numeric_limits<qint32>::max());
            ok = v.has_value();
            if (v)
                slot.ChanMask = qint32(*v);
        } else if (key == QLatin1String("linked")) {
            ok = int16(slot.LinkedEquip);
        } else if (key == QLatin1String("crop")) {
            ok = int16(slot.CropIdx);
        } else if (key == QLatin1String("captionsize")) {
            ok = byte(slot.CaptionFontSize);
        } else if (key == QLatin1String("savetop")) {
            // A silo selection that keeps its top silo across restarts,
            // nothing kept yet.
            const auto v = Integer(value, 0, 1);
            ok = v.has_value();
            slot.SaveTopSilage = VbBool(v.value_or(0) != 0);
            slot.SavedBinBlock = -1;
            slot.TopSilageSel = -1;
        } else {
            return QStringLiteral("unknown item field \"%1\"").arg(key);
        }
        if (!ok)
            return Bad(key, value);
    }
    // Mode, kind and position have no usable default. Only their presence is tested here; their
    // values were checked in the loop.
    if (!hasMode || !hasKind || !hasAt)
        return QStringLiteral("an item needs mode=, kind= and at=");
    return {};
}

}  // namespace

bool ReadProjectDescription(const QString& text, StationProject& project, QString* error)
{
    Reader reader(project);
    // The two-character line end is tried first, so it counts as one break. Otherwise the reported
    // line numbers would be doubled for files written on Windows.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    bool started = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const std::optional<QStringList> words = Words(line);
        QString reason = !words ? QStringLiteral("unclosed quote") : reader.Statement(*words);
        if (!reason.isEmpty()) {
            // Blank and comment lines count too, so the number matches what an editor shows. The
            // reason is inserted last, which keeps percent signs in quoted user text from being
            // replaced.
            if (error)
                *error = QStringLiteral("line %1: %2").arg(n + 1).arg(reason);
            return false;
        }
        started = true;
    }
    // Reached without any accepted statement only when the text holds nothing but blank and
    // comment lines. Since project must be the first statement, success also means that a project
    // was set up.
    if (!started) {
        if (error)
            *error = QStringLiteral("the description is empty");
        return false;
    }
    return true;
}

}  // namespace granary
