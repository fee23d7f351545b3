#include "editing/LineStates.h"
#include "tests/editing/FreshColouring.h"
#include "tests/editing/SimulatedEditor.h"

#include <QRandomGenerator>
#include <QtTest>

#include <string>

using velmo::LineStates;
using velmo::RangeState;
using velmo::test::FreshColouring;
using velmo::test::SimulatedEditor;

namespace {

std::string Lines(const std::string& line, int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += line + '\n';
    return result;
}

// A script of `blocks` blocks: a name after a "}" in column 1, its body
// between braces.
std::string Blocks(int blocks) {
    std::string text = "player\n{\n\tspawn\n\t{\n\t}\n";
    for (int i = 0; i < blocks; ++i)
        text += "}\nsoldier" + std::to_string(i) + "\n{\n\tspawn // x\n\t{\n\t\twait 5\n\t}\n";
    return text + "}\n";
}

} // namespace

class LineStatesTest : public QObject {
    Q_OBJECT

private slots:
    void passFollowsTheRangeState_data() {
        QTest::addColumn<QByteArray>("text");
        // clang-format off
        QTest::newRow("a block name between } and {") << QByteArray("player\n{\n}\nname\n\n{\nspawn\n");
        QTest::newRow("{ after blanks and tabs closes") << QByteArray("}\nname\n \t{ x\nwait\n");
        QTest::newRow("{ after a word does not") << QByteArray("}\nname {\nwait\n{\nx");
        QTest::newRow("} after a blank opens nothing") << QByteArray("x\n }\nwait\n");
        QTest::newRow("CR LF, lone CR and lone LF") << QByteArray("}\r\nname\rx\n{\r\n}\r\r\n");
        QTest::newRow("a final line end adds a line") << QByteArray("}\r\n");
        QTest::newRow("no line end at all") << QByteArray("}name");
        QTest::newRow("empty") << QByteArray();
        // clang-format on
    }

    // The pass over line heads gives every line the end state that
    // tokenizing it gives, in one piece or in two split at any line.
    void passFollowsTheRangeState() {
        QFETCH(QByteArray, text);
        const velmo::test::Colouring fresh = FreshColouring(text);
        const SimulatedEditor editor(std::string_view(text.constData(), text.size()));
        const long lines = editor.lineCount();
        QCOMPARE(lines, long(fresh.ends.size()));
        for (long split = 0; split <= lines; ++split) {
            LineStates states;
            states.reset(lines);
            const std::string_view bytes = editor.text();
            states.followRangeState(split, bytes.substr(0, editor.lineStart(split)));
            QCOMPARE(states.knownStates(), split);
            states.followRangeState(lines, bytes.substr(editor.lineStart(split)));
            QCOMPARE(states.knownStates(), lines);
            for (long line = 0; line < lines; ++line)
                QVERIFY2(states.endState(line) == fresh.ends[line],
                         qPrintable(QString("split %1, line %2").arg(split).arg(line + 1)));
        }
    }

