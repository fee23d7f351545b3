/*
 * Drives real ScriptEditor widgets with simulated keys, drops, loads and paints, and compares the
 * text, caret, signals, undo steps and colours that result. Each test, and each table row, gets a
 * new window with two editors: the left with the AI script settings, which trim trailing blanks,
 * the right with the level script settings, which keep them. Files go through Load and Save in
 * temporary folders. Colours are checked against a separate colouring of the same bytes, since
 * loading, clearing and adding lines change the text without the change signal.
 */
#include "editing/ScriptEditor.h"
#include "core/FileBytes.h"
#include "core/SafeWrite.h"
#include "editing/ScriptLexer.h"
#include "tests/editing/FreshColouring.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <functional>
#include <memory>

namespace {

// Opened without the text flag, so that line ends arrive as they are in the file on every
// platform.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Replaces what the file held. The bytes are on disk when the function returns, because the QFile
// closes at its end, so a Load may follow at once. QVERIFY needs a void function and returns from
// this one only.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The file operations of the windows, in short: a file's bytes into the
// editor, the editor's file bytes into a file.
void Load(ScriptEditor& editor, const QString& path) {
    // The file is read in full before the editor is touched. If reading throws, loadFileBytes is
    // never entered and the old text stays.
    editor.loadFileBytes(velmo::ReadFileBytes(QFile::encodeName(path).toStdString()));
}

// Writes fileBytes(), the text in the form meant for a file, rather than bytes().
void Save(const ScriptEditor& editor, const QString& path) {
    velmo::WriteFileSafely(QFile::encodeName(path).toStdString(), editor.fileBytes());
}

using Operation = std::function<void(ScriptEditor&, const QString& folder)>;

// Whether every byte of the editor has the colour a fresh colouring of its
// text gives.
bool ColoursMatch(ScriptEditor& editor) {
    // Colours up to the end first, then the lines that the lexer had put off. Both are needed
    // before comparing, as a line may count as passed while its own colours still wait.
    editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
    editor.scriptLexer()->colourWaitingLines();
    const QByteArray text = editor.bytes();
    const velmo::test::Colouring expected = velmo::test::FreshColouring(text);
    for (qsizetype at = 0; at < text.size(); ++at)
        if (velmo::ScriptLexer::StyleAt(editor, long(at)) != expected.styles[at]) {
            // Reports the first difference only; the offset says where to look in the text.
            qWarning("byte %lld has the wrong colour", static_cast<long long>(at));
            return false;
        }
    // The editor is fully coloured now. Some operations below call this between two loads for that
    // effect alone, so that old colours are there to be left behind.
    return true;
}

} // namespace

// Lets the function type be a column of a test table, for addColumn and QFETCH.
Q_DECLARE_METATYPE(Operation)

class ScriptEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    // Both editors belong to window_, which deletes them with itself. The pointers are valid from
    // init() to cleanup().
    ScriptEditor* left_ = nullptr;
    ScriptEditor* right_ = nullptr;

    ScriptEditor* editor(bool left) { return left ? left_ : right_; }

