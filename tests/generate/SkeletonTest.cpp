/*
 * Checks the text of a generated skeleton script line by line. Names pass from the data rows
 * through Generate, which sorts them and has the lines written, and come back through ToList, so
 * that whole lists of lines can be compared. Head, kPlayerOpen, Trigger, kPlayerClose and Ai are
 * the building blocks of the expected texts and are joined in that order. Qt Test runs a function
 * ending in _data first and then its partner once per row, which fetches the columns by name.
 */
#include "generate/Skeleton.h"
#include "generate/Collation.h"

#include <QtTest>

namespace {

// Copies the bytes with no change of encoding, so an 8-bit name reaches the sort as it stands in
// the row.
std::vector<std::string> ToNames(const QByteArrayList& list) {
    std::vector<std::string> names;
    for (const QByteArray& name : list)
        names.push_back(name.toStdString());
    return names;
}

// The size is passed along, so a line would be copied whole even if it held a NUL.
QByteArrayList ToList(const std::vector<std::string>& lines) {
    QByteArrayList list;
    for (const std::string& line : lines)
        list.append(QByteArray(line.data(), qsizetype(line.size())));
    return list;
}

// The lines of a text in which every line ends with a line break.
QByteArrayList LinesOf(const QByteArray& text) {
    QByteArrayList lines = text.split('\n');
    // split leaves an empty piece after the last break: "a\nb\n" becomes "a", "b" and "". Kept, it
    // would make the expected list one line too long.
    lines.removeLast();
    return lines;
}

QByteArray Head(const QByteArray& mapFile, const QByteArray& author) {
    return "//\n// Ai Script Level\n// " + mapFile + "\n// Last Edited By: " + author + "\n//\n\n";
}

// Twelve lines that leave the player block open, so that trigger blocks can follow before
// kPlayerClose adds the brace and an empty line.
const QByteArray kPlayerOpen =
    "player\n{\n\tspawn\n\t{\n\t\n\t}\n\t\n\tplayerstart\n\t{\n\t\n\t}\n\t\n";
const QByteArray kPlayerClose = "}\n\n";

// Five lines, indented by a tab because the block sits inside the player block.
QByteArray Trigger(const QByteArray& name) {
    return "\ttrigger " + name + "\n\t{\n\t\n\t}\n\t\n";
}

// Fourteen lines at the outer level, placed after the player block is closed.
QByteArray Ai(const QByteArray& name) {
    return name + "\n{\n\tattributes\n\t{\n\t\n\t}\n\t\n\tspawn\n\t{\n\t\n\t}\n\t\n}\n\n";
}

// What the window does: sort both lists, then write the skeleton.
std::vector<std::string> Generate(const QByteArrayList& triggers, const QByteArrayList& ais,
                                  const QByteArray& mapPath, const QByteArray& author) {
    // The sort works in place, so it gets copies and the row's own lists keep their order.
    std::vector<std::string> triggerNames = ToNames(triggers);
    std::vector<std::string> aiNames = ToNames(ais);
    velmo::SortNames(triggerNames);
    velmo::SortNames(aiNames);
    return velmo::SkeletonLines(triggerNames, aiNames, mapPath.toStdString(), author.toStdString());
}

} // namespace

