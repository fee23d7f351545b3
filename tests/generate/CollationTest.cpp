/*
 * Pins down the order in which names sort: by bytes with ASCII case ignored, and by the bytes as
 * they are where that leaves a tie. Each data row holds two names and the expected sign, which is
 * checked in both directions and against NameLess. A second test sorts every arrangement of one
 * short list and expects the same result each time. The rows carry QByteArray values, which become
 * std::string only at the calls.
 */
#include "generate/Collation.h"

#include <QtTest>

#include <algorithm>

namespace {

// Brings any result to -1, 0 or 1, so the rows depend on the sign of CompareNames and not on its
// size.
int Sign(int order) {
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

std::string Bytes(const QByteArray& text) {
    return text.toStdString();
}

QByteArrayList ToList(const std::vector<std::string>& names) {
    QByteArrayList list;
    // The explicit length takes a name whole even if it holds a zero byte.
    for (const std::string& name : names)
        list.append(QByteArray(name.data(), qsizetype(name.size())));
    return list;
}

} // namespace

class CollationTest : public QObject {
    Q_OBJECT

private slots:
    void order_data() {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");
        QTest::addColumn<int>("order");
        // clang-format off
        QTest::newRow("identical names are equal")           << QByteArray("alarm")  << QByteArray("alarm")  <<  0;
        QTest::newRow("empty names are equal")               << QByteArray()         << QByteArray()         <<  0;
        QTest::newRow("empty name before any name")          << QByteArray()         << QByteArray("\x01")   << -1;
        QTest::newRow("a name before its longer forms")      << QByteArray("door")   << QByteArray("door_b") << -1;
        QTest::newRow("case ignored: alarm before Door")     << QByteArray("alarm")  << QByteArray("Door")   << -1;
        QTest::newRow("case ignored: Alarm before door")     << QByteArray("Alarm")  << QByteArray("door")   << -1;
        QTest::newRow("case tie: upper case first")          << QByteArray("Door")   << QByteArray("door")   << -1;
        QTest::newRow("case tie: first differing byte")      << QByteArray("dOor")   << QByteArray("doOr")   << -1;
        // With case ignored, a against b decides; by plain bytes D (0x44) would come before d
        // (0x64) and turn the order round.
        QTest::newRow("case breaks only ties")               << QByteArray("door_a") << QByteArray("DOOR_B") << -1;
        QTest::newRow("digits before letters")               << QByteArray("9")      << QByteArray("A")      << -1;
        QTest::newRow("digits before underscore")            << QByteArray("a1")     << QByteArray("a_")     << -1;
        QTest::newRow("underscore before lower case")        << QByteArray("a_b")    << QByteArray("ab")     << -1;
        // Holds only if case is folded to lower: the underscore is 0x5F, between Z (0x5A) and z
        // (0x7A).
        QTest::newRow("underscore before upper case")        << QByteArray("a_b")    << QByteArray("aZ")     << -1;
        // Needs bytes compared as unsigned values, since 0x80 is negative in a signed char.
        QTest::newRow("8-bit bytes after ASCII letters")     << QByteArray("z")      << QByteArray("\x80")   << -1;
        QTest::newRow("8-bit bytes by value")                << QByteArray("\xE0")   << QByteArray("\xFF")   << -1;
        QTest::newRow("8-bit letters not case folded")       << QByteArray("\xC9t\xE9") << QByteArray("\xE9t\xE9") << -1;
        // clang-format on
    }

    void order() {
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);
        QFETCH(int, order);
        QCOMPARE(Sign(velmo::CompareNames(Bytes(left), Bytes(right))), order);
        QCOMPARE(Sign(velmo::CompareNames(Bytes(right), Bytes(left))), -order);
        QCOMPARE(velmo::NameLess(Bytes(left), Bytes(right)), order < 0);
    }

    // A total order: every arrangement of the same names sorts to one list.
    void sortsEveryArrangementAlike() {
        const std::vector<std::string> expected = {"",     "_x",   "Alarm", "alarm",
                                                   "Door", "door", "door",  "\xE9"};
        std::vector<std::string> names = expected;
        // next_permutation stops after the highest arrangement by plain comparison, so the walk
        // must start from the lowest. Eight names with "door" twice give 8! / 2 = 20160 rounds.
        std::sort(names.begin(), names.end());
        do {
            std::vector<std::string> sorted = names;
            velmo::SortNames(sorted);
            QCOMPARE(ToList(sorted), ToList(expected));
        } while (std::next_permutation(names.begin(), names.end()));
    }
};

QTEST_GUILESS_MAIN(CollationTest)
#include "CollationTest.moc"
