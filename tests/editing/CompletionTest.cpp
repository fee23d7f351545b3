/*
 * Tests the steps of word completion one by one: classing characters, finding the word before the
 * caret, matching entries against it, choosing the span to replace and placing the popup. Most
 * steps are plain functions driven by a table, where a _data slot supplies the rows for the slot
 * of the same name. CompletionState is tested as a sequence of calls, because its shown entries
 * and selection depend on the items and word set before.
 */
#include "editing/Completion.h"

#include <QtTest>

using namespace velmo;

class CompletionTest : public QObject {
    Q_OBJECT

    const CompletionChars chars_ = DefaultCompletionChars();

private slots:
    // The two flags are not opposites. Tab and control characters are neither end nor word
    // characters, so code that tests only one flag treats them differently from code that tests
    // the other.
    void characterClasses_data() {
        QTest::addColumn<QByteArray>("characters");
        QTest::addColumn<bool>("end");
        QTest::addColumn<bool>("word");
        // clang-format off
        QTest::newRow("letters, digits, underscore") << QByteArray("azAZ09_") << false << true;
        QTest::newRow("other word characters")       << QByteArray("#$%&<>`~@\x7f\x80\xff") << false << true;
        QTest::newRow("word-break characters")       << QByteArray("!\"'()*+,-./:;=?[\\]^{|}") << true << false;
        QTest::newRow("the blank")                   << QByteArray(" ") << true << false;
        QTest::newRow("tab and control characters")  << QByteArray("\t\x01\x1f") << false << false;
        // clang-format on
    }
    void characterClasses() {
        QFETCH(QByteArray, characters);
        QFETCH(bool, end);
        QFETCH(bool, word);
        // The cast matters where char is signed: the byte 0xff would otherwise reach the functions
        // as -1.
        for (char c : characters) {
            QCOMPARE(chars_.isEndChar(static_cast<unsigned char>(c)), end);
            QCOMPARE(chars_.isWordChar(static_cast<unsigned char>(c)), word);
        }
    }

