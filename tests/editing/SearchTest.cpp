/*
 * Checks how typed search text becomes document bytes and how a replacement pattern is expanded,
 * using tables of inputs and expected results. Each _data method fills the table for the test of
 * the same name, which Qt Test runs once per row. QFETCH finds a column by its name, so the names
 * and types must agree in both methods.
 */
#include "editing/Search.h"

#include <QtTest>

#include <optional>

class SearchTest : public QObject {
    Q_OBJECT

private slots:
    void documentBytes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QByteArray>>("bytes");
        // clang-format off
        QTest::newRow("ASCII")       << "trigger" << std::optional<QByteArray>("trigger");
        QTest::newRow("8-bit")       << QString::fromLatin1("caf\xe9 \xff\x80") << std::optional<QByteArray>("caf\xe9 \xff\x80");
        // U+20AC lies above 0xFF and fits no single byte, so the whole text yields an empty
        // optional.
        QTest::newRow("beyond")      << QString::fromUtf8("caf\u20ac") << std::optional<QByteArray>();
        // A null string must give an optional that holds zero bytes, distinct from the failure
        // above.
        QTest::newRow("empty")       << QString() << std::optional<QByteArray>("");
        // clang-format on
    }
    void documentBytes() {
        QFETCH(QString, typed);
        QFETCH(std::optional<QByteArray>, bytes);
        QCOMPARE(velmo::DocumentBytes(typed), bytes);
    }

    void expandReplacement_data() {
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QByteArray>("expanded");
        // clang-format off
        QTest::newRow("plain")             << QByteArray("pin")       << QByteArray("pin");
        QTest::newRow("groups")            << QByteArray("\\2-\\1")   << QByteArray("<2>-<1>");
        QTest::newRow("the whole match")   << QByteArray("[\\0]")     << QByteArray("[<0>]");
        QTest::newRow("escapes")           << QByteArray("a\\tb\\nc\\rd\\\\e") << QByteArray("a\tb\nc\rd\\e");
        QTest::newRow("other escapes kept") << QByteArray("\\x\\.")   << QByteArray("\\x\\.");
        QTest::newRow("a lone backslash")  << QByteArray("end\\")     << QByteArray("end\\");
        // The doubled backslash is consumed first, leaving 1 as plain text instead of a group
        // reference.
        QTest::newRow("an escaped group")  << QByteArray("\\\\1")     << QByteArray("\\1");
        QTest::newRow("8-bit bytes")       << QByteArray("\xe9\\1\xff") << QByteArray("\xe9<1>\xff");
        // clang-format on
    }
    void expandReplacement() {
        QFETCH(QByteArray, replacement);
        QFETCH(QByteArray, expanded);
        // The callback wraps the requested group number in angle brackets, so \2-\1 becomes
        // <2>-<1> without running a real match.
        QCOMPARE(velmo::ExpandReplacement(
                     replacement, [](int group) { return "<" + QByteArray::number(group) + ">"; }),
                 expanded);
    }
};

QTEST_MAIN(SearchTest)
#include "SearchTest.moc"