private slots:
    // Qt Test calls this before every row, not once per function, so no text, undo history or
    // line-end style passes from one row to the next.
    void init() {
        window_ = std::make_unique<QWidget>();
        left_ = new ScriptEditor(ScriptEditor::AiScriptSettings(), window_.get());
        right_ = new ScriptEditor(ScriptEditor::LevelScriptSettings(), window_.get());
        left_->setGeometry(0, 0, 340, 400);
        right_->setGeometry(346, 0, 421, 400);
        window_->show();
        // Focus and painting depend on the window being on screen, so the tests wait for it.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() { window_.reset(); }

    // One byte is one position in the document. The colour checks index by byte, and files with
    // any byte values can come back unchanged, because of this.
    void documentHoldsBytes() {
        QVERIFY(!left_->isUtf8());
        QVERIFY(!right_->isUtf8());
    }

    // Typing in both editors: what each setting makes of the keys.
    void typing_data() {
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("keys"); // characters; \t Tab, \n Enter, \b Backspace
        QTest::addColumn<QByteArray>("text");
        // clang-format off
        QTest::newRow("tab inserts blanks to the next stop, left") << true  << "ab\tc" << QByteArray("ab      c");
        QTest::newRow("tab inserts blanks to the next stop, right") << false << "ab\tc" << QByteArray("ab      c");
        // The caret does go to column 8, but as virtual space, so no blanks are left in the text.
        QTest::newRow("tab at a line end, left: trimmed")      << true  << "ab\t"   << QByteArray("ab");
        QTest::newRow("tab at a line end, right: kept")        << false << "ab\t"   << QByteArray("ab      ");
        QTest::newRow("blanks before a line end, left")        << true  << "abc   \nx" << QByteArray("abc\r\nx");
        // CR LF is what Enter inserts in an editor that has not loaded a file.
        QTest::newRow("blanks before a line end, right")       << false << "abc   \nx" << QByteArray("abc   \r\nx");
        QTest::newRow("blank between words stays, left")       << true  << "a b"    << QByteArray("a b");
        // The second Backspace leaves "a ", and the blank, now at the line end, is trimmed as
        // well.
        QTest::newRow("backspace leaving a blank at the end")  << true  << "a bc\b\b" << QByteArray("a");
        QTest::newRow("new line takes the indentation, left")  << true  << "    x\ny" << QByteArray("    x\r\n    y");
        QTest::newRow("new line takes the indentation, right") << false << "    x\ny" << QByteArray("    x\r\n    y");
        // The middle line is left empty in the text, yet "y" still gets the four columns of the
        // line above it.
        QTest::newRow("indentation over an empty line, left")  << true  << "    x\n\ny" << QByteArray("    x\r\n\r\n    y");
        QTest::newRow("smart tab below the next word above")   << false << "abc def\n\tx" << QByteArray("abc def\r\n    x");
        // The second line starts with 2 blanks from "  a" and gets 4 typed ones, so "b" is at 6.
        // The third starts at 6 and one Backspace brings it back to 2, the next smaller
        // indentation above.
        QTest::newRow("smart tab delete to the indentation")   << false << "  a\n    b\n\bx" << QByteArray("  a\r\n      b\r\n  x");
        // clang-format on
    }

    void typing() {
        QFETCH(bool, left);
        QFETCH(QString, keys);
        QFETCH(QByteArray, text);
        ScriptEditor* e = editor(left);
        e->setFocus();
        // One key at a time, as Tab, Enter and Backspace are sent as keys of their own and not as
        // characters.
        for (QChar c : keys) {
            if (c == '\t')
                QTest::keyClick(e, Qt::Key_Tab);
            else if (c == '\n')
                QTest::keyClick(e, Qt::Key_Return);
            else if (c == '\b')
                QTest::keyClick(e, Qt::Key_Backspace);
            else
                QTest::keyClicks(e, QString(c));
        }
        QCOMPARE(e->bytes(), text);
        // Tab normally moves the focus to the next widget; here it must have stayed in the editor.
        QVERIFY(e->hasFocus());
    }

    // The user's keys, then the bytes that saving writes. Keys in angle
    // brackets are key names ("<Shift+Tab>"); anything else is typed. `start`
    // is put in first, the caret after it.
    void savedAfterKeys_data() {
        QTest::addColumn<bool>("left");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QByteArray>("saved");
        const QByteArray none;
        const QString twelve(12, QLatin1Char(' '));
        // clang-format off
        QTest::newRow("backspace in virtual indentation")      << true  << none << QStringList{"a", "<Return>", "    b", "<Return>", "<Backspace>", "c"} << QByteArray("a\r\n    b\r\nc");
        // Enter gives two real blanks and three presses of Right go on to column 5. Backspace
        // returns to 2, the indentation above.
        QTest::newRow("backspace in virtual space, right")     << false << none << QStringList{"  a", "<Return>", "<Right>", "<Right>", "<Right>", "<Backspace>", "x"} << QByteArray("  a\r\n  x");
        // The two tabs reach to column 16 and the line above is at 4, so the tabs give way to four
        // blanks.
        QTest::newRow("backspace over tabs to the indentation, right") << false << QByteArray("    a\r\n\t\t") << QStringList{"<Backspace>", "x"} << QByteArray("    a\r\n    x");
        QTest::newRow("backspace over tabs to the indentation, left")  << true  << QByteArray("    a\r\n\t\t") << QStringList{"<Backspace>", "x"} << QByteArray("    a\r\n    x");
        // The third line starts at column 12 without any blanks in the text. Shift+Tab moves the
        // caret to 8, and typing "c" makes those eight columns real.
        QTest::newRow("shift+tab from virtual indentation")    << true  << none << QStringList{"a", "<Return>", twelve + "b", "<Return>", "<Shift+Tab>", "c"} << QByteArray("a\r\n            b\r\n        c");
        // 3 letters and 17 blanks put the caret at 20. The stop before it is 16, which leaves 13
        // blanks between "abc" and "x".
        QTest::newRow("shift+tab from virtual space after text") << true << none << QStringList{"abc", QString(17, QLatin1Char(' ')), "<Shift+Tab>", "x"} << QByteArray("abc             x");
        // End and ten presses of Right lead to column 13; the stop before that is 8, five blanks
        // past "abc".
        QTest::newRow("shift+tab from virtual space, right")   << false << none << QStringList{"abc", "<End>", "<Right>", "<Right>", "<Right>", "<Right>", "<Right>", "<Right>", "<Right>", "<Right>", "<Right>", "<Right>", "<Shift+Tab>", "x"} << QByteArray("abc     x");
        // Home goes to the first letter, at 12. The line loses one tab width and the caret stays
        // before the letter, now at 4.
        QTest::newRow("shift+tab in real indentation unindents") << true << QByteArray("            ab") << QStringList{"<Home>", "<Shift+Tab>", "x"} << QByteArray("    xab");
        // Without "}" the tab is at the line end and is trimmed. The caret keeps column 8, and the
        // next letter fills it with blanks, not with the old tab.
        QTest::newRow("trimming a tab keeps the column")       << true  << QByteArray("\t}") << QStringList{"<Backspace>", "x"} << QByteArray("        x");
        QTest::newRow("a tab stays, right")                    << false << QByteArray("\t}") << QStringList{"<Backspace>", "x"} << QByteArray("\tx");
        // Up keeps column 8 on a line only three letters long, and "x" fills the five columns
        // between. The second line, where Tab left just virtual space, stays empty.
        QTest::newRow("up after a tab beyond the text")        << true  << none << QStringList{"abc", "<Return>", "<Tab>", "<Up>", "x"} << QByteArray("abc     x\r\n");
        // clang-format on
    }
    void savedAfterKeys() {
        QFETCH(bool, left);
        QFETCH(QByteArray, start);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, saved);
        ScriptEditor* e = editor(left);
        e->setFocus();
        // Goes in as an edit and not as a load, which leaves the caret behind it.
        if (!start.isEmpty())
            e->replaceSelectionText(start);
        for (const QString& key : keys) {
            if (key.startsWith('<') && key.endsWith('>')) {
                // The name between the brackets is read as a shortcut text, such as "Shift+Tab",
                // and its first key combination is pressed. Text to be typed must therefore not
                // both begin with "<" and end with ">".
                const QKeyCombination combination =
                    QKeySequence::fromString(key.mid(1, key.size() - 2))[0];
                QTest::keyClick(e, combination.key(), combination.keyboardModifiers());
            } else {
                QTest::keyClicks(e, key);
            }
        }
        // Compares the bytes for the file, so virtual space that was never typed over must not
        // appear.
        QCOMPARE(QByteArray::fromStdString(e->fileBytes()), saved);
    }

    void tabKeepsTheFocus_data() {
        QTest::addColumn<bool>("left");
        QTest::newRow("left") << true;
        QTest::newRow("right") << false;
    }
    // Shift+Tab in the middle takes the caret from 8 back to 0. Ending at 8 shows that all three
    // keys reached the editor and that none was used to change the focus.
    void tabKeepsTheFocus() {
        QFETCH(bool, left);
        ScriptEditor* e = editor(left);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Tab);
        QTest::keyClick(e, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(e, Qt::Key_Tab);
        QVERIFY(e->hasFocus());
        QCOMPARE(e->caretColumn(), 8);
    }

    // Borrows the table with one row for each editor.
    void typingUndoesAsOneStep_data() { tabKeepsTheFocus_data(); }
    // The text has a blank in it, which stands at the line end for a moment and is subject to
    // trimming in the left editor. It must not split the typing into two steps.
    void typingUndoesAsOneStep() {
        QFETCH(bool, left);
        ScriptEditor* e = editor(left);
        e->setFocus();
        QTest::keyClicks(e, "hello world");
        QCOMPARE(e->bytes(), QByteArray("hello world"));
        e->undo();
        QCOMPARE(e->bytes(), QByteArray());
    }

    // A run of keys of one kind undoes as one step, as typing does: after
    // `keys` on the loaded `start` (the caret at its end, or at the start
    // with "<Ctrl+Home>"), the editor holds `after`, and one Undo gives
    // `start` back. "<Ctrl+A>" selects the whole text.
    void runsUndoAsOneStep_data() {
        QTest::addColumn<bool>("left");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QByteArray>("after");
        const QString backspaces = "<Backspace>";
        const QString deletes = "<Delete>";
        // clang-format off
        for (const bool left : {true, false}) {
            const char* side = left ? ", left" : ", right";
            QTest::newRow(QByteArray("backspaces") + side)              << left << QByteArray("abcd")  << QStringList{backspaces, backspaces} << QByteArray("ab");
            // Once "c" is gone the blank is at the line end, where the left editor trims it. That
            // extra edit has to join the run, or one Undo would not bring back "ab cd".
            QTest::newRow(QByteArray("backspaces over a blank") + side) << left << QByteArray("ab cd") << QStringList{backspaces, backspaces, backspaces, backspaces} << QByteArray("a");
            QTest::newRow(QByteArray("deletes") + side)                 << left << QByteArray("abcd")  << QStringList{"<Ctrl+Home>", deletes, deletes} << QByteArray("cd");
            // The caret starts after "a"; the three deletions take "b", the blank and "c".
            QTest::newRow(QByteArray("deletes up to a blank") + side)   << left << QByteArray("ab cd") << QStringList{"<Ctrl+Home>", "<Right>", deletes, deletes, deletes} << QByteArray("ad");
            // The first letter replaces the selection and the others follow it; the deletion and
            // the typing count as one step.
            QTest::newRow(QByteArray("typing over a selection") + side) << left << QByteArray("old text") << QStringList{"<Ctrl+A>", "new"} << QByteArray("new");
        }
        // clang-format on
    }
    void runsUndoAsOneStep() {
        QFETCH(bool, left);
        QFETCH(QByteArray, start);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, after);
        ScriptEditor* e = editor(left);
        // Loading leaves nothing to undo, so the one Undo below can only reach the keys of this
        // row.
        e->loadFileBytes(start.toStdString());
        e->setFocus();
        // Loading puts the caret at the top, while the rows expect it at the end of the text.
        QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
        for (const QString& key : keys) {
            if (key.startsWith('<') && key.endsWith('>')) {
                const QKeyCombination combination =
                    QKeySequence::fromString(key.mid(1, key.size() - 2))[0];
                QTest::keyClick(e, combination.key(), combination.keyboardModifiers());
            } else {
                QTest::keyClicks(e, key);
            }
        }
        QCOMPARE(e->bytes(), after);
        e->undo();
        QCOMPARE(e->bytes(), start);
        // The typing before a run is a step of its own.
        e->loadFileBytes({});
        // Typing and deleting are different kinds of run. The first Undo brings back the two
        // deleted letters, the second takes away the typing.
        QTest::keyClicks(e, "abcd");
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Backspace);
        e->undo();
        QCOMPARE(e->bytes(), QByteArray("abcd"));
        e->undo();
        QCOMPARE(e->bytes(), QByteArray());
    }

    // Tab and Shift+Tab on a selected block of a shipped script: each line
    // gets one step more (a tab, or a tab width of blanks) and keeps what it
    // had; Shift+Tab gives the block back as it was; each is one undo step.
    void blockIndentOfAShippedScript_data() {
        QTest::addColumn<bool>("tabs");
        QTest::addColumn<QByteArray>("step");
        QTest::newRow("with blanks") << false << QByteArray(8, ' ');
        QTest::newRow("with tabs") << true << QByteArray("\t");
    }
    // The expected text is built from the file's own lines, so the script's mixture of lines is
    // compared byte for byte.
    void blockIndentOfAShippedScript() {
        QFETCH(bool, tabs);
        QFETCH(QByteArray, step);
        const QByteArray script = ReadAll(VELMO_FIXTURES "/scripts/village.ai");
        left_->loadFileBytes(script.toStdString());
        left_->setIndentWithTabs(tabs);
        left_->setFocus();
        // Lines 9 to 16: the player's spawn block.
        left_->setCaret(8, 0);
        for (int line = 0; line < 8; ++line)
            QTest::keyClick(left_, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(left_, Qt::Key_Tab);
        // Splitting at LF keeps a CR, if there is one, at the end of its line, away from the step
        // put in front.
        QByteArrayList lines = script.split('\n');
        for (int line = 8; line < 16; ++line)
            lines[line] = step + lines[line];
        QCOMPARE(left_->bytes(), lines.join('\n'));
        // The eight line ends show that the whole block is still selected, which the Shift+Tab
        // that follows relies on.
        QCOMPARE(left_->selectedText().count('\n'), 8);
        QTest::keyClick(left_, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(left_->bytes(), script);
        // This time the step comes out of the script's own indentation, not out of what Tab added.
        QTest::keyClick(left_, Qt::Key_Tab, Qt::ShiftModifier);
        lines = script.split('\n');
        // One byte less per line: the block's lines are expected to start with a tab of their own,
        // whichever way new indentation is made.
        for (int line = 8; line < 16; ++line)
            lines[line] = lines[line].mid(1);
        QCOMPARE(left_->bytes(), lines.join('\n'));
        // A single Undo has to restore all eight lines.
        left_->undo();
        QCOMPARE(left_->bytes(), script);
        // Enter in the block copies its indentation the chosen way.
        left_->setCaret(11, 0);
        QTest::keyClick(left_, Qt::Key_End);
        QTest::keyClick(left_, Qt::Key_Return);
        QTest::keyClicks(left_, "x");
        // The block is two tab widths deep there: two tabs or sixteen blanks, by the chosen
        // setting, although the indentation above is the script's own.
        QCOMPARE(QByteArray(left_->lineText(12).data(), qsizetype(left_->lineText(12).size())),
                 (tabs ? QByteArray("\t\t") : QByteArray(16, ' ')) + "x");
    }

    void homeAndEnd_data() {
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("columns"); // after each press
        // clang-format off
        QTest::newRow("home toggles, left")        << true  << int(Qt::Key_Home) << 6 << QList<int>{2, 0, 2};
        // The right editor has no stop at the first letter; a second press stays at 0.
        QTest::newRow("home goes to column 1, right") << false << int(Qt::Key_Home) << 6 << QList<int>{0, 0};
        // The line is "  abc   ": End stops after the last letter at 5, then at the real line end
        // at 8, then goes back to 5.
        QTest::newRow("end toggles, right")        << false << int(Qt::Key_End)  << 0 << QList<int>{5, 8, 5};
        // From virtual space the first press comes back to the end of the text, not to the line
        // end.
        QTest::newRow("end from beyond the line")  << false << int(Qt::Key_End)  << 12 << QList<int>{5, 8};
        // clang-format on
    }
    void homeAndEnd() {
        QFETCH(bool, left);
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(QList<int>, columns);
        ScriptEditor* e = editor(left);
        // Only the right editor gets trailing blanks, as its End key tells the text's end from the
        // line's end.
        e->replaceSelectionText(left ? "  abc" : "  abc   ");
        e->setCaret(0, from);
        for (int column : columns) {
            QTest::keyClick(e, Qt::Key(key));
            QCOMPARE(e->caretColumn(), column);
        }
    }

    // Moving past the end adds nothing to the text. The typed letter does, with eight blanks
    // between column 2 and column 10.
    void caretMovesPastTheLineEnd() {
        right_->replaceSelectionText("ab");
        right_->setCaret(0, 10);
        QCOMPARE(right_->caretColumn(), 10);
        QTest::keyClicks(right_, "x");
        QCOMPARE(right_->bytes(), QByteArray("ab        x"));
    }

    // The left editor trims, so the single blank put in after "{" is at the line end until "}"
    // arrives. It must then be in the text, as if the pieces had been inserted in one go.
    void replaceSelectionFillsVirtualSpace() {
        left_->replaceSelectionText("trigger gate_2");
        left_->replaceSelectionText(" {");
        left_->replaceSelectionText(" ");
        left_->replaceSelectionText("}");
        QCOMPARE(left_->bytes(), QByteArray("trigger gate_2 { }"));
        // Selects the seven letters of "trigger". The caret afterwards stands behind the longer
        // word, at 11.
        left_->setSelection(0, 0, 0, 7);
        left_->replaceSelectionText("alertentity");
        QCOMPARE(left_->bytes(), QByteArray("alertentity gate_2 { }"));
        QCOMPARE(left_->caretColumn(), 11);
        QVERIFY(!left_->hasSelectedText());
    }

    void lineNumbers_data() {
        QTest::addColumn<int>("number");
        // The least number of digits: shorter numbers get zeros in front, longer ones are not cut,
        // and 0 means no padding.
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << 7 << 3 << "007";
        QTest::newRow("padded, wider") << 12345 << 3 << "12345";
        QTest::newRow("plain") << 7 << 0 << "7";
    }
    void lineNumbers() {
        QFETCH(int, number);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(ScriptEditor::LineNumberText(number, digits), text);
    }

    // The left gutter grows with the line count, while the right one keeps its 30 pixels.
    void gutterWidths() {
        const int leftNarrow = left_->gutterWidth();
        QCOMPARE(right_->gutterWidth(), 30);
        QByteArray many;
        // 12000 lines bring the numbers to five digits, more than the left editor needed when it
        // was empty.
        for (int i = 0; i < 12000; ++i)
            many += "x\n";
        for (ScriptEditor* e : {left_, right_}) {
            e->setFocus();
            QApplication::clipboard()->setText(QString::fromLatin1(many));
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        }
        QVERIFY(left_->gutterWidth() > leftNarrow);
        QCOMPARE(right_->gutterWidth(), 30);
    }

    // Which operations fire the change signal: every edit recorded for
    // undo, never loading, clearing or adding lines.
    void changeSignal_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("fires");
        // clang-format off
        QTest::newRow("typing") << Operation([](ScriptEditor& e, const QString&) { QTest::keyClicks(&e, "x"); }) << true;
        // The caret is moved behind "b" first, so that Backspace has a letter to delete.
        QTest::newRow("deleting") << Operation([](ScriptEditor& e, const QString&) { e.setCaret(0, 2); QTest::keyClick(&e, Qt::Key_Backspace); }) << true;
        QTest::newRow("pasting") << Operation([](ScriptEditor& e, const QString&) { QApplication::clipboard()->setText("p"); QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier); }) << true;
        // Undoes the "abc" that the test put in before it began to listen, so a signal here comes
        // from the undo itself.
        QTest::newRow("undo") << Operation([](ScriptEditor& e, const QString&) { e.undo(); }) << true;
        QTest::newRow("redo") << Operation([](ScriptEditor& e, const QString&) { e.undo(); e.redo(); }) << true;
        QTest::newRow("replace selection") << Operation([](ScriptEditor& e, const QString&) { e.replaceSelectionText("r"); }) << true;
        QTest::newRow("replace bytes") << Operation([](ScriptEditor& e, const QString&) { e.replaceBytes(0, 1, "r"); }) << true;
        // Sends the viewport the events of a drag in their usual order: enter, move, drop. The
        // data is a local object, which is enough because sendEvent handles each event before it
        // returns.
        QTest::newRow("drag and drop") << Operation([](ScriptEditor& e, const QString&) {
            QMimeData data; data.setText("d");
            const QPoint at(40, 5);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(e.viewport(), &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(e.viewport(), &move);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(e.viewport(), &drop); }) << true;
        // The text does change here, and in the two rows below. They stay quiet because they are
        // not recorded as edits.
        QTest::newRow("loading a file") << Operation([](ScriptEditor& e, const QString& folder) { Load(e, folder + "/s.ai"); }) << false;
        QTest::newRow("clearing") << Operation([](ScriptEditor& e, const QString&) { e.clearAll(); }) << false;
        QTest::newRow("adding a line") << Operation([](ScriptEditor& e, const QString&) { e.addLine("added"); }) << false;
        QTest::newRow("moving the caret") << Operation([](ScriptEditor& e, const QString&) { QTest::keyClick(&e, Qt::Key_End); }) << false;
        // clang-format on
    }
    void changeSignal() {
        QFETCH(Operation, operation);
        QFETCH(bool, fires);
        QTemporaryDir folder;
        WriteAll(folder.filePath("s.ai"), "loaded\r\n");
        for (ScriptEditor* e : {left_, right_}) {
            e->setFocus();
            e->replaceSelectionText("abc");
            // Listens only from here on, as putting in "abc" is a change too.
            QSignalSpy spy(e, &ScriptEditor::changed);
            operation(*e, folder.path());
            // Tests whether there was a signal, not how many: one operation may report more than
            // one change.
            QCOMPARE(spy.count() > 0, fires);
        }
    }

    // Loading, clearing and adding lines are quiet: the colours must follow
    // them all the same.
    void colouringFollowsQuietChanges_data() {
        QTest::addColumn<Operation>("operation");
        // clang-format off
        QTest::newRow("load") << Operation([](ScriptEditor& e, const QString& f) { Load(e, f + "/a.ai"); });
        // Both files have 40 bytes, so the length does not show that the text is another. The
        // ColoursMatch between the loads gives the first text all its colours.
        QTest::newRow("load another of the same size") << Operation([](ScriptEditor& e, const QString& f) {
            Load(e, f + "/a.ai"); ColoursMatch(e); Load(e, f + "/b.ai"); });
        // Here even the line starts agree: "xxxxx" and "spawn" have the same length. Only the
        // colours of that word may differ.
        QTest::newRow("same lines, a keyword instead of a word") << Operation([](ScriptEditor& e, const QString& f) {
            Load(e, f + "/c.ai"); ColoursMatch(e); Load(e, f + "/d.ai"); });
        // The lines open and close braces in column 1, so colours kept from the cleared text would
        // be wrong in more than the words.
        QTest::newRow("clear and add lines") << Operation([](ScriptEditor& e, const QString& f) {
            Load(e, f + "/b.ai"); ColoursMatch(e); e.clearAll();
            e.addLines({"player", "{", "\tspawn", "\t{", "\t}", "}", "", "soldier1", "{", "\tattributes"}); });
        // Appends to a text that is already coloured, where the new lines depend on the state in
        // which the old ones end.
        QTest::newRow("add lines after text") << Operation([](ScriptEditor& e, const QString& f) {
            Load(e, f + "/a.ai"); ColoursMatch(e); e.addLine("}"); e.addLine("guard"); e.addLine("{ wait 5"); });
        // clang-format on
    }
    void colouringFollowsQuietChanges() {
        QFETCH(Operation, operation);
        QTemporaryDir folder;
        WriteAll(folder.filePath("a.ai"),
                 "player\r\n{\r\n\tspawn\r\n\t{\r\n\t\twait 5\r\n\t}\r\n}\r\n");
        WriteAll(folder.filePath("c.ai"), "a\r\nxxxxx\r\nx");
        WriteAll(folder.filePath("d.ai"), "a\r\nspawn\r\nx");
        // Kept at the 40 bytes of a.ai; the comment's letters are there to fill up the length. A
        // change to either text has to keep the two equal.
        WriteAll(folder.filePath("b.ai"),
                 "}\r\nsoldier\r\n{\r\n\tspawn // xyzwv\r\n\t{\r\n\t}\r\n");
        for (ScriptEditor* e : {left_, right_}) {
            operation(*e, folder.path());
            QVERIFY(ColoursMatch(*e));
        }
    }

    void colouringFollowsRandomReloads() {
        QTemporaryDir folder;
        static const char* const pieces[] = {"}",     "{", "  {", "\r\n", "\n}\n",
                                             "spawn", "x", "// ", "5"};
        // A fixed seed, so that each run tries the same texts and a failure can be repeated.
        quint32 seed = 7;
        // Unsigned arithmetic wraps around, which this kind of generator counts on. The shift uses
        // the upper bits, as the lower ones repeat after a short while.
        const auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
        for (int round = 0; round < 200; ++round) {
            QByteArray a, b;
            // 9 is the number of pieces and has to follow it. The loop ends with 60 bytes or a
            // little more.
            while (a.size() < 60)
                a += pieces[next() % 9];
            while (b.size() < a.size())
                b += pieces[next() % 9];
            // Cut to the length of the first text, so the second load cannot be noticed by size.
            // The cut may split a CR LF, which leaves a lone CR as one more case.
            b.truncate(a.size());
            WriteAll(folder.filePath("a.ai"), a);
            WriteAll(folder.filePath("b.ai"), b);
            Load(*left_, folder.filePath("a.ai"));
            // Also colours the first text completely before the second one replaces it.
            QVERIFY(ColoursMatch(*left_));
            Load(*left_, folder.filePath("b.ai"));
            // Prints the text that failed.
            QVERIFY2(ColoursMatch(*left_), b.constData());
        }
    }

    // The user opens a script and types, then the text is replaced without
    // notices by one of the same length (or another): what the shown editor
    // paints, and then every line, has the styles a fresh editor holding the
    // same text gives it.
    void quietReplacementAfterTypingLooksFresh_data() {
        QTest::addColumn<Operation>("replace");
        // clang-format off
        QTest::newRow("Open Script of a file of the same length") << Operation([](ScriptEditor& e, const QString& f) {
            Load(e, f + "/same.ai"); });
        QTest::newRow("clear, then add lines of the same total length") << Operation([](ScriptEditor& e, const QString& f) {
            // Rebuilds the same file line by line: each line is given without its CR, as addLines
            // puts in the line ends itself.
            e.clearAll();
            std::vector<std::string> lines;
            for (const QByteArray& line : ReadAll(f + "/same.ai").split('\n'))
                lines.push_back(line.chopped(line.endsWith('\r') ? 1 : 0).toStdString());
            e.addLines(lines); });
        QTest::newRow("Open Script of a shorter file") << Operation([](ScriptEditor& e, const QString& f) {
            Load(e, f + "/short.ai"); });
        // Keeps the old text, including the typed letter, and adds below it.
        QTest::newRow("add lines") << Operation([](ScriptEditor& e, const QString&) {
            e.addLines({"}", "guard", "{ wait 5"}); });
        // clang-format on
    }
    void quietReplacementAfterTypingLooksFresh() {
        QFETCH(Operation, replace);
        QTemporaryDir folder;
        const QByteArray opened = "player\r\n{\r\n\tspawn\r\n\t{\r\n\t\twait 5\r\n\t}\r\n}\r\n"
                                  "soldier\r\n{\r\n\tspawn\r\n}";
        // As long as the opened text after one typed letter; braces and
        // keywords elsewhere.
        QByteArray same = "}\r\nguard\r\nspawn\r\n{\r\n\twait 5 // ";
        // Fills the comment with as many letters as are needed to make the whole one byte longer
        // than the opened text; the 3 stands for the closing CR LF and brace.
        same += QByteArray(opened.size() + 1 - same.size() - 3, 'y') + "\r\n}";
        QCOMPARE(same.size(), opened.size() + 1);
        WriteAll(folder.filePath("opened.ai"), opened);
        WriteAll(folder.filePath("same.ai"), same);
        WriteAll(folder.filePath("short.ai"), "}\r\nspawn\r\n{");
        for (ScriptEditor* e : {left_, right_}) {
            Load(*e, folder.filePath("opened.ai"));
            // Paints at once instead of waiting for the event loop, so the opened text has its
            // colours before anything is typed.
            e->viewport()->repaint();
            e->setFocus();
            // The caret is at the top after loading, so the letter comes first and the length now
            // equals that of same.ai.
            QTest::keyClicks(e, "x");
            QCOMPARE(e->bytes(), "x" + opened);
            e->viewport()->repaint();
            replace(*e, folder.path());
            // The paint under test: it must not take over colours from the replaced text.
            e->viewport()->repaint();

            // Taken from the editor and not from the prepared files, since the rows arrive at
            // different texts.
            WriteAll(folder.filePath("fresh.ai"), e->bytes());
            // The same settings and size, so that both editors show the same lines. It is
            // destroyed at the end of the round, before the window that is its parent.
            ScriptEditor fresh(e->settings(), window_.get());
            fresh.setGeometry(e->geometry());
            fresh.show();
            Load(fresh, folder.filePath("fresh.ai"));
            fresh.viewport()->repaint();
            // Collects the colours up to where the editor counts itself as styled, and asks for no
            // further colouring.
            auto styles = [](ScriptEditor& editor) {
                QByteArray result;
                const long length = editor.SendScintilla(QsciScintilla::SCI_GETENDSTYLED);
                for (long at = 0; at < length; ++at)
                    result += char(velmo::ScriptLexer::StyleAt(editor, at));
                return result;
            };
            // Each of these short texts is in view as a whole.
            QCOMPARE(e->SendScintilla(QsciScintilla::SCI_GETENDSTYLED), long(e->bytes().size()));
            // Has to come before ColoursMatch, which colours everything and would cover up wrong
            // colours left by the paint.
            QCOMPARE(styles(*e), styles(fresh));
            QVERIFY(ColoursMatch(*e));
            QVERIFY(ColoursMatch(fresh));
            // Once more when every line has been coloured, including any that had been put off.
            QCOMPARE(styles(*e), styles(fresh));
        }
    }

    void loadingResetsUndoAndCaret() {
        QTemporaryDir folder;
        WriteAll(folder.filePath("s.ai"), "one\ntwo\n");
        left_->replaceSelectionText("typed");
        Load(*left_, folder.filePath("s.ai"));
        QVERIFY(!left_->isUndoAvailable());
        QCOMPARE(left_->caretLine(), 0);
        QCOMPARE(left_->caretColumn(), 0);
        // The LF at the end of the file makes a third, empty line.
        QCOMPARE(left_->lineList(), (std::vector<std::string>{"one", "two", ""}));
    }

    // Loading shows the text from its top-left corner, wherever the view
    // stood before.
    void loadingShowsTheTop() {
        QTemporaryDir folder;
        QByteArray many;
        // 300 lines of 200 letters, too many and too long for the view, so it can scroll in both
        // directions.
        for (int i = 0; i < 300; ++i)
            many += QByteArray(200, 'a' + i % 26) + "\r\n";
        WriteAll(folder.filePath("many.ai"), many);
        for (ScriptEditor* e : {left_, right_}) {
            Load(*e, folder.filePath("many.ai"));
            e->setCaret(250, 190);
            // Makes sure that the view has really left the corner; otherwise the checks after the
            // second load would prove nothing.
            QVERIFY(e->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE) > 0);
            QVERIFY(e->SendScintilla(QsciScintilla::SCI_GETXOFFSET) > 0);
            Load(*e, folder.filePath("many.ai"));
            e->viewport()->repaint();
            QCOMPARE(e->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE), 0L);
            QCOMPARE(e->SendScintilla(QsciScintilla::SCI_GETXOFFSET), 0L);
            QCOMPARE(e->caretLine(), 0);
            QCOMPARE(e->caretColumn(), 0);
            QVERIFY(!e->hasSelectedText());
        }
    }

    // A line of megabytes whose words never repeat takes seconds to lay out
    // after each change: the editor says so once, for the status bar.
    void slowLongLineGetsANote() {
        QByteArray line;
        quint32 seed = 11;
        while (line.size() < 1100 * 1024) {
            seed = seed * 1103515245 + 12345;
            // Numbers written in base 36 serve as words that are practically all different, so a
            // cache of laid-out words is of no help.
            line += QByteArray::number(seed, 36) + ' ';
        }
        ScriptEditor e(ScriptEditor::AiScriptSettings());
        QSignalSpy notes(&e, &ScriptEditor::statusNote);
        const QByteArray script = "player\r\n" + line + "\r\n}";
        e.loadFileBytes(std::string_view(script.constData(), std::size_t(script.size())));
        // Colours the whole text now, as this editor is never shown and nothing would be painted.
        e.SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
        QCOMPARE(notes.count(), 1);
        QCOMPARE(notes.at(0).at(0).toString(),
                 QStringLiteral("Line 2 is too long to edit quickly (%1 bytes)").arg(line.size()));
        // "player" and its line end take 8 bytes, so position 10 is inside the long line. Changing
        // that line again must not bring a second note.
        e.SendScintilla(QsciScintilla::SCI_INSERTTEXT, 10UL, "x");
        e.SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
        QCOMPARE(notes.count(), 1);
        // Words that repeat are laid out from the cache: no note.
        const QByteArray repeating = QByteArray("trigger alarm { wait 5 } ").repeated(50000);
        // 50000 times 25 bytes is 1,250,000, more than the line that got the note. So the words
        // decide here, not the length alone.
        e.loadFileBytes(std::string_view(repeating.constData(), std::size_t(repeating.size())));
        e.SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
        QCOMPARE(notes.count(), 1);
    }

    void loadFailureKeepsTheText() {
        left_->replaceSelectionText("kept");
        // Reading the missing file throws before the editor is given anything.
        QVERIFY_THROWS_EXCEPTION(std::exception, Load(*left_, "/nonexistent/x.ai"));
        QCOMPARE(left_->bytes(), QByteArray("kept"));
    }

    void addLineBuildsLines() {
        left_->clearAll();
        left_->addLine("//");
        // The blank at the end stays even in the left editor: trimming is for editing, not for
        // lines added by the program.
        left_->addLine("\tx ");
        left_->addLine("");
        QCOMPARE(left_->lineList(), (std::vector<std::string>{"//", "\tx ", ""}));
        QVERIFY(!left_->isUndoAvailable());
    }

    // A file in one line-end style comes back byte for byte; each editor
    // keeps the style of its own last file.
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        // All byte values but NUL and the two line-end bytes, which would split the line. NUL has
        // a row of its own below.
        QByteArray everyByte;
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n')
                everyByte += char(b);
        everyByte += "\r\n";
        // clang-format off
        QTest::newRow("CR LF, final line end") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("LF")                    << QByteArray("a\nb\n")     << QByteArray("a\nb\n");
        QTest::newRow("CR")                    << QByteArray("a\rb")       << QByteArray("a\rb");
        // A text with several styles is saved with one, CR LF, also where LF or CR stood.
        QTest::newRow("mixed becomes CR LF")   << QByteArray("a\nb\r\nc\rd") << QByteArray("a\r\nb\r\nc\r\nd");
        QTest::newRow("no final line end")     << QByteArray("abc")        << QByteArray("abc");
        QTest::newRow("empty")                 << QByteArray()             << QByteArray();
        QTest::newRow("every byte 1 to 255")   << everyByte                << everyByte;
        // The length is given because the constructor would otherwise stop at the first NUL.
        QTest::newRow("NUL bytes")             << QByteArray("a\0b\r\n\0", 6) << QByteArray("a\0b\r\n\0", 6);
        // clang-format on
    }
    void roundTrip() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        QTemporaryDir folder;
        WriteAll(folder.filePath("in.ai"), file);
        WriteAll(folder.filePath("other.script"), "x\ny\n");
        Load(*left_, folder.filePath("in.ai"));
        // Loaded after the left file and with LF, so a style shared between the editors would show
        // up in what the left one saves.
        Load(*right_, folder.filePath("other.script"));
        Save(*left_, folder.filePath("out.ai"));
        Save(*right_, folder.filePath("out.script"));
        QCOMPARE(ReadAll(folder.filePath("out.ai")), saved);
        QCOMPARE(ReadAll(folder.filePath("out.script")), QByteArray("x\ny\n"));
    }

    void typedLinesUseTheFileStyle() {
        QTemporaryDir folder;
        WriteAll(folder.filePath("in.ai"), "a\n");
        Load(*right_, folder.filePath("in.ai"));
        right_->setCaret(1, 0);
        QTest::keyClicks(right_, "b");
        // Enter must put in the LF of the loaded file, not the CR LF that a new editor uses.
        QTest::keyClick(right_, Qt::Key_Return);
        QTest::keyClicks(right_, "c");
        Save(*right_, folder.filePath("out.ai"));
        QCOMPARE(ReadAll(folder.filePath("out.ai")), QByteArray("a\nb\nc"));
        right_->clearAll();
        // Clearing takes the text away but keeps the style of the last file.
        QCOMPARE(right_->lineEndStyle(), velmo::LineEndStyle::LF);
    }
};

// Makes a full application object, which widgets, focus and the clipboard need.
QTEST_MAIN(ScriptEditorTest)
#include "ScriptEditorTest.moc"
