// The operator password list: lookup rules, damaged lists, and a list written
// by our own writer read back.
#include "startup/password_list.h"

#include "support/temp_station.h"

#include <QFile>
#include <gtest/gtest.h>

namespace granary {
namespace {

const QByteArray Key = "507386";

struct PasswordList : ::testing::Test
{
    QString Write(const QStringList& entries)
    {
        const QString path = dir.FilePath(QStringLiteral("pwl.pwl"));
        EXPECT_TRUE(WritePasswordList(path, entries, Key));
        return path;
    }
    test::TempStation dir;
};

TEST_F(PasswordList, LookupRules)
{
    const QString path = Write({ QStringLiteral("Петров,11,ABC,x"), QStringLiteral("Сидоров,12,abc"),
        QStringLiteral("Иванов,13,ABC"), QStringLiteral("Кузнецов,14,ЁЖИК,a,b"), QStringLiteral("Пустой,15,"),
        QStringLiteral("Короткий,16") });
    struct Case
    {
        const char* typed;
        const char* entry;
    } cases[] = {
        { " abc ", "Иванов,13,ABC" },  // trimmed, upper-cased; the higher record wins
        { "ABC", "Иванов,13,ABC" },
        { "ёжик", "Кузнецов,14,ЁЖИК,a,b" },  // Cyrillic upper case; the whole line comes back
        { "", "Пустой,15," },
        { "16", "" },  // fewer than three fields never match
        { "xyz", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(FindUserPassword(path, QString::fromUtf8(c.typed), Key), QString::fromUtf8(c.entry));
    }
    EXPECT_EQ(SplitPasswordEntry(QStringLiteral("Кузнецов,14,ЁЖИК,a,b")).value(3), QStringLiteral("a,b"));
    // The stored lower-case password matches nothing typed.
    EXPECT_TRUE(FindUserPassword(path, QStringLiteral("Сидоров"), Key).isEmpty());
    EXPECT_TRUE(FindUserPassword(dir.FilePath(QStringLiteral("none.pwl")), QStringLiteral("ABC"), Key).isEmpty());
    EXPECT_TRUE(FindUserPassword(path, QStringLiteral("ABC"), "111111").isEmpty());
}

TEST_F(PasswordList, CountDecidesWhichRecordsAreRead)
{
    const QString path = Write({ QStringLiteral("А,1,ONE"), QStringLiteral("Б,2,TWO") });
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // count 2: record 3 only.
    bytes[0] = 2;
    f.seek(0);
    f.write(bytes);
    f.close();
    EXPECT_EQ(FindUserPassword(path, QStringLiteral("ONE"), Key), QStringLiteral("А,1,ONE"));
    EXPECT_TRUE(FindUserPassword(path, QStringLiteral("TWO"), Key).isEmpty());
    // count below 2, a length past 126, a count of 32767: no match.
    for (const auto& [offset, value] : std::initializer_list<std::pair<int, QByteArray>> {
             { 0, QByteArray("\x01\x00", 2) }, { 256, QByteArray("\x7f\x00", 2) }, { 0, QByteArray("\xff\x7f", 2) } }) {
        QByteArray damaged = bytes;
        damaged[0] = 3;
        damaged[1] = 0;
        damaged.replace(offset, 2, value);
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("pwl.pwl"), damaged));
        EXPECT_TRUE(FindUserPassword(path, QStringLiteral("ONE"), Key).isEmpty()) << offset;
    }
}

TEST_F(PasswordList, OurWriterMakesRecordsOf128BytesInTheScrambledAlphabet)
{
    const QString path = Write({ QStringLiteral("Оператор,К1,PASS") });
    const QByteArray bytes = dir.ReadBytes(QStringLiteral("pwl.pwl"));
    ASSERT_EQ(bytes.size(), 3 * 128);
    EXPECT_EQ(bytes[0], 2);
    const int length = quint8(bytes[256]);
    EXPECT_EQ(length, 16 + (16 + 2) / 3);
    for (int i = 0; i < length; ++i) {
        EXPECT_GE(bytes[258 + i], ';');
        EXPECT_LE(bytes[258 + i], 'z');
    }
    EXPECT_EQ(FindUserPassword(path, QStringLiteral("pass"), Key), QStringLiteral("Оператор,К1,PASS"));
    // The key is a setting: without one the key of the existing lists.
    EXPECT_EQ(PasswordListKey(dir.Path()), Key);
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/zizazoz_e.ini"), { QStringLiteral("[PASSWORDS]"), QStringLiteral("ListKey=123") }));
    EXPECT_EQ(PasswordListKey(dir.Path()), QByteArray("123"));
}

}  // namespace
}  // namespace granary
