// The editor takes only the notices sent before a change and reports each
// change itself once it is made. Every way the text changes, through real
// key, mouse, drop and input-method events in a shown window, must give the
// changes the library's own notices after a change tell, in their order, by
// the time the event or operation returns. The library's notices come from
// a second view on the same document, which takes every notice.

#include "editing/ScriptEditor.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Sci = QsciScintillaBase;
using Step = std::function<void(ScriptEditor&)>;

// Turns a change into text, so that both sides can be compared as string lists and a failure shows
// the differing entry. The performed flags are in hexadecimal: a letter typed at the start of the
// text reads "insert 1 bytes at 0, 0 lines, performed 10".
QString Describe(const ScriptEditor::Change& change) {
    return QStringLiteral("%1 %2 bytes at %3, %4 lines, performed %5")
        .arg(change.insertion ? "insert" : "delete")
        .arg(change.length)
        .arg(change.position)
        .arg(change.linesAdded)
        .arg(change.performed, 0, 16);
}

// The changes as the library's notices after a change tell them, heard on a
// hidden second view of the editor's document.
class LibraryNotices : public QObject {
public:
    // Both views now share one document, which Scintilla keeps alive by counting references. Only
    // changes made from here on are heard, so create this after the starting text is loaded.
    explicit LibraryNotices(ScriptEditor& editor) {
        view_.SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL,
                            editor.SendScintilla(Sci::SCI_GETDOCPOINTER));
        connect(&view_, &Sci::SCN_MODIFIED, this,
                [this](int position, int type, const char*, int length, int linesAdded) {
                    // The same signal also tells of styling, markers and the moment before a
                    // change; those are not changes of the text.
                    if (!(type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)))
                        return;
                    ScriptEditor::Change change;
                    change.insertion = type & Sci::SC_MOD_INSERTTEXT;
                    // Keeps only who made the change. Other bits, such as those marking the steps
                    // of a longer undo, would make equal changes look different.
                    change.performed = type & (Sci::SC_PERFORMED_USER | Sci::SC_PERFORMED_UNDO |
                                               Sci::SC_PERFORMED_REDO);
                    change.position = position;
                    change.length = length;
                    change.linesAdded = linesAdded;
                    told.append(Describe(change));
                });
    }

    QStringList told;

private:
    QsciScintillaBase view_;
};

// The key goes to the native window, not straight to the editor, so Qt passes it on to the widget
// with the focus as it would a real one. The window must therefore be shown and the editor
// focused, which makeEditor() does.
void Key(ScriptEditor& e, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(e.window()->windowHandle(), key, modifiers);
}

void Type(ScriptEditor& e, const char* text) {
    for (const char* c = text; *c; ++c)
        QTest::keyClick(e.window()->windowHandle(), *c);
}

// A drop is delivered only as the end of a drag, so enter and move come first. The events have no
// source widget, which makes the text come from outside; data has to live until the last of them
// is handled.
void Drop(ScriptEditor& e, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at(40, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.viewport(), &drop);
}

} // namespace

// Lets a Step be stored in a column of the test table and fetched again. The macro specializes a
// Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)

class ChangeNoticesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its child; the pointer is stale after cleanup() until makeEditor() sets
    // it again.
    ScriptEditor* editor_ = nullptr;

    void makeEditor(bool left) {
        window_ = std::make_unique<QWidget>();
        editor_ = new ScriptEditor(left ? ScriptEditor::AiScriptSettings()
                                        : ScriptEditor::LevelScriptSettings(),
                                   window_.get());
        editor_->setGeometry(0, 0, 500, 300);
        window_->show();
        // Key and mouse events need a window that is really on the screen, so wait for it before
        // asking for the focus.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        editor_->setFocus();
    }