    void edits_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QByteArray>("inserted");
        QTest::addColumn<int>("tokenized");
        const QByteArray blocks = QByteArray::fromStdString(Blocks(20));
        // clang-format off
        QTest::newRow("a letter changes no state") << blocks << 30 << 0 << QByteArray("x") << 1;
        QTest::newRow("} in column 1 opens a range up to the next {")
            << QByteArray("x\nspawn\nwait\n{\nwait\n") << 2 << 0 << QByteArray("}") << 3;
        QTest::newRow("deleting a { lets the range run up to the next }")
            << QByteArray("}\na\n{\nb\n}\nc\n{\nd\n") << 4 << 1 << QByteArray() << 3;
        QTest::newRow("a line end between CR and LF")
            << QByteArray("}\r\nx\r\n{\r\nspawn") << 5 << 0 << QByteArray("\n") << 2;
        QTest::newRow("LF joining a lone CR into CR LF")
            << QByteArray("}\rx\n{\nspawn") << 2 << 0 << QByteArray("\n") << 1;
        QTest::newRow("deleting between CR and LF joins them into one line end")
            << QByteArray("}\rx\n{\nspawn") << 2 << 1 << QByteArray() << 1;
        QTest::newRow("deleting every line end")
            << QByteArray("}\n\r\n\r{\nwait") << 1 << 4 << QByteArray() << 2;
        QTest::newRow("a paste that opens and closes ranges")
            << QByteArray("spawn\nwait\n") << 6 << 0 << QByteArray("}\nname\n{\nspawn\n}\nx") << 7;
        QTest::newRow("replacing everything") << blocks << 0 << int(blocks.size()) << QByteArray("}\nspawn") << 2;
        // clang-format on
    }

    // After an edit the lines asked for are right, and only the lines
    // whose text or start state changed are tokenized.
    void edits() {
        QFETCH(QByteArray, text);
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(QByteArray, inserted);
        QFETCH(int, tokenized);
        SimulatedEditor editor(std::string_view(text.constData(), text.size()));
        editor.styleTo(editor.text().size());
        QCOMPARE(QString::fromStdString(editor.check()), QString());
        const long before = editor.tokenized();
        editor.replace(position, removed, std::string_view(inserted.constData(), inserted.size()));
        editor.styleTo(editor.text().size());
        QCOMPARE(QString::fromStdString(editor.check()), QString());
        QCOMPARE(editor.lines().nextUnstyled(0), editor.lineCount());
        QCOMPARE(editor.tokenized() - before, long(tokenized));
    }

    // Replacing the whole text by another of the same length, as loading a
    // file does, leaves nothing of the old colours.
    void sameLengthReplacement() {
        const std::string first = Blocks(5);
        std::string second = first;
        std::replace(second.begin(), second.end(), '}', 'x');
        SimulatedEditor editor(first);
        editor.styleTo(first.size());
        editor.replace(0, first.size(), second);
        editor.styleTo(second.size());
        QCOMPARE(QString::fromStdString(editor.check()), QString());
        QCOMPARE(editor.lines().nextUnstyled(0), editor.lineCount());
    }

    // A view that jumps to the end tokenizes only what it shows; the lines
    // it passes over have known end states and wait until they are shown.
    void jumpLeavesLinesWaiting() {
        SimulatedEditor editor(Blocks(300));
        editor.paint(0, 20);
        const long before = editor.tokenized();
        const long last = editor.lineCount() - 1;
        editor.paint(last - 20, last);
        QCOMPARE(editor.tokenized() - before, 21L);
        QCOMPARE(editor.lines().knownStates(), editor.lineCount());
        QCOMPARE(editor.endStyled(), editor.text().size());
        QCOMPARE(editor.lines().nextUnstyled(0), 21L);
        QCOMPARE(QString::fromStdString(editor.check()), QString());

        // Scrolled into the middle, only the shown lines are tokenized.
        editor.paint(1000, 1020);
        QCOMPARE(editor.tokenized() - before, 42L);
        QVERIFY(editor.lines().stylesCurrent(1010));
        QVERIFY(!editor.lines().stylesCurrent(999));
        QCOMPARE(editor.endStyled(), editor.text().size());
        QCOMPARE(QString::fromStdString(editor.check()), QString());

        editor.colourWaiting();
        QCOMPARE(editor.lines().nextUnstyled(0), editor.lineCount());
        QCOMPARE(QString::fromStdString(editor.check()), QString());
    }

    // Edits of every kind, requests up to random places, jumps and paints:
    // whatever counts as styled and current is right, and so is every end
    // state that counts as known.
    void randomChanges() {
        static const char* const pieces[] = {"}",     "{",     " {", "\n", "\r",   "\r\n",
                                             "\n}\n", "spawn", "//", "x",  "\t{x", "} a"};
        QRandomGenerator random(2718);
        SimulatedEditor editor(Lines("}\nname\n{\n  wait 1\n  {\n  }", 40));
        for (int step = 0; step < 4000; ++step) {
            const std::size_t length = editor.text().size();
            const std::size_t at = random.bounded(int(length) + 1);
            const long lines = editor.lineCount();
            switch (random.bounded(10)) {
            case 0:
            case 1:
            case 2:
                if (length < 3000)
                    editor.replace(at, 0, pieces[random.bounded(int(std::size(pieces)))]);
                break;
            case 3:
            case 4:
                if (length > 500)
                    editor.replace(at, std::min<std::size_t>(length - at, random.bounded(1, 30)),
                                   {});
                break;
            case 5: {
                // A copy of some of the text over some of it, as a paste brings.
                const std::size_t from = random.bounded(int(length) + 1);
                const std::string copy = editor.text().substr(from, random.bounded(1, 200));
                editor.replace(at, std::min<std::size_t>(length - at, random.bounded(0, 40)), copy);
                break;
            }
            case 6:
            case 7:
                editor.styleTo(std::min(length, editor.endStyled() + random.bounded(300)));
                break;
            default: {
                const long top = random.bounded(int(lines));
                editor.paint(top, top + 15);
            }
            }
            const std::string fault = editor.check();
            QVERIFY2(
                fault.empty(),
                qPrintable(QString("step %1: %2").arg(step).arg(QString::fromStdString(fault))));
        }
        editor.colourWaiting();
        editor.styleTo(editor.text().size());
        QVERIFY(editor.allCurrent());
        QCOMPARE(QString::fromStdString(editor.check()), QString());
    }
};

QTEST_GUILESS_MAIN(LineStatesTest)
#include "LineStatesTest.moc"
