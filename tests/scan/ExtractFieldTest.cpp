/*
 * Checks how one field is cut from a line by a separator and a field number that counts from 1.
 * Each row of the table goes through the scanner's function and through the step-by-step
 * reference, and both must give the expected bytes. A number without a field gives an empty
 * result, not an error.
 */
#include "scan/MapScanner.h"
#include "tests/scan/RecordingFrontEnd.h"
#include "tests/scan/ReferenceScanner.h"

#include <QtTest>

class ExtractFieldTest : public QObject {
    Q_OBJECT

private slots:
    void fields_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<char>("separator");
        QTest::addColumn<uint>("n");
        QTest::addColumn<QByteArray>("field");

        const QByteArray classLine = "\"classname\" \"ai_soldier\"";
        // Fields longer than 256 bytes, and one of exactly 256, show that the length of a field
        // sets no limit and that the separator is found beyond that place.
        const QByteArray long300(300, 'x');
        const QByteArray long256(256, 'y');
        // clang-format off
        QTest::newRow("key of a class line") << classLine << ' ' << 1u << QByteArray("\"classname\"");
        QTest::newRow("value of a class line") << classLine << ' ' << 2u << QByteArray("\"ai_soldier\"");
        QTest::newRow("n beyond the fields") << classLine << ' ' << 3u << QByteArray();
        QTest::newRow("n far beyond the fields") << classLine << ' ' << 300u << QByteArray();
        // No field has the number 0, so the answer is empty as it is for numbers that are too
        // high.
        QTest::newRow("n = 0") << classLine << ' ' << 0u << QByteArray();
        QTest::newRow("no blank, field 1 is the line") << QByteArray("\"target\"") << ' ' << 1u << QByteArray("\"target\"");
        QTest::newRow("no blank, field 2 is empty") << QByteArray("\"target\"") << ' ' << 2u << QByteArray();
        // Quotes do not protect a blank: "door 1" is split into "door as field 2 and 1" as field
        // 3, each with one quote left.
        QTest::newRow("field 2 of three") << QByteArray("\"target\" \"door 1\"") << ' ' << 2u << QByteArray("\"door");
        QTest::newRow("last field after n - 1 blanks") << QByteArray("\"target\" \"door 1\"") << ' ' << 3u << QByteArray("1\"");
        // Separators in a row are not merged, so the value behind two blanks is field 3 and not
        // field 2.
        QTest::newRow("two blanks in a row hold an empty field") << QByteArray("\"target\"  \"x\"") << ' ' << 2u << QByteArray();
        QTest::newRow("the field after two blanks") << QByteArray("\"target\"  \"x\"") << ' ' << 3u << QByteArray("\"x\"");
        QTest::newRow("leading blank, empty field 1") << QByteArray(" \"x\"") << ' ' << 1u << QByteArray();
        QTest::newRow("trailing blank, empty field 2") << QByteArray("\"target\" ") << ' ' << 2u << QByteArray();
        QTest::newRow("empty line") << QByteArray() << ' ' << 1u << QByteArray();
        QTest::newRow("other separator") << QByteArray("a b,c") << ',' << 2u << QByteArray("c");
        QTest::newRow("field 1 of 300 characters") << long300 + " b" << ' ' << 1u << long300;
        QTest::newRow("field 2 after 300 characters") << long300 + " b c" << ' ' << 2u << QByteArray("b");
        QTest::newRow("field 2 of 300 characters") << "a " + long300 + " c" << ' ' << 2u << long300;
        // The separator is the 257th byte, directly behind the 256 letters.
        QTest::newRow("separator at place 257") << long256 + " b" << ' ' << 2u << QByteArray("b");
        // The lengths are given because QByteArray would otherwise stop at the NUL.
        QTest::newRow("NUL bytes are ordinary bytes") << QByteArray("a\0b c", 5) << ' ' << 1u << QByteArray("a\0b", 3);
        // clang-format on
    }

    void fields() {
        QFETCH(QByteArray, line);
        QFETCH(char, separator);
        QFETCH(uint, n);
        QFETCH(QByteArray, field);
        const std::string text = ToString(line);
        // Wrapping the single result in a list lets the test use the helper that converts lists of
        // fields.
        QCOMPARE(ToByteArrays({velmo::ExtractField(text, separator, n)}), QList<QByteArray>{field});
        // The step-by-step version that the cross-checks rely on agrees.
        QCOMPARE(ToByteArrays({velmo::reference::ExtractField(text, separator, n)}),
                 QList<QByteArray>{field});
    }
};

// No GUI is needed to run these rows.
QTEST_GUILESS_MAIN(ExtractFieldTest)
#include "ExtractFieldTest.moc"
