// A power-factor list from arbitrary bytes: the reader never keeps more
// entries than the steps can hold, and what it keeps is addressable: every
// motor a machine of the plan, every output card and channel inside the
// input image.
#include "model/tables.h"
#include "sites/cosine_phi_list.h"
#include "util/text_lines.h"

#include <cstdlib>

using namespace granary;

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Tables tables = [] {
        Tables t;
        t.EquipCount = 40;
        t.Equip.resize(41);
        t.EquipState.resize(41);
        return t;
    }();
    TextLines text(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QStringList lines;
    while (!text.AtEnd())
        lines << text.Read();
    const auto entries = ReadCosinePhiEntries(lines, tables, QStringLiteral("fuzz_CosinePhi.lst"));
    if (!entries)
        return 0;
    Require(entries->size() <= size_t(CosinePhiMaxEntries));
    for (const CosinePhiEntry& e : *entries) {
        Require(e.Name.size() <= 32 && e.Text.size() <= 5);
        Require(e.Card <= CosinePhiMaxCardOrChannel && e.Channel <= CosinePhiMaxCardOrChannel);
        Require(e.Motors.size() <= size_t(CosinePhiMaxMotors));
        for (const qint16 m : e.Motors)
            Require(m >= 1 && m <= tables.EquipCount);
    }
    return 0;
}
