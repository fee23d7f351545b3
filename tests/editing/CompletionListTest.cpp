/*
 * Drives a CompletionList on one of two script editors with simulated keys and clicks, then checks
 * the text, the caret and the state of the list. The window, editors, key counter and list are
 * built anew for each test and each table row, and the list is destroyed before the window that
 * owns its editor. Lines are written with "|" at the caret: setLine() puts one into the editor and
 * caretLine() reads it back in the same form. Keys go to the popup while the list is open and to
 * the editor otherwise. The last tests cover the pause after a full stop, two lists on one editor,
 * and an editor deleted before its list.
 */
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace velmo;

namespace {

// The order carries meaning: the first match is selected when a list opens, and tests count on
// weapon_mp40 at index 0, weapon_luger at 3 and weapon_flamethrower at the end. Only weapon_knife
// begins with "weapon_k", which many rows use to get a single match.
const std::vector<std::string> kWeapons = {"weapon_mp40",  "weapon_fg42",        "weapon_knife",
                                           "weapon_luger", "weapon_sten",        "weapon_thompson",
                                           "weapon_colt",  "weapon_flamethrower"};

std::vector<std::string> Entries(const QStringList& names) {
    // An empty list of names stands for the weapon names, so that most table rows need not repeat
    // them.
    if (names.isEmpty())
        return kWeapons;
    std::vector<std::string> entries;
    for (const QString& name : names)
        entries.push_back(name.toLatin1().toStdString());
    return entries;
}

// Counts the presses of W that reach the editor past the lists' filters.
class KeySpy : public QObject {
public:
    // Both editors share one counter, so a test compares the count before and after its own key
    // press.
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_W)
            ++presses;
        // Returning false lets the event go on to the editor; the filter only counts.
        return false;
    }
};

} // namespace

class CompletionListTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    // The editors and the spy are children of window_, which deletes them; these pointers own
    // nothing.
    ScriptEditor* left_ = nullptr;
    ScriptEditor* right_ = nullptr;
    KeySpy* spy_ = nullptr;
    std::unique_ptr<CompletionList> list_;

    // The caret's line with "|" at the caret; blanks before a final "|"
    // stand for virtual space (the left editor trims trailing blanks).
    QByteArray caretLine() const {
        const long position = left_->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
        const long line = left_->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION,
                                               static_cast<unsigned long>(position));
        const std::vector<std::string> lines = left_->lineList();
        // A caret line that lineList() does not hold counts as empty text.
        const QByteArray text = std::size_t(line) < lines.size()
                                    ? QByteArray::fromStdString(lines[line])
                                    : QByteArray();
        // The caret's column is its position less the start of its line, plus the virtual blanks.
        // For "selectweapon |" the text is trimmed to 12 bytes and the caret stands one blank
        // beyond, so the offset is 12 + 1 = 13.
        const long offset =
            position -
            left_->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE,
                                 static_cast<unsigned long>(line)) +
            left_->SendScintilla(QsciScintilla::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
        // Pads with blanks up to the offset and leaves a longer line whole, so the bar can be
        // inserted in the middle of a text as well as beyond its end.
        QByteArray shown = text.leftJustified(int(offset), ' ');
        shown.insert(int(offset), '|');
        return shown;
    }

    // Puts `line` (with "|" at the caret) into the left editor.
    void setLine(const QByteArray& line) {
        // The line must contain a bar, whose index becomes the caret's column.
        const int caret = int(line.indexOf('|'));
        QByteArray text = line;
        text.remove(caret, 1);
        left_->clearAll();
        left_->replaceSelectionText(text);
        // The column may lie beyond the stored text, as trailing blanks are trimmed; the caret
        // then stands in virtual space.
        left_->setCaret(0, caret);
        // Checks the setup by reading it back. A failure here returns from this helper only: the
        // test is marked as failed but runs on.
        QCOMPARE(caretLine(), line);
    }

    // The default modifiers, with W, are the shortcut that init() gives to the list. The key goes
    // straight to the given editor, even when a popup is open.
    void pressShortcut(QWidget* editor,
                       Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::ShiftModifier) {
        QTest::keyClick(editor, Qt::Key_W, modifiers);
    }

    // A key by name ("Return", "Ctrl+Up") or a single character, sent to the
    // window that has the keyboard.
    void press(const QString& key) {
        // The target is chosen anew for each key, because the key before may have opened or closed
        // the list.
        QWidget* target = list_->isOpen() ? static_cast<QWidget*>(list_->popup()) : left_;
        // Sent by key code with the Shift modifier set. It stands for a key press that types no
        // character.
        if (key == QLatin1String("Shift")) {
            QTest::keyClick(target, Qt::Key_Shift, Qt::ShiftModifier);
            return;
        }
        // A single character, such as a blank or a brace, is typed as text and not looked up as
        // the name of a key.
        if (key.size() == 1) {
            QTest::keyClick(target, key.at(0).toLatin1());
            return;
        }
        // Only the first combination of the sequence is used, so a name must describe one key
        // press.
        const QKeyCombination combination = QKeySequence::fromString(key)[0];
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
    }

