// The language's help in the main window, offscreen, driven through the
// keys and events a user gives: the hover tip over an action, a name and an
// event; signature help as an action's arguments are typed, following the
// caret and closing on Escape and off the line; argument completion opening
// by itself after a blank, with each entry's detail, and on Ctrl+Space; the
// fixed lists' keys still theirs. On the shipped-style extended pair with
// its map.

#include "app/Globals.h"
#include "app/HoverTips.h"
#include "app/Navigation.h"
#include "app/SignatureHelp.h"
#include "app/Unit1.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "editing/SignatureTip.h"
#include "language/Vocabulary.h"
#include "scan/EntityIndex.h"
#include "tests/support/Keyboard.h"
#include "tests/support/Windows.h"

#include <QHelpEvent>
#include <QListView>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

namespace {

using velmo::ScriptKind;
using velmo::test::Press;
using Names = std::vector<std::string>;
using Sci = QsciScintillaBase;

velmo::CompletionList* Context(ScriptKind file = ScriptKind::Ai) {
    return Form1->navigation().contextCompletion(file);
}

velmo::SignatureTip* Tip(ScriptKind file = ScriptKind::Ai) {
    return Form1->signatureHelp().tip(file);
}

// Types as a user does: each key once the program has taken the one
// before.
void Type(const QString& text) {
    for (const QChar c : text) {
        velmo::test::Type(QString(c));
        QCoreApplication::processEvents();
    }
}

// A new line after the first line that holds `text`, indented as it.
void NewLineAfter(ScriptEditor* editor, const QByteArray& text) {
    const qsizetype at = editor->bytes().indexOf(text);
    QVERIFY(at >= 0);
    editor->setFocus();
    const long line =
        editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
    editor->SendScintilla(Sci::SCI_GOTOPOS,
                          static_cast<unsigned long>(editor->SendScintilla(
                              Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line))));
    Press(Qt::Key_Return);
}

QByteArray CaretLine(ScriptEditor* editor) {
    return QByteArray::fromStdString(editor->lineList().at(std::size_t(editor->caretLine())))
        .trimmed();
}

// The keys of a row: names separated by blanks ("Left Left Escape").
void PressKeys(const QString& keys) {
    static const QHash<QString, Qt::Key> kKeys{
        {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},
        {"Home", Qt::Key_Home},     {"End", Qt::Key_End},     {"Escape", Qt::Key_Escape},
        {"Return", Qt::Key_Return}, {"Space", Qt::Key_Space}};
    for (const QString& key : keys.split(' ', Qt::SkipEmptyParts)) {
        QVERIFY2(kKeys.contains(key), qPrintable(key));
        Press(kKeys[key]);
        QCoreApplication::processEvents();
    }
}

QString Summary(std::string_view action) {
    const velmo::ActionInfo* info = velmo::FindActionInAnyDialect(ScriptKind::Ai, action);
    return info ? QString::fromLatin1(info->summary.data(), qsizetype(info->summary.size()))
                : QString();
}

} // namespace

class LanguageHelpTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;

    // The extended pair opened with its map beside it.
    void openPair() {
        for (const char* extension : {".ai", ".script", ".map"})
            QVERIFY(
                QFile::copy(QStringLiteral(VELMO_FIXTURES "/scripts/extended_dialect") + extension,
                            folder_.filePath(QStringLiteral("harbour") + extension)));
        user_.choose(folder_.filePath("harbour.ai"));
        Form1->RzButton1Click();
        QCOMPARE(ScriptFileName, folder_.filePath("harbour.ai"));
        QTRY_VERIFY(Form1->mapEntities());
    }

