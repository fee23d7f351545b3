/*
 * Drives the File > Recent menu through the main window's own handlers and checks both the list
 * that RecentFiles keeps and the entries that RecentMenu shows for it. A test names the file to
 * pick with user_.choose, calls the handler that opens, saves or reads it, then compares. The menu
 * is filled by refresh, so Captions and EntryFor call it before they look. Every test starts from
 * emptied settings and ten small scripts in one temporary folder.
 */
#include "app/Recent.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "editing/ScriptEditor.h"
#include "tests/support/Windows.h"

#include <QLabel>
#include <QSettings>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using velmo::test::WriteAll;

// The menu's entries as the user reads them.
QStringList Captions() {
    Form1->Recent1->refresh();
    QStringList captions;
    for (const QAction* entry : Form1->Recent1->actions())
        captions << entry->text();
    return captions;
}

// The entry of `path` in the menu as it opens now.
QAction* EntryFor(const QString& path, bool refresh = true) {
    // A caller that still holds an entry from an earlier call passes false, so that both entries
    // come from the same filling of the menu.
    if (refresh)
        Form1->Recent1->refresh();
    for (QAction* entry : Form1->Recent1->actions())
        if (entry->data().toString() == path)
            return entry;
    return nullptr;
}

// How the menu draws the entry.
class MenuLook : public velmo::RecentMenu {
public:
    // initStyleOption is protected, so its address is taken through this derived class and then
    // called on the plain menu. The answer is the enabled bit of the style option, which is what
    // the entry is painted with, not the state of the action.
    static bool DrawnEnabled(velmo::RecentMenu* menu, QAction* entry) {
        QStyleOptionMenuItem option;
        (menu->*&MenuLook::initStyleOption)(&option, entry);
        return option.state & QStyle::State_Enabled;
    }
};

} // namespace

// File > Recent: the last pairs and maps, newest first, from run to run.
class RecentTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

    void openPair(const QString& name) {
        user_.choose(path(name));
        Form1->RzButton1Click();
    }

private slots:
    void init() {
        // Cleared before the windows open, because the list outlives a run and would carry entries
        // from one test into the next.
        QSettings(QSettings::IniFormat, QSettings::UserScope, "velmo", "velmo").clear();
        for (int i = 1; i <= 10; ++i)
            QVERIFY(WriteAll(path(QString("p%1.ai").arg(i)), "ai " + QByteArray::number(i)));
        // Only p1 gets a level script, whose text later shows that both halves of the pair were
        // opened.
        QVERIFY(WriteAll(path("p1.script"), "script 1"));
        QVERIFY(QFile::copy(VELMO_FIXTURES "/maps/small.map", path("level.map")));
        QVERIFY(user_.openWindows());
    }
    void cleanup() {
        user_.closeWindows();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    void theMenuHasNoShortcutOfItsOwn() {
        QCOMPARE(Form1->Recent1->title(), QString("&Recent"));
        QVERIFY(Form1->Recent1->menuAction()->shortcut().isEmpty());
        QCOMPARE(Captions(), QStringList{"(none)"});
        // The placeholder is disabled, so it cannot be chosen like a file.
        QVERIFY(!Form1->Recent1->actions()[0]->isEnabled());
    }

    // Pairs opened and saved and maps read, newest first, each once, kept
    // for the next run.
    void pairsAndMapsAreRemembered() {
        openPair("p1.ai");
        user_.choose(path("level.map"));
        Form1->Button1Click();
        Form1->SynEdit1->setFocus();
        QTest::keyClicks(Form1->SynEdit1, "x");
        user_.choose(path("saved"));
        Form1->Saveas1Click();
        Form1->RzButton2Click();
        openPair("p1.script"); // the same pair as p1.ai
        // Before the last open the order was saved.ai, level.map, p1.ai. Opening p1.script moves
        // the pair's entry to the top under its .ai name instead of adding a fourth.
        QCOMPARE(Captions(), (QStringList{"&1 " + path("p1.ai"), "&2 " + path("saved.ai"),
                                          "&3 " + path("level.map")}));
        QVERIFY(user_.errors.isEmpty());

        user_.closeWindows();
        QVERIFY(user_.openWindows());
        QCOMPARE(velmo::RecentFiles::Entries(),
                 (QStringList{path("p1.ai"), path("saved.ai"), path("level.map")}));
    }

    void onlyTheLastEightStay() {
        for (int i = 1; i <= 10; ++i)
            openPair(QString("p%1.ai").arg(i));
        const QStringList entries = velmo::RecentFiles::Entries();
        QCOMPARE(entries.size(), 8);
        QCOMPARE(entries.first(), path("p10.ai"));
        // Ten opens leave p10 down to p3; p1 and p2, the oldest, have dropped off.
        QCOMPARE(entries.last(), path("p3.ai"));
        QCOMPARE(Captions().last(), "&8 " + path("p3.ai"));
    }

    void choosingAnEntryOpensIt() {
        openPair("p1.ai");
        user_.choose(path("level.map"));
        Form1->Button1Click();
        openPair("p2.ai");
        // Emptied so that the names found in it later can only come from reading the map again.
        Form1->ListBox1.clear();

        EntryFor(path("p1.ai"))->trigger();
        QTRY_COMPARE(ScriptFileName, path("p1.ai"));
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray("script 1"));
        EntryFor(path("level.map"))->trigger();
        QTRY_COMPARE(Form1->ListBox1, (std::vector<std::string>{"door_b", "alarm"}));
        // Choosing a map leaves the open pair as it is.
        QCOMPARE(ScriptFileName, path("p1.ai"));
        QCOMPARE(velmo::RecentFiles::Entries().first(), path("level.map"));
        QVERIFY(user_.errors.isEmpty());
    }

    // An entry whose file is gone is shown grey; choosing it takes it off
    // the list and says why.
    void aGoneFileIsGreyAndLeavesWhenChosen() {
        openPair("p1.ai");
        openPair("p2.ai");
        QVERIFY(QFile::remove(path("p1.ai")));
        QAction* gone = EntryFor(path("p1.ai"));
        QAction* there = EntryFor(path("p2.ai"), false);
        QVERIFY(gone && there);
        QVERIFY(Form1->Recent1->shownGrey(gone));
        QVERIFY(!MenuLook::DrawnEnabled(Form1->Recent1, gone));
        // Grey is only the look: the action stays enabled, since triggering a disabled action
        // would do nothing and the entry could never be taken off.
        QVERIFY(gone->isEnabled());
        QVERIFY(!Form1->Recent1->shownGrey(there));
        QVERIFY(MenuLook::DrawnEnabled(Form1->Recent1, there));

        gone->trigger();
        QTRY_COMPARE(user_.errors, QStringList{QString("Cannot open file \"%1\". No such file or "
                                                       "directory.")
                                                   .arg(path("p1.ai"))});
        QCOMPARE(velmo::RecentFiles::Entries(), QStringList{path("p2.ai")});
        QCOMPARE(ScriptFileName, path("p2.ai"));
    }
};

QTEST_MAIN(RecentTest)
#include "RecentTest.moc"
