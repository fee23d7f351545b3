/*
 * Drives the find and replace bar as a user would, with key presses and mouse clicks on the real
 * windows, and checks what the editors, the status panes and the saved file show afterwards. Each
 * test gets windows from init and gives them back in cleanup; in between, open() writes a pair of
 * files and loads them into the two editors. The tests then set the options, type the texts and
 * read the result through Selection, Marks, Note and the editors' bytes. Focus matters throughout,
 * since keys go to the focused widget and the bar works on the editor focused last.
 */
#include "app/FindBar.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editing/MatchHighlighter.h"
#include "editing/ScriptEditor.h"
#include "tests/support/Keyboard.h"
#include "tests/support/Windows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

using velmo::test::Press;
using velmo::test::ReadAll;
using velmo::test::Type;
using velmo::test::WriteAll;

using Sci = QsciScintillaBase;

struct Options {
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
};

// Looks for each word anywhere in the string, so options combine in any order: "regex word" sets
// regularExpression and wholeWord and leaves matchCase off. An empty string leaves all three off.
Options Parse(const QString& options) {
    return {options.contains("case"), options.contains("word"), options.contains("regex")};
}

// Goes through Form1 on each call, so it may be used only between init and cleanup, while the
// windows are open.
velmo::FindBar& Bar() {
    return *Form1->FindBar1;
}

// Ticks the options as the user does, with the mouse.
void Choose(const Options& options) {
    const std::pair<QCheckBox*, bool> boxes[] = {
        {Bar().matchCase, options.matchCase},
        {Bar().wholeWord, options.wholeWord},
        {Bar().regularExpression, options.regularExpression}};
    // A box is clicked only when its state differs from the wanted one, so options left on are
    // also switched off. The click lands a third of the width left of the centre, at x of about 20
    // in a box 120 wide, because a check box reacts only on its indicator and label and the centre
    // of a wide one can lie beyond them. The clicks can move the focus, so callers set it again
    // before typing.
    for (auto [box, on] : boxes)
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier,
                              box->rect().center() - QPoint(box->width() / 3, 0));
}

QString Note() {
    return Form1->RzStatusPane4->text();
}

// The selection as [start, end).
QPair<long, long> Selection(const ScriptEditor* editor) {
    const long caret = editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long anchor = editor->SendScintilla(Sci::SCI_GETANCHOR);
    // The caret stands before the anchor when a selection was made backwards; ordering the two
    // gives the same pair for either direction. With nothing selected both are equal, as in {3,
    // 3}. The values are byte positions in the whole text, not columns.
    return {std::min(caret, anchor), std::max(caret, anchor)};
}

// The ranges that carry the match indicator.
QList<QPair<long, long>> Marks(const ScriptEditor* editor) {
    QList<QPair<long, long>> marks;
    const long length = editor->SendScintilla(Sci::SCI_GETLENGTH);
    const unsigned long indicator = velmo::MatchHighlighter::kIndicator;
    // Walks the text run by run: SCI_INDICATOREND gives the end of the run around a position,
    // whether the indicator is set there or not. For "needle needle\r\n" the runs are 0-6, 6-7,
    // 7-13 and 13-15, and the first and third are kept. Marked matches that touch would come out
    // as a single range.
    for (long at = 0; at < length;) {
        const long end = editor->SendScintilla(Sci::SCI_INDICATOREND, indicator, at);
        if (editor->SendScintilla(Sci::SCI_INDICATORVALUEAT, indicator, at))
            marks << qMakePair(at, end);
        // An end that does not move forward would keep the loop at the same position for ever.
        if (end <= at)
            break;
        at = end;
    }
    return marks;
}

using Positions = QList<long>;

} // namespace

class FindReplaceTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;

    QString aiPath() const { return folder_.filePath("level.ai"); }

    // Opens the pair with Ctrl+O as the user does; the focus goes into the
    // left editor.
    void open(const QByteArray& ai, const QByteArray& script = "") {
        // Both files must be on disk, and the path handed to user_, before Ctrl+O is pressed. The
        // script goes into SynEdit2, the ai file into SynEdit1.
        QVERIFY(WriteAll(aiPath(), ai));
        QVERIFY(WriteAll(folder_.filePath("level.script"), script));
        user_.choose(aiPath());
        Form1->SynEdit1->setFocus();
        Press(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(Form1->SynEdit1->bytes(), ai);
        Form1->SynEdit1->setFocus();
    }

    // Reads the file back from disk straight after Ctrl+S, so the comparison covers what was
    // written and not just what the editor holds.
    QByteArray saved() {
        Press(Qt::Key_S, Qt::ControlModifier);
        return ReadAll(aiPath());
    }

private slots:
    void init() {
        QVERIFY(user_.openWindows());
        // Without an active window QApplication::focusWidget() is null and focus changes do not
        // take effect, so the tests wait for it before sending keys.
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }
    void cleanup() { user_.closeWindows(); }

    // Ctrl+F, the search text, then Enter again and again (or F3 from the
    // editor): each press selects the next match, and the one that passes
    // the end says so.
    void findNext_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("options");
        QTest::addColumn<Positions>("starts");
        // The matches of "officer" start at 0, 8, 17 and 27: the line end takes bytes 15 and 16,
        // and the "x" at 26 comes before the last one. Whole word drops 17, which is followed by
        // "1", and 27, which is preceded by "x".
        const QByteArray text = "officer Officer\r\nofficer1 xofficer";
        // clang-format off
        QTest::newRow("any case")    << text << "officer" << ""      << Positions{0, 8, 17, 27};
        QTest::newRow("match case")  << text << "officer" << "case"  << Positions{0, 17, 27};
        QTest::newRow("whole word")  << text << "officer" << "word"  << Positions{0, 8};
        QTest::newRow("regex")       << text << "o\\w+r\\d" << "regex" << Positions{17};
        // The pattern takes in the "1" of "officer1", so the match at 17 ends at a word boundary
        // and counts here, unlike in the plain whole word row.
        QTest::newRow("regex, whole word") << text << "of+i\\w*" << "regex word" << Positions{0, 8, 17};
        QTest::newRow("regex, match case") << text << "O\\w+" << "regex case" << Positions{8};
        // Each accented letter is a single byte in the editor, so the words start at 0, 5 and 10.
        // With whole word the third is dropped, because an "s" follows.
        QTest::newRow("8-bit letters, any case") << QByteArray("caf\xe9 CAF\xc9 caf\xe9s") << QString::fromLatin1("caf\xe9")
                                       << "" << Positions{0, 5, 10};
        QTest::newRow("8-bit letters, whole word") << QByteArray("caf\xe9 CAF\xc9 caf\xe9s") << QString::fromLatin1("CAF\xc9")
                                       << "word" << Positions{0, 5};
        QTest::newRow("8-bit letters, match case") << QByteArray("caf\xe9 CAF\xc9 caf\xe9s") << QString::fromLatin1("caf\xe9")
                                       << "case" << Positions{0, 10};
        // A lone CR must count as a line end for "^": the lines start at 0, 2 and 5, and the "a"
        // at 7 is in the middle of the third.
        QTest::newRow("CR-only lines") << QByteArray("a\rab\rb a\r") << "^a" << "regex" << Positions{0, 2};
        // clang-format on
    }
    void findNext() {
        QFETCH(QByteArray, text);
        QFETCH(QString, search);
        QFETCH(QString, options);
        QFETCH(Positions, starts);
        open(text);
        Press(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Bar().isVisible());
        QCOMPARE(QApplication::focusWidget(), Bar().searchField);
        Choose(Parse(options));
        Bar().searchField->setFocus();
        Type(search);
        // The caret is at the top after loading, so the first Enter must accept a match right at
        // the caret. An empty note on each step shows that the search has not wrapped yet.
        for (const long start : starts) {
            Press(Qt::Key_Return);
            QCOMPARE(Selection(Form1->SynEdit1).first, start);
            QCOMPARE(Note(), QString());
        }
        // Past the last match the search goes on from the top, with F3 from
        // the editor as well.
        Form1->SynEdit1->setFocus();
        Press(Qt::Key_F3);
        QCOMPARE(Selection(Form1->SynEdit1).first, starts.first());
        QCOMPARE(Note(), QString("Passed the end of the text; went on from the top"));
        // Backwards from the first match the search goes on from the end.
        Press(Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(Selection(Form1->SynEdit1).first, starts.last());
        QCOMPARE(Note(), QString("Passed the start of the text; went on from the end"));
        // With a single match a step back would wrap again and leave a note. With {0, 8, 17, 27}
        // the selection is at 27 by now, and Shift+Enter goes to 17.
        if (starts.size() > 1) {
            Bar().searchField->setFocus();
            Press(Qt::Key_Return, Qt::ShiftModifier);
            QCOMPARE(Selection(Form1->SynEdit1).first, starts[starts.size() - 2]);
            QCOMPARE(Note(), QString());
        }
        // Searching must leave both the bytes and the modified state alone.
        QCOMPARE(Form1->SynEdit1->bytes(), text);
        QCOMPARE(Form1->RzStatusPane2->text(), QString());
    }

    // A match around the caret is found when the search comes round to it.
    void wrappingFindsTheMatchAroundTheCaret() {
        open("x needle\r\nother\r\n");
        Press(Qt::Key_F, Qt::ControlModifier);
        Type("needle");
        // The match covers 2 to 8 and the caret is at 4, so neither the part after the caret nor
        // the part before it holds the whole match. After wrapping, the search has to run past the
        // caret again to find it, in both directions.
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            Form1->SynEdit1->setFocus();
            Form1->SynEdit1->setCaret(0, 4);
            Press(Qt::Key_F3, modifiers);
            QCOMPARE(Selection(Form1->SynEdit1), qMakePair(2L, 8L));
            QVERIFY(Note().startsWith("Passed the"));
        }
    }

    void searchesThatFindNothing_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("note");
        // clang-format off
        QTest::newRow("no match")          << "agent" << ""      << "Cannot find \"agent\"";
        // "fic" does occur, but only inside "officer", so the note has to come from the whole word
        // rule.
        QTest::newRow("whole word only")   << "fic"   << "word"  << "Cannot find \"fic\"";
        QTest::newRow("invalid pattern")   << "(of"   << "regex" << "Not a valid regular expression: (of";
        // The euro sign is U+20AC, above the 0xFF that fits into one byte; the search is refused
        // with its own note and not reported as a missing match.
        QTest::newRow("beyond the 8 bits") << "of\u20ac" << ""   << "The search text holds characters that a script cannot hold";
        // clang-format on
    }
    void searchesThatFindNothing() {
        QFETCH(QString, search);
        QFETCH(QString, options);
        QFETCH(QString, note);
        open("officer of\r\n");
        // A caret away from the start makes the later check meaningful: a failed search must leave
        // it at 3 with nothing selected.
        Form1->SynEdit1->setCaret(0, 3);
        Press(Qt::Key_F, Qt::ControlModifier);
        Choose(Parse(options));
        Bar().searchField->setFocus();
        Type(search);
        Press(Qt::Key_Return);
        QCOMPARE(Note(), note);
        QCOMPARE(Selection(Form1->SynEdit1), qMakePair(3L, 3L));
        // Replace All changes nothing either.
        Press(Qt::Key_H, Qt::ControlModifier);
        // Clears the note left by Enter, so that the next comparison can only pass if Replace All
        // sets the note itself.
        Form1->showStatusNote(QString());
        QTest::mouseClick(Bar().replaceAllButton, Qt::LeftButton);
        QCOMPARE(Note(), note);
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("officer of\r\n"));
        QCOMPARE(Form1->RzStatusPane2->text(), QString());
    }

    // Replace All through Ctrl+H, the two texts and the button; the saved
    // file holds the bytes it had except for the replacements.
    void replaceAll_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("count");
        // clang-format off
        QTest::newRow("any case")
            << QByteArray("Officer officer OFFICER\r\n") << "officer" << "agent" << ""
            << QByteArray("agent agent agent\r\n") << 3;
        QTest::newRow("match case")
            << QByteArray("Officer officer OFFICER\r\n") << "officer" << "agent" << "case"
            << QByteArray("Officer agent OFFICER\r\n") << 1;
        QTest::newRow("whole word")
            << QByteArray("officer officer1 xofficer\r\n") << "officer" << "agent" << "word"
            << QByteArray("agent officer1 xofficer\r\n") << 1;
        // "\\1" and "\\2" are the groups, "\\0" is the whole match and "\\t" becomes a tab.
        // "guard_spot1" has the groups "guard" and "1" and so turns into "1_guard", a tab and
        // "guard_spot1".
        QTest::newRow("regex groups")
            << QByteArray("walktomarker guard_spot1\r\nwalktomarker cook_spot22\r\n")
            << "(\\w+)_spot(\\d+)" << "\\2_\\1\\t\\0" << "regex"
            << QByteArray("walktomarker 1_guard\tguard_spot1\r\nwalktomarker 22_cook\tcook_spot22\r\n") << 2;
        // Each match is empty, so the search must move on by itself after a replacement. The blank
        // line in the middle counts too, which makes three.
        QTest::newRow("regex, every line start")
            << QByteArray("a\r\n\r\nb") << "^" << "// " << "regex"
            << QByteArray("// a\r\n// \r\n// b") << 3;
        // "xx" and the single "x" are two matches; no empty match is counted directly after either
        // of them, before "a" or "b". The other two are empty: one before the line end and one on
        // the empty last line. That makes four, and nothing is inserted between CR and LF.
        QTest::newRow("regex, empty matches")
            << QByteArray("xxaxb\r\n") << "x*" << "-" << "regex"
            << QByteArray("-a-b-\r\n-") << 4;
        QTest::newRow("8-bit bytes kept")
            << QByteArray("\x80\x9f caf\xe9 \xff\xfe caf\xe9\r\n\xa0\xe9t\xe9\r\n") << QString::fromLatin1("caf\xe9") << QString::fromLatin1("th\xe9\xe2tre") << ""
            << QByteArray("\x80\x9f th\xe9\xe2tre \xff\xfe th\xe9\xe2tre\r\n\xa0\xe9t\xe9\r\n") << 2;
        // The first two words go on after "caf" with an accented letter, which must count as part
        // of the word, so only the last one stands alone.
        QTest::newRow("8-bit letters are word characters")
            << QByteArray("caf\xe9 caf\xe9s caf\r\n") << "caf" << "bar" << "word"
            << QByteArray("caf\xe9 caf\xe9s bar\r\n") << 1;
        QTest::newRow("CR-only file")
            << QByteArray("one\rtwo  \rthree one\r") << "one" << "1" << ""
            << QByteArray("1\rtwo  \rthree 1\r") << 2;
        // "$" has to match before a lone CR. "one" ends in "e", so only the "o" that ends "two" is
        // replaced.
        QTest::newRow("CR-only file, regex line ends")
            << QByteArray("one\rtwo\r") << "o$" << "O" << "regex"
            << QByteArray("one\rtwO\r") << 1;
        // The replacement ends in a blank of its own and the line had two, so three follow
        // "agent". The blanks on the other lines must survive saving as well.
        QTest::newRow("blanks of every line kept")
            << QByteArray("a   \r\nofficer  \r\n\tb \r\n") << "officer" << "agent " << ""
            << QByteArray("a   \r\nagent   \r\n\tb \r\n") << 1;
        // clang-format on
    }
    void replaceAll() {
        QFETCH(QByteArray, text);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, options);
        QFETCH(QByteArray, expected);
        QFETCH(int, count);
        open(text);
        Press(Qt::Key_H, Qt::ControlModifier);
        QVERIFY(Bar().replaceField->isVisible());
        Choose(Parse(options));
        // Choose may have moved the focus to a check box, so it goes back to the search field
        // before typing; Tab must then lead straight to the replacement.
        Bar().searchField->setFocus();
        Type(search);
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Bar().replaceField);
        Type(replacement);
        QTest::mouseClick(Bar().replaceAllButton, Qt::LeftButton);
        QCOMPARE(Note(), count == 1 ? QString("Replaced 1 match")
                                    : QString("Replaced %1 matches").arg(count));
        // Read before saved() is called, while the text still differs from the file.
        QCOMPARE(Form1->RzStatusPane2->text(), QString("Modified"));
        QCOMPARE(saved(), expected);
        // One undo step takes it all back.
        Form1->SynEdit1->setFocus();
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Form1->SynEdit1->bytes(), text);
        // No undo step may be left after one Ctrl+Z: the replacements form a single step, and
        // loading the file adds none.
        QVERIFY(!Form1->SynEdit1->isUndoAvailable());
        Press(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(saved(), expected);
    }

    // After Replace All the caret stands where it stood in the text, and
    // the view does not move.
    void replaceAllKeepsTheCaretsPlace() {
        QByteArray text;
        for (int line = 0; line < 400; ++line)
            text += "a needle b needle c\r\n";
        open(text);
        // Column 11 is the start of the second "needle". The first one, before it on the line,
        // shrinks by three characters to "pin", so the caret must end up at column 8.
        Form1->SynEdit1->setCaret(300, 11);
        Form1->SynEdit1->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 290UL);
        Press(Qt::Key_H, Qt::ControlModifier);
        Type("needle");
        Press(Qt::Key_Tab);
        Type("pin");
        QTest::mouseClick(Bar().replaceAllButton, Qt::LeftButton);
        // Two matches on each of 400 lines, far more than are in view.
        QCOMPARE(Note(), QString("Replaced 800 matches"));
        QCOMPARE(Form1->SynEdit1->caretLine(), 300);
        QCOMPARE(Form1->SynEdit1->caretColumn(), 8);
        QCOMPARE(Form1->SynEdit1->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE), 290L);
    }

    // The left editor trims the lines the user types on, not those a
    // replacement changed, neither at once nor at the next typed edit.
    void replacedLinesAreNotTrimmedLater() {
        open("a   \r\nofficer  \r\nb \r\n");
        Press(Qt::Key_H, Qt::ControlModifier);
        Type("officer");
        Press(Qt::Key_Tab);
        Type("x");
        Press(Qt::Key_Return); // Replace: nothing selected yet, so it finds
        Press(Qt::Key_Return); // and replaces
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("a   \r\nx  \r\nb \r\n"));
        Press(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), Form1->SynEdit1);
        // Typing on the last line makes only that line subject to trimming: "b " becomes "cb",
        // while the blanks on the untouched first line and on the replaced second line stay in the
        // saved file.
        Form1->SynEdit1->setCaret(2, 0);
        Type("c");
        QCOMPARE(saved(), QByteArray("a   \r\nx  \r\ncb\r\n"));
    }

    // Replace one match after the other: Enter in the replacement replaces
    // the selected match and selects the next.
    void replaceOneByOne() {
        open("wait 1\r\nwait 2\r\nwait 3\r\n");
        Press(Qt::Key_H, Qt::ControlModifier);
        Type("wait");
        // Selects the first match from the search field, so that Enter in the replacement field
        // can replace it at once instead of having to find it first.
        Press(Qt::Key_Return);
        QCOMPARE(Selection(Form1->SynEdit1), qMakePair(0L, 4L));
        Press(Qt::Key_Tab);
        Type("pause");
        Press(Qt::Key_Return);
        // The second "wait" started at 8, and "pause" is one byte longer, so it is now at 9 to 13.
        // The third moves from 16 to 17 in the same way.
        QCOMPARE(Selection(Form1->SynEdit1), qMakePair(9L, 13L));
        QTest::mouseClick(Bar().nextButton, Qt::LeftButton);
        QCOMPARE(Selection(Form1->SynEdit1), qMakePair(17L, 21L));
        // Replaces the third match, the second having been skipped with the next button. The
        // search for a further match then wraps to the skipped one, which is why the note speaks
        // of passing the end.
        QTest::mouseClick(Bar().replaceButton, Qt::LeftButton);
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("pause 1\r\nwait 2\r\npause 3\r\n"));
        QCOMPARE(Note(), QString("Passed the end of the text; went on from the top"));
        // Each replacement is an undo step of its own.
        Form1->SynEdit1->setFocus();
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("pause 1\r\nwait 2\r\nwait 3\r\n"));
    }

    // The bar acts on the editor that had the focus last.
    void theBarActsOnTheLastEditor() {
        open("left needle\r\n", "right needle\r\n");
        // Has to come before Ctrl+H, which moves the focus into the bar; from then on the bar must
        // remember this editor.
        Form1->SynEdit2->setFocus();
        Press(Qt::Key_H, Qt::ControlModifier);
        Type("needle");
        Press(Qt::Key_Tab);
        Type("pin");
        QTest::mouseClick(Bar().replaceAllButton, Qt::LeftButton);
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("left needle\r\n"));
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray("right pin\r\n"));
        Press(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), Form1->SynEdit2);
    }

    // Ctrl+F takes a selection within a line as its text; Esc closes the
    // bar, gives the editors their height back and the focus to the editor.
    void openAndClose() {
        open("trigger officer1 go\r\n");
        // Taken while the bar is closed, as the height that closing it has to restore.
        const int panelHeight = Form1->RzPanel1->height();
        Form1->SynEdit1->SendScintilla(Sci::SCI_SETSEL, 8UL, 16L);
        Press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(Bar().searchField->text(), QString("officer1"));
        QCOMPARE(Bar().searchField->selectedText(), QString("officer1"));
        QVERIFY(!Bar().replaceField->isVisible());
        QVERIFY(Form1->RzPanel1->height() < panelHeight);
        QVERIFY(Bar().geometry().top() > Form1->RzPanel1->geometry().bottom());
        QVERIFY(Bar().geometry().bottom() < Form1->centralWidget()->height());
        // No visible control may be narrower than its minimum size hint, or its text could be cut
        // off. Hidden ones, such as the replacement field at this point, are passed over.
        for (QWidget* control : Bar().findChildren<QWidget*>())
            if (control->isVisible())
                QVERIFY2(control->width() >= control->minimumSizeHint().width(),
                         qPrintable(control->objectName()));
        Press(Qt::Key_H, Qt::ControlModifier);
        QVERIFY(Bar().replaceField->isVisible());
        QVERIFY(Bar().geometry().bottom() < Form1->centralWidget()->height());
        // From the bar the search text stays as typed.
        Bar().searchField->setText("officer");
        // The editor still has "officer1" selected, so a press that took the selection again would
        // overwrite the typed "officer".
        Press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(Bar().searchField->text(), QString("officer"));
        // Sets the search that F3 has to repeat after the bar is closed; "officer1" gives the
        // range 8 to 16 checked there.
        Bar().searchField->setText("officer1");
        Press(Qt::Key_Escape);
        QVERIFY(!Bar().isVisible());
        QCOMPARE(Form1->RzPanel1->height(), panelHeight);
        QCOMPARE(QApplication::focusWidget(), Form1->SynEdit1);
        QVERIFY(Marks(Form1->SynEdit1).isEmpty());
        // F3 goes on with the last search while the bar is closed.
        Form1->SynEdit1->setCaret(0, 0);
        Press(Qt::Key_F3);
        QCOMPARE(Selection(Form1->SynEdit1), qMakePair(8L, 16L));
        // The close button does what Esc does.
        Press(Qt::Key_F, Qt::ControlModifier);
        QTest::mouseClick(Bar().closeButton, Qt::LeftButton);
        QVERIFY(!Bar().isVisible());
        QCOMPARE(QApplication::focusWidget(), Form1->SynEdit1);
    }

    // Every match in the lines shown is marked, in both editors; scrolling
    // marks the lines that come into view.
    void matchesAreMarked() {
        QByteArray text;
        for (int line = 0; line < 3000; ++line)
            text += "wait " + QByteArray::number(line) + " needle\r\n";
        open(text, "needle needle\r\n");
        Press(Qt::Key_F, Qt::ControlModifier);
        Type("needle");
        const QList<QPair<long, long>> marks = Marks(Form1->SynEdit1);
        QVERIFY(marks.size() > 10);
        // There is one match per line, so fewer than 200 marks for 3000 lines shows that only the
        // lines in view were marked. The first follows "wait 0 " and so starts at 7.
        QVERIFY(marks.size() < 200);
        QCOMPARE(marks.first(), qMakePair(7L, 13L));
        QCOMPARE(Marks(Form1->SynEdit2), (QList<QPair<long, long>>{{0, 6}, {7, 13}}));
        Form1->SynEdit1->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 2500UL);
        const long line2500 = Form1->SynEdit1->SendScintilla(Sci::SCI_POSITIONFROMLINE, 2500UL);
        QTRY_VERIFY(!Marks(Form1->SynEdit1).isEmpty() &&
                    Marks(Form1->SynEdit1).first().first >= line2500);
        // Changing the text re-marks: one more match on the shown line.
        Form1->SynEdit1->setFocus();
        Form1->SynEdit1->setCaret(2500, 0);
        Type("needle ");
        // Before the typing, the first match on this line stood ten bytes in, after "wait 2500 ".
        // The new one starts at the line's first byte.
        QTRY_COMPARE(Marks(Form1->SynEdit1).first(), qMakePair(line2500, line2500 + 6));
        Press(Qt::Key_Escape); // the editor's own Esc: the bar stays
        QVERIFY(Bar().isVisible());
        // Esc closes the bar only when pressed with the focus inside it, and closing must then
        // clear the marks in both editors, not just in the one last used.
        Bar().searchField->setFocus();
        Press(Qt::Key_Escape);
        QVERIFY(Marks(Form1->SynEdit1).isEmpty());
        QVERIFY(Marks(Form1->SynEdit2).isEmpty());
    }
};

// Creates a full QApplication, which the widgets, the focus checks and the mouse clicks need.
QTEST_MAIN(FindReplaceTest)
#include "FindReplaceTest.moc"