private slots:
    void init() {
        QVERIFY(user_.openWindows());
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        openPair();
    }
    void cleanup() {
        QToolTip::hideText();
        user_.closeWindows();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    // The tip over a word: what the hover sources say, shown where the
    // mouse rests.
    void hover_data() {
        QTest::addColumn<QByteArray>(
            "word"); // its first place in the AI script, the mouse on its second byte
        QTest::addColumn<QString>("first"); // the tip's first line
        QTest::addColumn<QString>("holds"); // and one of its lines
        // clang-format off
        QTest::newRow("an action") << QByteArray("walktomarker pier_1")
            << "walktomarker <markername> [firetarget [noattack]] [nostop]"
            << "  markername: an ai_marker's targetname; a trailing * takes every name it begins";
        QTest::newRow("a marker of the map") << QByteArray("pier_1")
            << "markername: an ai_marker's targetname; a trailing * takes every name it begins"
            << "In the map: ai_marker, line 28 of the map";
        QTest::newRow("an event") << QByteArray("enemysight player")
            << "enemysight [ainame]"
            << "The first time this character sees an enemy, with the enemy's ainame.";
        // clang-format on
    }
    void hover() {
        QFETCH(QByteArray, word);
        QFETCH(QString, first);
        QFETCH(QString, holds);
        ScriptEditor* editor = Form1->SynEdit1;
        const long at = editor->bytes().indexOf(word) + 1;
        QVERIFY(at > 0);
        editor->SendScintilla(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(at), at);
        const QPoint point(int(editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, at)) + 2,
                           int(editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, at)) + 4);
        QHelpEvent help(QEvent::ToolTip, point, editor->viewport()->mapToGlobal(point));
        QApplication::sendEvent(editor->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        const QStringList lines = QToolTip::text().split('\n');
        QCOMPARE(lines.front(), first);
        QVERIFY2(lines.contains(holds), qPrintable(QToolTip::text()));
    }

    // Typing an action's arguments: the tip shows after the blank and
    // follows the caret; keys then move it on or close it.
    void signatureHelp_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("bold");
        // clang-format off
        QTest::newRow("the next argument")      << "" << true << "firetarget";
        QTest::newRow("back into the first")    << "Left Left Left" << true << "<markername>";
        QTest::newRow("on the action's word")   << "Home Right" << true << "";
        QTest::newRow("Escape closes it")       << "Escape" << false << "";
        QTest::newRow("a blank opens it again") << "Escape Space" << true << "firetarget";
        QTest::newRow("a line end closes it")   << "Return" << false << "";
        QTest::newRow("so does leaving the line") << "Up" << false << "";
        QTest::newRow("and a place before the action") << "Home Left" << false << "";
        // clang-format on
    }
    void signatureHelp() {
        QFETCH(QString, keys);
        QFETCH(bool, shown);
        QFETCH(QString, bold);
        ScriptEditor* editor = Form1->SynEdit1;
        NewLineAfter(editor, "wait 1500 pier_2_look");
        Type("gotomarker ");
        QTRY_VERIFY(Tip()->isShown());
        QCOMPARE(Tip()->syntax(),
                 QString("gotomarker <markername> [firetarget [noattack]] [nostop]"));
        QCOMPARE(Tip()->boldPart(), QString("<markername>"));
        QTRY_VERIFY(Context()->isOpen());
        // The completion popup takes the keys; the tip stays over it.
        Type("pier_2");
        QCOMPARE(Context()->shownItems(), (Names{"pier_2"}));
        Type(" ");
        QCOMPARE(CaretLine(editor), QByteArray("gotomarker pier_2"));
        QTRY_COMPARE(Tip()->boldPart(), QString("firetarget"));
        QTRY_VERIFY(Context()->isOpen());
        Press(Qt::Key_Escape);
        QVERIFY(!Context()->isOpen());
        QVERIFY(Tip()->isShown());
        QTRY_VERIFY(editor->hasFocus());
        PressKeys(keys);
        QTRY_COMPARE(Tip()->isShown(), shown);
        if (shown)
            QTRY_COMPARE(Tip()->boldPart(), bold);
    }

    // Both editors: the level script's tip, its line under it.
    void signatureHelpOfTheLevelScript() {
        ScriptEditor* editor = Form1->SynEdit2;
        NewLineAfter(editor, "wait 3000");
        Type("gotomarker crane_top ");
        QTRY_VERIFY(Tip(ScriptKind::Level)->isShown());
        QCOMPARE(Tip(ScriptKind::Level)->syntax(),
                 QString("gotomarker <targetname> <speed> [accel|deccel] [turntotarget] [wait]"));
        QCOMPARE(Tip(ScriptKind::Level)->boldPart(), QString("<speed>"));
        QCOMPARE(Tip(ScriptKind::Level)->note(), QString("speed: a number"));
        QVERIFY(!Tip(ScriptKind::Ai)->isShown());
    }

    // After a blank where an argument takes names, the list opens with the
    // names of that kind and what each is; where nothing fits, nothing opens.
    void completionByItself_data() {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<Names>("first"); // the first entries shown
        QTest::addColumn<Names>("details");
        QTest::addColumn<QByteArray>("line"); // after Enter
        // clang-format off
        QTest::newRow("markers") << QByteArray("gotomarker ") << true
            << Names{"pier_1", "pier_2", "pier_3"} << Names{"ai_marker", "ai_marker", "ai_marker"}
            << QByteArray("gotomarker pier_1");
        QTest::newRow("AI names, blocks first") << QByteArray("gotocast ") << true
            << Names{"player", "officer_k"}
            << Names{"block of the AI script", "block of the AI script"}
            << QByteArray("gotocast player");
        QTest::newRow("targetnames, as typed on") << QByteArray("alertentity dock") << true
            << Names{"dock_siren"} << Names{"target_alarm"} << QByteArray("alertentity dock_siren");
        QTest::newRow("weapons") << QByteArray("giveweapon weapon_lu") << true
            << Names{"weapon_luger"} << Names{"weapon"} << QByteArray("giveweapon weapon_luger");
        QTest::newRow("a block's trigger events") << QByteArray("trigger officer_k ") << true
            << Names{"alarm"} << Names{"event of officer_k"} << QByteArray("trigger officer_k alarm");
        QTest::newRow("keywords") << QByteArray("godmode ") << true
            << Names{"on", "off"} << Names{"keyword", "keyword"} << QByteArray("godmode on");
        QTest::newRow("a number") << QByteArray("wait ") << false << Names{} << Names{} << QByteArray("wait");
        QTest::newRow("a comment") << QByteArray("// gotomarker ") << false << Names{} << Names{}
            << QByteArray("// gotomarker");
        QTest::newRow("an unknown action") << QByteArray("gotomark ") << false << Names{} << Names{}
            << QByteArray("gotomark");
        // clang-format on
    }
    void completionByItself() {
        QFETCH(QByteArray, typed);
        QFETCH(bool, opens);
        QFETCH(Names, first);
        QFETCH(Names, details);
        QFETCH(QByteArray, line);
        ScriptEditor* editor = Form1->SynEdit1;
        NewLineAfter(editor, "wait 1500 pier_2_look");
        Type(QString::fromLatin1(typed));
        if (!opens) {
            QTest::qWait(50);
            QVERIFY(!Context()->isOpen());
            QCOMPARE(CaretLine(editor), line);
            return;
        }
        QTRY_VERIFY(Context()->isOpen());
        const Names shown = Context()->shownItems();
        QVERIFY(shown.size() >= first.size());
        QCOMPARE(Names(shown.begin(), shown.begin() + qsizetype(first.size())), first);
        const Names shownDetails = Context()->shownDetails();
        QCOMPARE(Names(shownDetails.begin(), shownDetails.begin() + qsizetype(details.size())),
                 details);
        // Enter takes the selected entry.
        Press(Qt::Key_Return);
        QVERIFY(!Context()->isOpen());
        QCOMPARE(CaretLine(editor), line);
    }

    // Typing on past the list leaves the text as typed: a name of its own,
    // a blank, a trailing * for a prefix.
    void typingPastTheList_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("line");
        // clang-format off
        QTest::newRow("a name the map lacks") << "gotomarker dock_9 " << QByteArray("gotomarker dock_9");
        QTest::newRow("a begun name and a blank") << "gotomarker pie " << QByteArray("gotomarker pie");
        QTest::newRow("a prefix") << "gotomarker pier*" << QByteArray("gotomarker pier*");
        QTest::newRow("a whole name and Enter")
            << "gotomarker pier_2\n" << QByteArray("gotomarker pier_2");
        // clang-format on
    }
    void typingPastTheList() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, line);
        ScriptEditor* editor = Form1->SynEdit1;
        NewLineAfter(editor, "wait 1500 pier_2_look");
        for (const QChar c : typed) {
            if (c == '\n')
                Press(Qt::Key_Return);
            else
                Type(QString(c));
            QCoreApplication::processEvents();
        }
        QCOMPARE(CaretLine(editor), line);
    }

    // Another map for the pair: the list offers its names.
    void namesOfAnotherMap() {
        ScriptEditor* editor = Form1->SynEdit1;
        NewLineAfter(editor, "wait 1500 pier_2_look");
        Type("alertentity ");
        QTRY_VERIFY(Context()->isOpen());
        QCOMPARE(Context()->shownItems().front(), std::string("pier_1"));
        Press(Qt::Key_Escape);
        user_.choose(QStringLiteral(VELMO_FIXTURES "/scripts/village.map"));
        Form1->Button1Click();
        QTRY_VERIFY(Form1->mapEntities() &&
                    Form1->mapEntities()->Has(velmo::EntityIndex::Key::Targetname, "church_bell"));
        QTRY_VERIFY(editor->hasFocus());
        Press(Qt::Key_Backspace);
        Type(" ");
        QTRY_VERIFY(Context()->isOpen());
        QCOMPARE(Context()->shownItems().front(), std::string("village_relay"));
        Press(Qt::Key_Escape);
    }

    // Ctrl+Space where an action goes: the dialect's actions, each with its
    // one line on what it does.
    void actionNamesWithTheirDoc() {
        ScriptEditor* editor = Form1->SynEdit1;
        NewLineAfter(editor, "wait 1500 pier_2_look");
        Type("gotoma");
        Press(Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(Context()->isOpen());
        QCOMPARE(Context()->shownItems(), (Names{"gotomarker"}));
        QCOMPARE(QString::fromStdString(Context()->shownDetails().front()), Summary("gotomarker"));
        Press(Qt::Key_Escape);
    }

    // The fixed lists keep their keys while the context list is open.
    void fixedListsOverTheContextList() {
        ScriptEditor* editor = Form1->SynEdit1;
        NewLineAfter(editor, "wait 1500 pier_2_look");
        Type("selectweapon ");
        QTRY_VERIFY(Context()->isOpen());
        Press(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!Context()->isOpen());
        QVERIFY(Form1->weapons->isOpen());
        QTRY_COMPARE(QApplication::focusWidget(), Form1->weapons->popup());
        QCOMPARE(Form1->weapons->shownItems(), TForm1::WeaponEntries());
        Press(Qt::Key_Return);
        QCOMPARE(CaretLine(editor), QByteArray("selectweapon weapon_mp40"));
    }
};

QTEST_MAIN(LanguageHelpTest)
#include "LanguageHelpTest.moc"