private slots:
    void initTestCase() {
        // The headless platform cannot raise windows and says so each time
        // a tool window is shown.
        static QtMessageHandler previous = nullptr;
        // The handler must be a plain function, so the lambda can capture nothing; it reaches the
        // former handler through the static variable. Messages other than the one filtered out are
        // passed on.
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (message != QLatin1String("This plugin does not support raise()"))
                    previous(type, context, message);
            });
    }

    void init() {
        window_ = std::make_unique<QWidget>();
        left_ = new ScriptEditor(ScriptEditor::AiScriptSettings(), window_.get());
        right_ = new ScriptEditor(ScriptEditor::LevelScriptSettings(), window_.get());
        left_->setGeometry(0, 0, 340, 300);
        right_->setGeometry(346, 0, 300, 300);
        spy_ = new KeySpy;
        spy_->setParent(window_.get());
        // Qt calls the filter installed last first. The spy therefore goes in before the list is
        // made, and a key press that the list's filter consumes does not reach the counter.
        left_->installEventFilter(spy_);
        right_->installEventFilter(spy_);
        // The list is bound to the left editor only. The right one serves as an editor whose keys
        // the list must leave alone.
        list_ = std::make_unique<CompletionList>(left_, QKeySequence("Ctrl+Shift+W"));
        list_->setItems(kWeapons);
        window_->show();
        // The window has to be on screen before focus and activation can be relied on, which the
        // tests use from their first key.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        left_->setFocus();
    }
    void cleanup() {
        // The list works on an editor owned by the window, so it goes first. The opposite order
        // has a test of its own, editorDestroyedFirst().
        list_.reset();
        window_.reset();
    }

    // Every key of an open list, from the line before opening to the line
    // after the keys ("|" marks the caret).
    void keys_data() {
        QTest::addColumn<QStringList>("entries"); // empty: the weapon names
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QByteArray>("after");
        // The columns after this one are checked only while the list is open, so rows that end
        // with a closed list leave them empty or 0.
        QTest::addColumn<bool>("open");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QByteArray>("selected");
        const QStringList weapons;
        QStringList twenty;
        // Makes "e00" to "e19", padded to two digits. Twenty entries are more than a page holds,
        // which the Page Up and Page Down rows need.
        for (int i = 0; i < 20; ++i)
            twenty << QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'));
        // clang-format off
        QTest::newRow("letter narrows the list")       << weapons << QByteArray("weapon_|") << QStringList{"k"} << QByteArray("weapon_k|") << true << QByteArray("weapon_k") << 1 << QByteArray("weapon_knife");
        // A letter that matches nothing leaves the list open but empty, so that Backspace can
        // bring entries back.
        QTest::newRow("letter matching nothing")       << weapons << QByteArray("weapon_|") << QStringList{"z"} << QByteArray("weapon_z|") << true << QByteArray("weapon_z") << 0 << QByteArray();
        // With nothing to complete, Enter closes the list and changes no text; in particular it
        // adds no line break.
        QTest::newRow("Enter with nothing shown")      << weapons << QByteArray("weapon_|") << QStringList{"z", "Return"} << QByteArray("weapon_z|") << false << QByteArray() << 0 << QByteArray();
        QTest::newRow("Enter completes, no line break") << weapons << QByteArray("weapon_k|") << QStringList{"Return"} << QByteArray("weapon_knife|") << false << QByteArray() << 0 << QByteArray();
        QTest::newRow("keypad Enter completes")        << weapons << QByteArray("weapon_k|") << QStringList{"Enter"} << QByteArray("weapon_knife|") << false << QByteArray() << 0 << QByteArray();
        QTest::newRow("Tab completes, types nothing")  << weapons << QByteArray("weapon_k|") << QStringList{"Tab"} << QByteArray("weapon_knife|") << false << QByteArray() << 0 << QByteArray();
        // Matching uses the part before the caret, "weapon_", but the replacement covers the whole
        // word "weapon_xyz". The blank and "foo" stay.
        QTest::newRow("Enter replaces the whole word") << weapons << QByteArray("weapon_|xyz foo") << QStringList{"Return"} << QByteArray("weapon_mp40| foo") << false << QByteArray() << 0 << QByteArray();
        QTest::newRow("Enter on a complete word")      << weapons << QByteArray("weapon_lu|ger") << QStringList{"Return"} << QByteArray("weapon_luger|") << false << QByteArray() << 0 << QByteArray();
        QTest::newRow("upper-case word")               << weapons << QByteArray("WEAPON_K|") << QStringList{"Return"} << QByteArray("weapon_knife|") << false << QByteArray() << 0 << QByteArray();
        // The bytes 0xC9 and 0xE9 are the capital and small form of one accented letter and must
        // match each other. "etage_2" begins with a plain "e" and does not match. The entry's own
        // spelling replaces what was typed.
        QTest::newRow("8-bit letters ignore case")     << QStringList{QString::fromLatin1("\xc9tage_1"), "etage_2"} << QByteArray("\xe9t|") << QStringList{"Return"} << QByteArray("\xc9tage_1|") << false << QByteArray() << 0 << QByteArray();
        // The caret stands in virtual space one blank beyond "selectweapon". Completing there
        // turns that blank into real text.
        QTest::newRow("beyond the line end")           << weapons << QByteArray("selectweapon |") << QStringList{"Return"} << QByteArray("selectweapon weapon_mp40|") << false << QByteArray() << 0 << QByteArray();
        // A parenthesis replaces only the part up to the caret and is typed after it, so "xyz"
        // stays behind it. A blank, two rows below, replaces the whole word instead.
        QTest::newRow("parenthesis: up to the caret")  << weapons << QByteArray("weapon_|xyz") << QStringList{"("} << QByteArray("weapon_mp40(|xyz") << false << QByteArray() << 0 << QByteArray();
        QTest::newRow("comma completes, then types")   << weapons << QByteArray("weapon_k|") << QStringList{","} << QByteArray("weapon_knife,|") << false << QByteArray() << 0 << QByteArray();
        QTest::newRow("blank: the whole word")         << weapons << QByteArray("weapon_|xyz") << QStringList{" "} << QByteArray("weapon_mp40 |") << false << QByteArray() << 0 << QByteArray();
        // The full stop completes the word, is typed, and leaves a list open for the empty word
        // after it, hence all eight entries.
        QTest::newRow("full stop reopens")             << weapons << QByteArray("weapon_k|") << QStringList{"."} << QByteArray("weapon_knife.|") << true << QByteArray() << 8 << QByteArray("weapon_mp40");
        QTest::newRow("brace: no completion")          << weapons << QByteArray("weapon_|") << QStringList{"{"} << QByteArray("weapon_{|") << false << QByteArray() << 0 << QByteArray();
        // Unlike the letter "z", which also matches nothing, a tilde closes the list.
        QTest::newRow("tilde: no completion")          << weapons << QByteArray("weapon_|") << QStringList{"~"} << QByteArray("weapon_~|") << false << QByteArray() << 0 << QByteArray();
        QTest::newRow("Escape")                        << weapons << QByteArray("weapon_k|") << QStringList{"Esc"} << QByteArray("weapon_k|") << false << QByteArray() << 0 << QByteArray();
        // The parenthesis ends a word, so the word at the caret is empty. With nothing to shorten,
        // the key does its usual work in the editor and the list closes.
        QTest::newRow("Backspace, empty word")         << weapons << QByteArray("foo(|") << QStringList{"Backspace"} << QByteArray("foo|") << false << QByteArray() << 0 << QByteArray();
        QTest::newRow("Backspace drops a character")   << weapons << QByteArray("weapon_k|") << QStringList{"Backspace"} << QByteArray("weapon_|") << true << QByteArray("weapon_") << 8 << QByteArray("weapon_mp40");
        QTest::newRow("Left, empty word")              << weapons << QByteArray("foo(|") << QStringList{"Left"} << QByteArray("foo|(") << false << QByteArray() << 0 << QByteArray();
        // The word is what stands before the caret, so moving left shortens it to "weapon_" and
        // brings all eight entries back, though the text is unchanged.
        QTest::newRow("Left drops a character")        << weapons << QByteArray("weapon_k|") << QStringList{"Left"} << QByteArray("weapon_|k") << true << QByteArray("weapon_") << 8 << QByteArray("weapon_mp40");
        QTest::newRow("Right over a word character")   << weapons << QByteArray("weapon_|knife") << QStringList{"Right"} << QByteArray("weapon_k|nife") << true << QByteArray("weapon_k") << 1 << QByteArray("weapon_knife");
        QTest::newRow("Right at an end character")     << weapons << QByteArray("weapon_|(x") << QStringList{"Right"} << QByteArray("weapon_(|x") << false << QByteArray() << 0 << QByteArray();
        QTest::newRow("Right at a blank")              << weapons << QByteArray("weapon_| x") << QStringList{"Right"} << QByteArray("weapon_ |x") << false << QByteArray() << 0 << QByteArray();
        // The caret may move beyond the line end, so Right steps into virtual space, which closes
        // the list as a blank does.
        QTest::newRow("Right at the line end")         << weapons << QByteArray("weapon_|") << QStringList{"Right"} << QByteArray("weapon_ |") << false << QByteArray() << 0 << QByteArray();
        QTest::newRow("Down")                          << weapons << QByteArray("weapon_|") << QStringList{"Down", "Down"} << QByteArray("weapon_|") << true << QByteArray("weapon_") << 8 << QByteArray("weapon_knife");
        // The selection stops at the first entry, and in the next row at the last; it does not
        // wrap round.
        QTest::newRow("Up at the first")               << weapons << QByteArray("weapon_|") << QStringList{"Up"} << QByteArray("weapon_|") << true << QByteArray("weapon_") << 8 << QByteArray("weapon_mp40");
        QTest::newRow("Down at the last")              << weapons << QByteArray("weapon_|") << QStringList{"End", "Down"} << QByteArray("weapon_|") << true << QByteArray("weapon_") << 8 << QByteArray("weapon_flamethrower");
        QTest::newRow("Ctrl+Down")                     << weapons << QByteArray("weapon_|") << QStringList{"Ctrl+Down"} << QByteArray("weapon_|") << true << QByteArray("weapon_") << 8 << QByteArray("weapon_flamethrower");
        QTest::newRow("Ctrl+Up")                       << weapons << QByteArray("weapon_|") << QStringList{"End", "Ctrl+Up"} << QByteArray("weapon_|") << true << QByteArray("weapon_") << 8 << QByteArray("weapon_mp40");
        QTest::newRow("Home")                          << weapons << QByteArray("weapon_|") << QStringList{"Down", "Home"} << QByteArray("weapon_|") << true << QByteArray("weapon_") << 8 << QByteArray("weapon_mp40");
        QTest::newRow("Down then Enter")               << weapons << QByteArray("weapon_|") << QStringList{"Down", "Return"} << QByteArray("weapon_fg42|") << false << QByteArray() << 0 << QByteArray();
        // A page is eight entries: from e00 the selection moves to e08. Three pages reach e08, e16
        // and then the last entry, e19, and one page up from e19 gives e11.
        QTest::newRow("Page Down")                     << twenty  << QByteArray("e|") << QStringList{"PgDown"} << QByteArray("e|") << true << QByteArray("e") << 20 << QByteArray("e08");
        QTest::newRow("Page Down at the end")          << twenty  << QByteArray("e|") << QStringList{"PgDown", "PgDown", "PgDown"} << QByteArray("e|") << true << QByteArray("e") << 20 << QByteArray("e19");
        QTest::newRow("Page Up")                       << twenty  << QByteArray("e|") << QStringList{"End", "PgUp"} << QByteArray("e|") << true << QByteArray("e") << 20 << QByteArray("e11");
        // Removes the "k" after the caret. The word before the caret is unchanged, so the list
        // still shows all eight.
        QTest::newRow("Delete")                        << weapons << QByteArray("weapon_|kx") << QStringList{"Del"} << QByteArray("weapon_|x") << true << QByteArray("weapon_") << 8 << QByteArray("weapon_mp40");
        // clang-format on
    }
    void keys() {
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, before);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, after);
        QFETCH(bool, open);
        QFETCH(QByteArray, word);
        QFETCH(int, shown);
        QFETCH(QByteArray, selected);
        list_->setItems(Entries(entries));
        setLine(before);
        pressShortcut(left_);
        QVERIFY(list_->isOpen());
        // Activation comes with later events, so the test waits for it before it sends keys to the
        // popup.
        QTRY_VERIFY(list_->popup()->isActiveWindow());
        for (const QString& key : keys)
            press(key);
        QCOMPARE(caretLine(), after);
        // Shows that Enter was used up by the list and did not also break the line in the editor.
        QCOMPARE(left_->lineList().size(), std::size_t(1));
        QCOMPARE(list_->isOpen(), open);
        QCOMPARE(list_->popup()->isVisible(), open);
        if (open) {
            QCOMPARE(QByteArray::fromStdString(list_->currentWord()), word);
            QCOMPARE(int(list_->shownItems().size()), shown);
            // The index is negative when nothing is selected, as in the row where no entry
            // matches; the empty text stands for that.
            QCOMPARE(list_->selectedIndex() < 0
                         ? QByteArray()
                         : QByteArray::fromStdString(list_->shownItems()[list_->selectedIndex()]),
                     selected);
        } else {
            // After closing, the completed word must not stay selected, or the next typed
            // character would replace it. Focus returns with later events, so it is waited for.
            QVERIFY(!left_->hasSelectedText());
            QTRY_VERIFY(left_->hasFocus());
        }
    }

    // When the shortcut opens a list and when it opens nothing; the key
    // press never reaches a bound editor.
    void opening_data() {
        QTest::addColumn<bool>("withEntries");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("shown"); // -1: nothing opens
        // True when the editor must not see the key press. The exact shortcut is used up even if
        // nothing opens, as with no match, no entries or a read-only editor; with other modifiers
        // the press passes through.
        QTest::addColumn<bool>("consumed");
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        const int withAlt = ctrlShift | int(Qt::AltModifier);
        const int withMeta = ctrlShift | int(Qt::MetaModifier);
        // clang-format off
        QTest::newRow("matching word")       << true  << QByteArray("weapon_k|") << false << true  << ctrlShift << 1  << true;
        // After a blank the word is empty, and an empty word matches each of the eight entries.
        QTest::newRow("after a blank: all")  << true  << QByteArray("selectweapon |") << false << true << ctrlShift << 8 << true;
        QTest::newRow("empty line: all")     << true  << QByteArray("|") << false << true << ctrlShift << 8 << true;
        QTest::newRow("no match")            << true  << QByteArray("x|") << false << true  << ctrlShift << -1 << true;
        QTest::newRow("no entries")          << false << QByteArray("|") << false << true  << ctrlShift << -1 << true;
        QTest::newRow("read-only editor")    << true  << QByteArray("weapon_k|") << true  << true  << ctrlShift << -1 << true;
        QTest::newRow("Alt held too")        << true  << QByteArray("weapon_k|") << false << true  << withAlt   << -1 << false;
        QTest::newRow("Meta held too")       << true  << QByteArray("weapon_k|") << false << true  << withMeta  << -1 << false;
        QTest::newRow("Ctrl alone")          << true  << QByteArray("weapon_k|") << false << true  << int(Qt::ControlModifier) << -1 << false;
        QTest::newRow("other editor")        << true  << QByteArray("weapon_k|") << false << false << ctrlShift << -1 << false;
        // clang-format on
    }
    void opening() {
        QFETCH(bool, withEntries);
        QFETCH(QByteArray, before);
        QFETCH(bool, readOnly);
        QFETCH(bool, bound);
        QFETCH(int, modifiers);
        QFETCH(int, shown);
        QFETCH(bool, consumed);
        if (!withEntries)
            list_->clearItems();
        // The two values must differ: the list is empty exactly when the row asks for no entries.
        QVERIFY(list_->items().empty() != withEntries);
        setLine(before);
        // Set after the line is in place, since setLine() has to edit the text.
        left_->setReadOnly(readOnly);
        ScriptEditor* editor = bound ? left_ : right_;
        editor->setFocus();
        const int pressesBefore = spy_->presses;
        pressShortcut(editor, Qt::KeyboardModifiers(modifiers));
        // A count of 0 or more means that the list opens, and -1 that it stays closed.
        QCOMPARE(list_->isOpen(), shown >= 0);
        QCOMPARE(list_->popup()->isVisible(), shown >= 0);
        if (shown >= 0)
            QCOMPARE(int(list_->shownItems().size()), shown);
        // An unchanged count means that the press was stopped before it reached the spy.
        QCOMPARE(spy_->presses == pressesBefore, consumed);
    }

    void shortcutWinsOverWindowShortcuts() {
        // Qt normally lets a matching window shortcut take a key before the focused widget gets it
        // as a key press. Here the list must open and the window's shortcut must not fire.
        QShortcut windowShortcut(QKeySequence("Ctrl+Shift+W"), window_.get());
        QSignalSpy fired(&windowShortcut, &QShortcut::activated);
        setLine("weapon_|");
        pressShortcut(left_);
        QVERIFY(list_->isOpen());
        QCOMPARE(fired.count(), 0);
    }

    void popupLook() {
        setLine("weapon_|");
        pressShortcut(left_);
        QListView* view = list_->popup();
        // The row height is measured in the view, so the expected height does not depend on the
        // font or the style.
        const int row = view->visualRect(view->model()->index(0, 0)).height();
        QVERIFY(row > 0);
        QCOMPARE(view->width(), 260);
        // The eight matching entries fit exactly, without a partly shown row.
        QCOMPARE(view->viewport()->height(), 8 * row);
        QVERIFY(view->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(view->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // At the caret's left edge, directly below its line.
        const long caret = left_->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
        // Scintilla gives the caret's point relative to the viewport, while a top-level window's
        // position is on the screen, so the point is mapped before the two are compared.
        const QPoint lineTop = left_->viewport()->mapToGlobal(
            QPoint(int(left_->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, caret)),
                   int(left_->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, caret))));
        const int lineHeight = int(left_->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0UL));
        QCOMPARE(view->pos(), lineTop + QPoint(0, lineHeight));
        QCOMPARE(list_->leftMargin(), 1);
    }

    void completionIsOneUndoStep() {
        QTest::keyClicks(left_, "give weapon_k");
        // Created after the typing, so that it counts only the changes made by the completion.
        QSignalSpy changed(left_, &ScriptEditor::changed);
        pressShortcut(left_);
        press("Return");
        QCOMPARE(left_->bytes(), QByteArray("give weapon_knife"));
        QVERIFY(changed.count() > 0);
        // A single undo must bring back the typed text, so removing the word and inserting the
        // entry have to be recorded as one step.
        left_->undo();
        QCOMPARE(left_->bytes(), QByteArray("give weapon_k"));
        left_->redo();
        QCOMPARE(left_->bytes(), QByteArray("give weapon_knife"));
    }

    void unchangedTextRecordsNoStep() {
        setLine("weapon_lu|ger");
        QSignalSpy changed(left_, &ScriptEditor::changed);
        pressShortcut(left_);
        press("Return");
        // The chosen entry equals the word already there, so the text is not touched and no change
        // is signalled; the caret still moves to the end of the word.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(caretLine(), QByteArray("weapon_luger|"));
    }

    void clickSelectsAndDoubleClickCompletes() {
        setLine("weapon_|");
        pressShortcut(left_);
        QListView* view = list_->popup();
        // visualRect() gives viewport coordinates, so the clicks are sent to the viewport and not
        // to the view. Row 2 is the third entry, and the row 3 used below is weapon_luger.
        const QPoint third = view->visualRect(view->model()->index(2, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third);
        QCOMPARE(list_->selectedIndex(), 2);
        QVERIFY(list_->isOpen());
        const QPoint fourth = view->visualRect(view->model()->index(3, 0)).center();
        // A double click: press and release, then the second press.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, fourth);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, fourth);
        QVERIFY(!list_->isOpen());
        QCOMPARE(caretLine(), QByteArray("weapon_luger|"));
    }

    void newEntriesAreMatchedAgain() {
        setLine("weapon_k|");
        pressShortcut(left_);
        QCOMPARE(list_->shownItems(), std::vector<std::string>{"weapon_knife"});
        // New entries for an open list are matched at once against the current word, "weapon_k".
        // "x" drops out, the upper-case entry stays because case is ignored, and the given order
        // is kept.
        list_->setItems({"weapon_kar98", "x", "WEAPON_KNIFE"});
        QVERIFY(list_->isOpen());
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(list_->shownItems(), (std::vector<std::string>{"weapon_kar98", "WEAPON_KNIFE"}));
        QCOMPARE(list_->selectedIndex(), 0);
        press("Return");
        QCOMPARE(caretLine(), QByteArray("weapon_kar98|"));
    }

    void closesWhenAnotherWindowIsActive() {
        setLine("weapon_k|");
        pressShortcut(left_);
        QTRY_VERIFY(list_->popup()->isActiveWindow());
        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        // Closing follows from the change of the active window, which arrives with later events.
        // The text checked below shows that the word is left as it was and not completed.
        QTRY_VERIFY(!list_->isOpen());
        QVERIFY(!list_->popup()->isVisible());
        QVERIFY(other.isActiveWindow());
        QCOMPARE(caretLine(), QByteArray("weapon_k|"));
    }

    // The pause after a typed full stop.
    void timer_data() {
        QTest::addColumn<QStringList>("keys"); // typed into the editor
        // The answer that the application-active check will give, so a row does not depend on
        // which program really is in front.
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("opens");
        // clang-format off
        QTest::newRow("full stop, then a pause")       << QStringList{"a", "."} << true  << true;
        QTest::newRow("another character after it")    << QStringList{"a", ".", "b"} << true << false;
        // A caret movement ends the pause just as typing does, whereas Shift alone, in the next
        // row, does not.
        QTest::newRow("another command after it")      << QStringList{"a", ".", "Left"} << true << false;
        QTest::newRow("a modifier alone after it")     << QStringList{"a", ".", "Shift"} << true << true;
        QTest::newRow("program not active")            << QStringList{"a", "."} << false << false;
        QTest::newRow("no full stop")                  << QStringList{"a"} << true << false;
        // clang-format on
    }
    void timer() {
        QFETCH(QStringList, keys);
        QFETCH(bool, active);
        QFETCH(bool, opens);
        // The short pause keeps the test quick, and the wait of 200 ms below is four times as
        // long, so a list that is going to open has done so by then.
        list_->setTimerInterval(50);
        list_->setApplicationActiveCheck([active] { return active; });
        for (const QString& key : keys)
            press(key);
        QTest::qWait(200);
        QCOMPARE(list_->isOpen(), opens);
        if (opens) {
            // The full stop ends the word before it, so the list opens for an empty word and shows
            // the full set of entries.
            QCOMPARE(list_->currentWord(), std::string());
            QCOMPARE(list_->shownItems(), kWeapons);
        }
    }

    // A dialog that comes up during the pause (the save dialog after
    // Ctrl+S) keeps the keyboard: the list does not open over it.
    void timerOpensNothingOverADialog() {
        list_->setTimerInterval(50);
        list_->setApplicationActiveCheck([] { return true; });
        press(".");
        QVERIFY(list_->isTimerActive());
        QDialog dialog(window_.get());
        auto* field = new QLineEdit(&dialog);
        bool fieldHadFocus = false;
        // Both flags start with the value that fails the test, so it cannot pass if the timer's
        // function never runs.
        bool openedMeanwhile = true;
        // Looks at the state after 300 ms, well past the 50 ms pause, from within the dialog's own
        // event loop. The captured variables outlive the call because exec() returns only after
        // reject().
        QTimer::singleShot(300, &dialog, [&] {
            fieldHadFocus = field->hasFocus();
            openedMeanwhile = list_->isOpen() || list_->popup()->isVisible();
            dialog.reject();
        });
        dialog.exec();
        QVERIFY(!openedMeanwhile);
        QVERIFY(fieldHadFocus);
        QVERIFY(!list_->isOpen());
        // The pause is over and not merely put off: nothing is left that could open the list once
        // the dialog has gone.
        QVERIFY(!list_->isTimerActive());
    }

    void timerStopsWhenTheShortcutOpens() {
        list_->setTimerInterval(50);
        list_->setApplicationActiveCheck([] { return true; });
        press(".");
        QVERIFY(list_->isTimerActive());
        pressShortcut(left_);
        QVERIFY(list_->isOpen());
        // Once the shortcut has opened the list, the pause has nothing left to do and must not
        // fire into it.
        QVERIFY(!list_->isTimerActive());
    }

    void anotherListsShortcutStopsTheTimer() {
        // A second list on the same editor with its own shortcut. Being local, it is destroyed
        // before cleanup() deletes the editor.
        CompletionList triggers(left_, QKeySequence("Ctrl+Shift+T"));
        triggers.setItems({"alarm1", "gate_2"});
        list_->setTimerInterval(50);
        list_->setApplicationActiveCheck([] { return true; });
        press(".");
        QVERIFY(list_->isTimerActive());
        QTest::keyClick(left_, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(triggers.isOpen());
        QVERIFY(!list_->isTimerActive());
        // Waits past the stopped pause to show that the first list does not open later and close
        // the second.
        QTest::qWait(200);
        QVERIFY(triggers.isOpen());
        QVERIFY(!list_->isOpen());
    }

    // The other lists on the same editor see typing in an open list as
    // typing: a full stop starts their pause.
    void typingInAnOpenListReachesTheOtherLists() {
        CompletionList triggers(left_, QKeySequence("Ctrl+Shift+T"));
        triggers.setItems({"alarm1", "gate_2"});
        // Only the second list gets the short pause, so it is the one expected to open by timer
        // here.
        triggers.setTimerInterval(50);
        triggers.setApplicationActiveCheck([] { return true; });
        setLine("weapon_k|");
        pressShortcut(left_);
        // Typed into the open popup, the full stop completes "weapon_knife" and opens the first
        // list again for the empty word. The other list must also see it and start its pause.
        press(".");
        QVERIFY(list_->isOpen());
        QVERIFY(triggers.isTimerActive());
        QTRY_VERIFY(triggers.isOpen());
        // The second list opens in a window of its own, and the first closes as it does for any
        // other window that becomes active.
        QTRY_VERIFY(!list_->isOpen());
        QCOMPARE(caretLine(), QByteArray("weapon_knife.|"));
    }

    // The editor may go before its list: the list sees the editor's last
    // events as those of a plain widget, then stops watching and closes.
    void editorDestroyedFirst() {
        setLine("weapon_k|");
        pressShortcut(left_);
        QVERIFY(list_->isOpen());
        delete left_;
        // Deleting a child takes it out of its parent, so the window will not delete it again in
        // cleanup(). The pointer is cleared because it no longer refers to an editor.
        left_ = nullptr;
        // The list must drop its reference to the editor, since cleanup() still destroys the list
        // afterwards.
        QVERIFY(!list_->editor());
        QVERIFY(!list_->isOpen());
        QVERIFY(!list_->popup()->isVisible());
    }
};

// Starts a full QApplication, which the widgets need. The .moc file is included below because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CompletionListTest)
#include "CompletionListTest.moc"