class SkeletonTest : public QObject {
    Q_OBJECT

private slots:
    void layout_data() {
        QTest::addColumn<QByteArrayList>("triggers");
        QTest::addColumn<QByteArrayList>("ais");
        QTest::addColumn<QByteArray>("author");
        QTest::addColumn<QByteArray>("expected");
        // Spelled out without the helpers, so a slip in them cannot hide here: 6 header lines, 12
        // for the open player block and 2 to close it make 20.
        QTest::newRow("no names: the 20 fixed lines")
            << QByteArrayList{} << QByteArrayList{} << QByteArray("Ann Smith")
            << QByteArray("//\n"
                          "// Ai Script Level\n"
                          "// level1.map\n"
                          "// Last Edited By: Ann Smith\n"
                          "//\n"
                          "\n"
                          "player\n"
                          "{\n"
                          "\tspawn\n"
                          "\t{\n"
                          "\t\n"
                          "\t}\n"
                          "\t\n"
                          "\tplayerstart\n"
                          "\t{\n"
                          "\t\n"
                          "\t}\n"
                          "\t\n"
                          "}\n"
                          "\n");
        // The names come in reverse order, so output in the order given would fail.
        QTest::newRow("triggers door_b and alarm: alarm first, inside the player block")
            << QByteArrayList{"door_b", "alarm"} << QByteArrayList{} << QByteArray("Ann")
            << QByteArray(Head("level1.map", "Ann") + kPlayerOpen +
                          "\ttrigger alarm\n"
                          "\t{\n"
                          "\t\n"
                          "\t}\n"
                          "\t\n"
                          "\ttrigger door_b\n"
                          "\t{\n"
                          "\t\n"
                          "\t}\n"
                          "\t\n" +
                          kPlayerClose);
        // The 20 fixed lines plus 14 for the AI block.
        QTest::newRow("one AI and no triggers: 34 lines")
            << QByteArrayList{} << QByteArrayList{"guard_1"} << QByteArray("Ann")
            << QByteArray(Head("level1.map", "Ann") + kPlayerOpen + kPlayerClose +
                          "guard_1\n"
                          "{\n"
                          "\tattributes\n"
                          "\t{\n"
                          "\t\n"
                          "\t}\n"
                          "\t\n"
                          "\tspawn\n"
                          "\t{\n"
                          "\t\n"
                          "\t}\n"
                          "\t\n"
                          "}\n"
                          "\n");
        QTest::newRow("empty author: the blank after the colon stays")
            << QByteArrayList{"alarm"} << QByteArrayList{"guard"} << QByteArray()
            << QByteArray("//\n// Ai Script Level\n// level1.map\n// Last Edited By: \n//\n\n" +
                          kPlayerOpen + Trigger("alarm") + kPlayerClose + Ai("guard"));
        // Sorting brings the two alarms together, and both must still be written.
        QTest::newRow("repeated names: one block per entry")
            << QByteArrayList{"alarm", "door", "alarm"} << QByteArrayList{"guard", "guard"}
            << QByteArray("Ann")
            << QByteArray(Head("level1.map", "Ann") + kPlayerOpen + Trigger("alarm") +
                          Trigger("alarm") + Trigger("door") + kPlayerClose + Ai("guard") +
                          Ai("guard"));
        // Plain byte order would put the capitals first: Beta, Zeta, alpha. The soldiers come out
        // alike in either order, so the triggers are what tells the two apart.
        QTest::newRow("letter case ignored in the order, kept in the text")
            << QByteArrayList{"Zeta", "alpha", "Beta"} << QByteArrayList{"soldier_2", "Soldier_1"}
            << QByteArray("Ann")
            << QByteArray(Head("level1.map", "Ann") + kPlayerOpen + Trigger("alpha") +
                          Trigger("Beta") + Trigger("Zeta") + kPlayerClose + Ai("Soldier_1") +
                          Ai("soldier_2"));
        // A lone \xE9 is not valid UTF-8, so a detour through UTF-8 text would damage it. The
        // escapes end where they should because the letters after them, l and o, are not hex
        // digits.
        QTest::newRow("8-bit names and author written unchanged")
            << QByteArrayList{"t\xE9l\xE9"} << QByteArrayList{"Gar\xE7on"} << QByteArray("Jos\xE9")
            << QByteArray(Head("level1.map", "Jos\xE9") + kPlayerOpen + Trigger("t\xE9l\xE9") +
                          kPlayerClose + Ai("Gar\xE7on"));
    }

    void layout() {
        QFETCH(QByteArrayList, triggers);
        QFETCH(QByteArrayList, ais);
        QFETCH(QByteArray, author);
        QFETCH(QByteArray, expected);
        const QByteArrayList lines =
            ToList(Generate(triggers, ais, "D:\\work\\level1.map", author));
        // A mismatch ends the test here, so the loop below sees only lines equal to the expected
        // ones.
        QCOMPARE(lines, LinesOf(expected));

        // Checks two rules about blanks on their own, so a wrong expected text in a row is caught
        // too.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            // True for "\t" (1 + 0 == 1) and for "\t " (1 + 1 == 2); the second then fails the
            // comparison. Empty lines are left out because they are allowed.
            const bool blanksOnly =
                !line.isEmpty() && line.count('\t') + line.count(' ') == line.size();
            if (blanksOnly)
                QCOMPARE(line, QByteArray("\t"));
            // Only the author line may end in a blank, and only when no author follows the colon.
            if (line.endsWith(' '))
                QVERIFY2(i == 3 && author.isEmpty(), line.constData());
        }
    }

    void mapFileName_data() {
        QTest::addColumn<QByteArray>("mapPath");
        QTest::addColumn<QByteArray>("fileName");
        // clang-format off
        QTest::newRow("backslash folders")        << QByteArray("D:\\work\\level1.map")      << QByteArray("level1.map");
        QTest::newRow("slash folders")            << QByteArray("/home/ann/maps/level1.map") << QByteArray("level1.map");
        // With no slash at all, the drive colon must end the folder part.
        QTest::newRow("drive colon, no folder")   << QByteArray("D:level1.map")              << QByteArray("level1.map");
        // This row and the next swap the two separators, so looking for just one kind, or
        // preferring one, fails in one of them.
        QTest::newRow("mixed: last slash counts") << QByteArray("D:\\work\\maps/level1.map") << QByteArray("level1.map");
        QTest::newRow("mixed: last backslash counts") << QByteArray("D:/work/maps\\level1.map") << QByteArray("level1.map");
        QTest::newRow("dots in folders")          << QByteArray("D:\\my.maps\\level.1.map")  << QByteArray("level.1.map");
        QTest::newRow("no extension")             << QByteArray("D:\\work\\level1")          << QByteArray("level1");
        QTest::newRow("bare file name")           << QByteArray("level1.map")                << QByteArray("level1.map");
        // clang-format on
    }

    void mapFileName() {
        QFETCH(QByteArray, mapPath);
        QFETCH(QByteArray, fileName);
        const QByteArrayList lines = ToList(Generate({}, {}, mapPath, "Ann"));
        // value gives an empty array if there are too few lines, so the comparison fails instead
        // of reading past the end.
        QCOMPARE(lines.value(2), "// " + fileName);
    }
};

// No window is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(SkeletonTest)
#include "SkeletonTest.moc"
