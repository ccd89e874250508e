#pragma once
// The silo groups of the silo-system elements: 36 groups, each of three silo
// corps with 28 silo places. Stored as the 770-byte records of <ProjectBase>.syl.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

namespace granary {

inline constexpr int SiloGroupCount = 36;
inline constexpr int SiloGroupRecordSize = 770;
inline constexpr int SiloPlaces = 28;

struct SiloSectionRecord
{
    qint16 Param0 = 0;  // reserved, written back as read
    qint16 Param2 = 0;  // corps number, 0 = section not used
    // Silo word: bits 0-6 silo number, 7 in repair, 8-14 row, 15 marker.
    std::array<qint16, SiloPlaces> Silos {};
    std::array<qint16, SiloPlaces> PosCodes {};  // tripper position code of each silo, 0 = none
    std::array<QString, SiloPlaces> SiloNames {};  // five characters each
};

struct SiloGroupRecord
{
    qint16 GroupNo = 0;  // slot of the owning silo-system element, 0 = free group
    std::array<SiloSectionRecord, 3> Sections {};
};

using SiloGroupTable = std::array<SiloGroupRecord, SiloGroupCount>;

// One record; bytes missing at the end read as zeros.
SiloGroupRecord UnpackSiloGroupRecord(QByteArrayView bytes);
// The 770 bytes of one record, names cut or blank padded to five characters.
QByteArray PackSiloGroupRecord(const SiloGroupRecord& group);

}  // namespace granary