private slots:
    // Runs after every row, so no row inherits text, undo history or modes from the one before.
    void cleanup() { window_.reset(); }

    void eachChangeAsTheLibraryTellsIt_data() {
        QTest::addColumn<bool>("left");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("edits");
        // clang-format off
        const QByteArray script = "player\r\n{\r\n\tspawn  \r\n\t{\r\n\t}\r\n}\r\n";
        QTest::newRow("letters") << true << script << Step([](ScriptEditor& e) { Type(e, "abc"); }) << true;
        QTest::newRow("letters, right") << false << script << Step([](ScriptEditor& e) { Type(e, "abc"); }) << true;
        QTest::newRow("Return after trailing blanks, Backspace, Home, Delete") << true << script << Step([](ScriptEditor& e) {
            e.setCaret(2, 9); Key(e, Qt::Key_Return); Key(e, Qt::Key_Backspace); Key(e, Qt::Key_Home); Key(e, Qt::Key_Delete); }) << true;
        QTest::newRow("typing beyond the line end") << true << script << Step([](ScriptEditor& e) {
            e.setCaret(1, 12); Type(e, "v"); }) << true;
        QTest::newRow("Tab and Shift+Tab") << true << script << Step([](ScriptEditor& e) {
            e.setCaret(3, 1); Key(e, Qt::Key_Tab); Key(e, Qt::Key_Tab, Qt::ShiftModifier); }) << true;
        QTest::newRow("block indent of a selection") << true << script << Step([](ScriptEditor& e) {
            e.setSelection(0, 0, 3, 0); Key(e, Qt::Key_Tab); Key(e, Qt::Key_Tab, Qt::ShiftModifier); }) << true;
        QTest::newRow("paste of CR LF lines") << true << script << Step([](ScriptEditor& e) {
            QApplication::clipboard()->setText("one\r\ntwo  \r\nthree"); Key(e, Qt::Key_V, Qt::ControlModifier); }) << true;
        QTest::newRow("paste, right") << false << script << Step([](ScriptEditor& e) {
            QApplication::clipboard()->setText("one\r\ntwo"); Key(e, Qt::Key_V, Qt::ControlModifier); }) << true;
        QTest::newRow("cut of a selection") << true << script << Step([](ScriptEditor& e) {
            e.setCaret(3, 0); Key(e, Qt::Key_Up, Qt::ShiftModifier); Key(e, Qt::Key_X, Qt::ControlModifier); }) << true;
        QTest::newRow("undo and redo by keys") << true << script << Step([](ScriptEditor& e) {
            Type(e, "ab"); Key(e, Qt::Key_Return); Type(e, "c");
            Key(e, Qt::Key_Z, Qt::ControlModifier); Key(e, Qt::Key_Z, Qt::ControlModifier); Key(e, Qt::Key_Y, Qt::ControlModifier); }) << true;
        QTest::newRow("undo() and redo()") << false << script << Step([](ScriptEditor& e) {
            Type(e, "ab"); e.undo(); e.redo(); e.undo(); }) << true;
        // Positions are bytes and follow the earlier changes. After "x\r\n" goes in at 0, "player"
        // starts at 3; deleting 3 bytes at 5 takes "aye" and leaves "plr"; position 7 is then
        // between the CR and the LF, so "yy" splits one line end into two. The single undo takes
        // all three back, last first, which covers changes that join and split line ends.
        QTest::newRow("undo of a step of several changes") << true << script << Step([](ScriptEditor& e) {
            e.SendScintilla(Sci::SCI_BEGINUNDOACTION);
            e.SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "x\r\n");
            e.SendScintilla(Sci::SCI_DELETERANGE, 5UL, 3L);
            e.SendScintilla(Sci::SCI_INSERTTEXT, 7UL, "yy");
            e.SendScintilla(Sci::SCI_ENDUNDOACTION);
            e.undo(); }) << true;
        QTest::newRow("replaceSelectionText") << true << script << Step([](ScriptEditor& e) {
            e.setSelection(0, 0, 0, 6); e.replaceSelectionText("soldier"); e.replaceSelectionText(" {"); }) << true;
        QTest::newRow("replaceBytes") << true << script << Step([](ScriptEditor& e) { e.replaceBytes(2, 12, "ay  \r\n"); }) << true;
        QTest::newRow("drop from outside") << true << script << Step([](ScriptEditor& e) { Drop(e, "dropped\nlines"); }) << true;
        // The preedit is provisional text that the commit replaces, so the editor has to keep up
        // with text that comes and goes before the final "été" stands.
        QTest::newRow("input method: preedit, then commit") << true << script << Step([](ScriptEditor& e) {
            QInputMethodEvent preedit(QStringLiteral("\u00e9"), {});
            QApplication::sendEvent(&e, &preedit);
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("\u00e9t\u00e9"));
            QApplication::sendEvent(&e, &commit); }) << true;
        QTest::newRow("typing into a rectangular selection") << true << script << Step([](ScriptEditor& e) {
            e.setCaret(2, 1); Key(e, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
            Key(e, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier); Type(e, "r"); }) << true;
        // The second Insert switches overtype off again.
        QTest::newRow("overtype") << true << script << Step([](ScriptEditor& e) {
            Key(e, Qt::Key_Insert); Type(e, "ol"); Key(e, Qt::Key_Insert); }) << true;
        QTest::newRow("line commands") << true << script << Step([](ScriptEditor& e) {
            e.setCaret(2, 0); Key(e, Qt::Key_D, Qt::ControlModifier); Key(e, Qt::Key_T, Qt::ControlModifier);
            Key(e, Qt::Key_L, Qt::ControlModifier); }) << true;
        // Position 3 is right behind the lone CR. The LF typed there joins it to one CR LF, so a
        // byte is added but no line: the count of added lines must be 0, not 1.
        QTest::newRow("a line feed typed after a carriage return") << false << QByteArray("ab\rcd") << Step([](ScriptEditor& e) {
            e.setLineEndStyle(velmo::LineEndStyle::LF); e.SendScintilla(Sci::SCI_GOTOPOS, 3UL); Key(e, Qt::Key_Return); }) << true;
        // The CR LF must go as a pair: two bytes, one line fewer.
        QTest::newRow("Backspace over CR LF") << true << script << Step([](ScriptEditor& e) {
            e.setCaret(1, 0); Key(e, Qt::Key_Backspace); }) << true;
        // A middle click pastes the selection clipboard, which some platforms lack. There the row
        // expects no change, and both lists must stay empty.
        QTest::newRow("middle click") << true << script << Step([](ScriptEditor& e) {
            QApplication::clipboard()->setText("sel", QClipboard::Selection);
            QTest::mouseClick(e.viewport(), Qt::MiddleButton, {}, QPoint(20, 5)); })
            << QApplication::clipboard()->supportsSelection();
        // clang-format on
    }

    void eachChangeAsTheLibraryTellsIt() {
        QFETCH(bool, left);
        QFETCH(QByteArray, start);
        QFETCH(Step, step);
        QFETCH(bool, edits);
        makeEditor(left);
        ScriptEditor& e = *editor_;
        // Loaded before anything listens, so the loading itself is not among the compared changes.
        e.loadFileBytes(std::string_view(start.constData(), std::size_t(start.size())));
        LibraryNotices library(e);
        QStringList reported;
        connect(&e, &ScriptEditor::changeMade, this,
                [&](const ScriptEditor::Change& change) { reported.append(Describe(change)); });
        QSignalSpy changed(&e, &ScriptEditor::changed);

        step(e);
        // Guards against an empty pass: if a step did nothing, two empty lists would agree and
        // prove nothing.
        QCOMPARE(!library.told.isEmpty(), edits);
        // Compared before the event loop runs again, so a report that was merely put off would be
        // missing here.
        QCOMPARE(reported, library.told);
        QCOMPARE(changed.count(), library.told.size());
        // Gives postponed work its chance to run; the second comparison then catches a change
        // reported twice.
        QCoreApplication::processEvents();
        QCOMPARE(reported, library.told);
    }

    // A change made through SendScintilla outside every operation and event
    // of the editor is reported when control returns to the event loop, or
    // at once on asking.
    void directChangesAtTheNextTurnOfTheLoop() {
        makeEditor(true);
        ScriptEditor& e = *editor_;
        // No file is loaded, so the document is empty and the SCI_REPLACESEL below makes one
        // insertion with no deletion before it.
        LibraryNotices library(e);
        QSignalSpy changed(&e, &ScriptEditor::changed);
        e.SendScintilla(Sci::SCI_REPLACESEL, "direct");
        QCOMPARE(changed.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
        // One insertion is one change, however many lines it brings.
        e.SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "x\r\ny\r\n");
        e.settleChanges();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(library.told.size(), 2);
    }

    // While no assistive technology is active the editor has a plain
    // accessible interface and takes no notices after a change; once one is,
    // the library's own interface and notices serve it, and changes are
    // still reported once each.
    void libraryAccessibilityOnceAReaderComes() {
        makeEditor(true);
        ScriptEditor& e = *editor_;
        // The flag belongs to the whole process; were it already on, the plain interface could not
        // be seen.
        QVERIFY(!QAccessible::isActive());
        QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(&e);
        QVERIFY(plain);
        QCOMPARE(plain->role(), QAccessible::EditableText);
        QVERIFY(!plain->textInterface());
        // Neither bit may be set: the editor has to report its changes without asking for these
        // notices.
        QCOMPARE(e.SendScintilla(Sci::SCI_GETMODEVENTMASK) &
                     (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT),
                 0L);

        QAccessible::setActive(true);
        // Asked for again instead of reusing plain, because activation has to bring the text
        // interface that was missing before.
        QAccessibleInterface* full = QAccessible::queryAccessibleInterface(&e);
        QVERIFY(full && full->textInterface());
        QCOMPARE(e.SendScintilla(Sci::SCI_GETMODEVENTMASK) &
                     (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT),
                 long(Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT));
        LibraryNotices library(e);
        QSignalSpy changed(&e, &ScriptEditor::changed);
        Type(e, "ab  ");
        Key(e, Qt::Key_Return);
        e.undo();
        // The editor now receives the notices after a change as well as reporting by itself, so a
        // change counted from both would make this number too high.
        QCOMPARE(changed.count(), library.told.size());
        QCOMPARE(full->textInterface()->text(0, 2), QStringLiteral("ab"));
        // An editor made while a reader is active starts with the library's.
        ScriptEditor later(ScriptEditor::LevelScriptSettings(), window_.get());
        // later has window_ as its parent but lives on the stack. It is destroyed when this
        // function ends, before cleanup() deletes the window, so it is not deleted twice.
        QAccessibleInterface* laterInterface = QAccessible::queryAccessibleInterface(&later);
        QVERIFY(laterInterface && laterInterface->textInterface());
        // Put back because the flag outlives this test's window and would change how later editors
        // start.
        QAccessible::setActive(false);
    }
};

// Widgets, the clipboard and shown windows need a full QApplication, so this test can't use the
// guiless main.
QTEST_MAIN(ChangeNoticesTest)
#include "ChangeNoticesTest.moc"