    // The caret counts bytes from the line's start. The word runs back from the caret and leaves
    // out what follows it: in "weapon_luger" with the caret at 9 it is "weapon_lu".
    void currentWord_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("start");
        QTest::addColumn<QByteArray>("word");
        // clang-format off
        QTest::newRow("whole word at the line end")  << QByteArray("weapon_k") << 8 << 0 << QByteArray("weapon_k");
        QTest::newRow("inside a word")               << QByteArray("weapon_luger") << 9 << 0 << QByteArray("weapon_lu");
        QTest::newRow("after a blank")               << QByteArray("give weap") << 9 << 5 << QByteArray("weap");
        // The tab ends the backward search although it is not an end character, because it is not
        // a word character either.
        QTest::newRow("after a tab")                 << QByteArray("\tweap") << 5 << 1 << QByteArray("weap");
        QTest::newRow("after a parenthesis")         << QByteArray("f(weap") << 6 << 2 << QByteArray("weap");
        // With a break right before the caret the word is empty and starts at the caret itself.
        QTest::newRow("after a full stop")           << QByteArray("a.") << 2 << 2 << QByteArray();
        QTest::newRow("after a brace")               << QByteArray("{ab") << 3 << 1 << QByteArray("ab");
        QTest::newRow("over high characters")        << QByteArray("x\xe9t") << 3 << 0 << QByteArray("x\xe9t");
        QTest::newRow("at column 1")                 << QByteArray("abc") << 0 << 0 << QByteArray();
        // The line has 12 characters and the caret is at 13. The start stays at 13 with an empty
        // word, and nothing past the text may be read.
        QTest::newRow("beyond the line end")         << QByteArray("selectweapon") << 13 << 13 << QByteArray();
        // clang-format on
    }
    void currentWord() {
        QFETCH(QByteArray, line);
        QFETCH(int, caret);
        QFETCH(int, start);
        QFETCH(QByteArray, word);
        const CurrentWord found = FindCurrentWord(line.toStdString(), std::size_t(caret), chars_);
        QCOMPARE(int(found.start), start);
        QCOMPARE(QByteArray::fromStdString(found.text), word);
    }

    // The word must be a prefix of the entry, with case ignored on both sides; an empty word
    // matches.
    void matching_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<bool>("matches");
        // clang-format off
        QTest::newRow("prefix")                  << QByteArray("weapon_knife") << QByteArray("weapon_k") << true;
        QTest::newRow("case ignored")            << QByteArray("weapon_knife") << QByteArray("WEAPON_K") << true;
        QTest::newRow("empty word")              << QByteArray("weapon_knife") << QByteArray() << true;
        QTest::newRow("equal")                   << QByteArray("abc") << QByteArray("ABC") << true;
        QTest::newRow("entry shorter than word") << QByteArray("abc") << QByteArray("abcd") << false;
        QTest::newRow("different letter")        << QByteArray("weapon_knife") << QByteArray("x") << false;
        // The underscore is 0x5f and the other byte 0x7f, exactly 0x20 apart like a capital and
        // its small letter. Folding by that offset without checking for letters would wrongly make
        // them equal.
        QTest::newRow("only letters fold case") << QByteArray("a_b") << QByteArray("a\x7f") << false;
        // In Latin-1 the accented capitals also lie 0x20 below their small letters: 0xc9 + 0x20 =
        // 0xe9.
        QTest::newRow("8-bit: capital E acute, small") << QByteArray("\xe9tage") << QByteArray("\xc9t") << true;
        QTest::newRow("8-bit: small e acute, capital") << QByteArray("\xc9TAGE") << QByteArray("\xe9t") << true;
        // Leaves out 0xe9, which the two rows above cover.
        QTest::newRow("8-bit: A grave to O diaeresis") << QByteArray("\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xea\xeb\xec\xed\xee\xef\xf0\xf1\xf2\xf3\xf4\xf5\xf6") << QByteArray("\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xca\xcb\xcc\xcd\xce\xcf\xd0\xd1\xd2\xd3\xd4\xd5\xd6") << true;
        QTest::newRow("8-bit: O slash to thorn")      << QByteArray("\xf8\xf9\xfa\xfb\xfc\xfd\xfe") << QByteArray("\xd8\xd9\xda\xdb\xdc\xdd\xde") << true;
        QTest::newRow("8-bit: a different accent")    << QByteArray("\xe9tage") << QByteArray("\xc8") << false;
        // These two signs are 0x20 apart inside the range of accented letters, so the folding has
        // to skip them.
        QTest::newRow("8-bit: times is not divide")   << QByteArray("\xf7") << QByteArray("\xd7") << false;
        QTest::newRow("8-bit: no letter for a plain one") << QByteArray("etage") << QByteArray("\xc9") << false;
        QTest::newRow("8-bit: sharp s stays itself")  << QByteArray("\xdf") << QByteArray("\xdf") << true;
        // clang-format on
    }
    void matching() {
        QFETCH(QByteArray, entry);
        QFETCH(QByteArray, word);
        QFETCH(bool, matches);
        QCOMPARE(MatchesWord(entry.toStdString(), word.toStdString()), matches);
    }

    // The start is given and comes back unchanged; the rows differ in where the end falls.
    // Replacing to the caret ignores the rest of the word, while replacing to the word's end
    // searches on from the caret.
    void spanToReplace_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("toCaret");
        QTest::addColumn<int>("end");
        // clang-format off
        QTest::newRow("to the caret")               << QByteArray("weapon_lu ger") << 0 << 9 << true << 9;
        // The search goes from 9 to the blank at 12, so the remaining "ger" is replaced too.
        QTest::newRow("to the end of the word")     << QByteArray("weapon_luger x") << 0 << 9 << false << 12;
        QTest::newRow("word ends at a parenthesis") << QByteArray("weapon_lu(x") << 0 << 7 << false << 9;
        QTest::newRow("word ends at a full stop")   << QByteArray("ab.cd") << 0 << 1 << false << 2;
        // Start and caret lie past the two characters of the line. The end stays at 5 and is not
        // pulled back to 2, which keeps the span empty and not reversed.
        QTest::newRow("beyond the line end")        << QByteArray("ab") << 5 << 5 << false << 5;
        // clang-format on
    }
    void spanToReplace() {
        QFETCH(QByteArray, line);
        QFETCH(int, start);
        QFETCH(int, caret);
        QFETCH(bool, toCaret);
        QFETCH(int, end);
        const Span span = SpanToReplace(line.toStdString(), std::size_t(start), std::size_t(caret),
                                        toCaret ? ReplaceTo::Caret : ReplaceTo::WordEnd, chars_);
        QCOMPARE(int(span.start), start);
        QCOMPARE(int(span.end), end);
    }

    void placement_data() {
        QTest::addColumn<QRect>("caretLine");
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QPoint>("topLeft");
        const QRect desktop(0, 0, 1000, 700);
        // The popup is 260 x 100; the caret's line is 16 high.
        // clang-format off
        QTest::newRow("below the caret's line")    << QRect(100, 200, 1, 16) << desktop << QPoint(100, 216);
        // 740 + 260 = 1000, so a popup that just touches the edge is not moved.
        QTest::newRow("fits exactly at the right") << QRect(740, 200, 1, 16) << desktop << QPoint(740, 216);
        // 900 + 260 would pass the edge at 1000, so the popup moves left and keeps 5 pixels free:
        // 1000 - 260 - 5 = 735.
        QTest::newRow("near the right edge")       << QRect(900, 200, 1, 16) << desktop << QPoint(735, 216);
        QTest::newRow("fits exactly at the bottom") << QRect(100, 584, 1, 16) << desktop << QPoint(100, 600);
        // Below, it would end at 650 + 16 + 100 = 766, past 700. It goes above the line with a gap
        // of 2: 650 - 100 - 2 = 548.
        QTest::newRow("near the bottom: above")    << QRect(100, 650, 1, 16) << desktop << QPoint(100, 548);
        QTest::newRow("near both edges")           << QRect(990, 650, 1, 16) << desktop << QPoint(735, 548);
        // 200 - 260 - 5 is negative, so the left edge wins and the popup runs over on the right.
        QTest::newRow("desktop narrower than it")  << QRect(50, 20, 1, 16) << QRect(0, 0, 200, 700) << QPoint(0, 36);
        // Below would end at 176, past 150, and above would start at -42, so the top is held at 0.
        QTest::newRow("no room above either")      << QRect(100, 60, 1, 16) << QRect(0, 0, 1000, 150) << QPoint(100, 0);
        // The edges must include the desktop's own origin: the right one is at 1000 + 1000, giving
        // 2000 - 265 = 1735, and the bottom one at 950, giving 900 - 102 = 798.
        QTest::newRow("desktop not at the origin") << QRect(1900, 900, 1, 16) << QRect(1000, 50, 1000, 900) << QPoint(1735, 798);
        // clang-format on
    }
    void placement() {
        QFETCH(QRect, caretLine);
        QFETCH(QRect, desktop);
        QFETCH(QPoint, topLeft);
        QCOMPARE(PopupPosition(caretLine, QSize(260, 100), desktop), topLeft);
    }

    void shownEntriesAndSelection() {
        CompletionState state;
        state.setItems({"alarm1", "gate_2", "Door", "door_b", "alarm1"});
        state.setWord("DO");
        // shown() holds indexes into the item list, in list order, not the entries themselves.
        QCOMPARE(state.shown(), (std::vector<std::size_t>{2, 3}));
        QCOMPARE(*state.selectedItem(), std::string("Door"));
        // selected() counts within the shown entries. With two shown, a move by 5 stops at 1 and
        // does not wrap round.
        state.moveSelection(5);
        QCOMPARE(state.selected(), 1);
        state.moveSelection(-5);
        QCOMPARE(state.selected(), 0);
        state.setWord("a");
        // The two equal entries both stay, each under its own index.
        QCOMPARE(state.shown(), (std::vector<std::size_t>{0, 4}));
        // The word is now "ax", which nothing matches; the selection becomes -1 and selectedItem()
        // is empty.
        state.appendToWord('x');
        QVERIFY(state.shown().empty());
        QCOMPARE(state.selected(), -1);
        QVERIFY(!state.selectedItem());
        // Back to "a": the entries return because the items were only filtered, not removed.
        state.dropLastOfWord();
        QCOMPARE(state.shown().size(), std::size_t(2));
        state.clearItems();
        QVERIFY(state.shown().empty());
        QVERIFY(!state.selectedItem());
    }

    // A list that prefers the entry equal to the word: a name typed whole
    // stays itself when a longer one comes first.
    void selectsTheEqualEntry_data() {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QByteArray>("selected");
        // clang-format off
        QTest::newRow("equal, after a longer one") << QByteArray("pier_1") << QByteArray("pier_1");
        QTest::newRow("equal in another case")     << QByteArray("PIER_1") << QByteArray("pier_1");
        // Both pier entries match but neither equals the word, so the choice falls back to the
        // first one shown.
        QTest::newRow("none equal: the first")     << QByteArray("pier")   << QByteArray("pier_10");
        QTest::newRow("no word: the first")        << QByteArray()         << QByteArray("pier_10");
        // clang-format on
    }
    void selectsTheEqualEntry() {
        QFETCH(QByteArray, word);
        QFETCH(QByteArray, selected);
        CompletionState state;
        state.setSelectsEqual(true);
        state.setItems({"pier_10", "pier_1", "dock"}, word.toStdString());
        // Dereferenced without a check, which holds because each row leaves at least two entries
        // shown.
        QCOMPARE(QByteArray::fromStdString(*state.selectedItem()), selected);
        // An empty word shows all three items; the other words filter out "dock".
        QCOMPARE(state.shown().size(), word.isEmpty() ? std::size_t(3) : std::size_t(2));
    }
};

// No application object is created; the geometry types used here are plain values that need none.
QTEST_APPLESS_MAIN(CompletionTest)
#include "CompletionTest.moc"
