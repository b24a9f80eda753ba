/*
 * Checks platform::UpperUtf8 against QString::toUpper on UTF-8 input: every basic-plane character,
 * mappings that change length, a character outside the basic plane, truncated and invalid bytes,
 * and an embedded NUL. It then checks that an SQLite connection opened by platform::OpenSqliteFile
 * uses the same conversion for upper() and for comparisons with like.
 */
#include "platform/core/unicode_upper.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/core/sessions.h"

namespace {

std::string Upper(const QByteArray& utf8) {
    // The output starts non-empty, so a match with Qt shows that UpperUtf8 replaces the text
    // rather than appending to it.
    std::string out = "stale";
    platform::UpperUtf8(utf8.constData(), static_cast<int>(utf8.size()), out);
    return out;
}

std::string QtUpper(const QByteArray& utf8) {
    return QString::fromUtf8(utf8).toUpper().toUtf8().toStdString();
}

TEST(UnicodeUpper, EveryCharacterOfTheBasicPlaneAsQtHasIt) {
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        // Surrogate code units are skipped, since a lone surrogate is not a character that can be
        // encoded on its own.
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        // Each character sits between a two-byte letter and an ASCII letter, so the conversion is
        // checked mid-string next to multibyte neighbours.
        const QByteArray text =
            QByteArrayLiteral("ф-") + QString(QChar(char16_t(c))).toUtf8() + "x";
        ASSERT_EQ(Upper(text), QtUpper(text)) << "U+" << std::hex << static_cast<int>(c);
    }
}

TEST(UnicodeUpper, SpecialCasesOtherPlanesAndBrokenBytesAsQtHasThem) {
    const QByteArray cases[] = {
        QByteArray(),
        QByteArrayLiteral("Фидер ТП-12 линия"),
        QByteArrayLiteral("straße"),              // one letter, two in upper case
        QByteArrayLiteral("ŉ ΐ ǰ"),               // likewise
        QByteArrayLiteral("ı and ſ"),             // two bytes to one
        QByteArrayLiteral("ɐ"),                   // two bytes to three
        QByteArrayLiteral("\xF0\x90\x90\xA8 ф"),  // U+10428, outside the basic plane
        QByteArrayLiteral("ф\xD1"),               // cut in the middle of a character
        QByteArrayLiteral("\xC0\xAF\xFF ф"),      // overlong form, a byte that is never UTF-8
        QByteArray("a\0b", 3),
    };
    for (const QByteArray& text : cases) {
        EXPECT_EQ(Upper(text), QtUpper(text)) << text.toHex().toStdString();
    }
}

TEST(UnicodeUpper, SqliteSessionsUseItForUpper) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("u.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));  // an empty file is an empty database
    file.close();
    platform::OpenSqliteFile(QStringLiteral("upper_test"), path);
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("upper_test")));
        // The third column uppercases both sides of like, so "ТП-5 ф" contains "п-5 Ф" and the
        // result is 1.
        ASSERT_TRUE(
            q.exec(QStringLiteral("select upper('Фидер ё straße'), upper(null), upper('ТП-5 ф') "
                                  "like '%'||upper('п-5 Ф')||'%'")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ФИДЕР Ё STRASSE"));
        EXPECT_TRUE(q.value(1).isNull());
        EXPECT_EQ(q.value(2).toInt(), 1);
    }
    platform::DropConnection(QStringLiteral("upper_test"));
}

}  // namespace
