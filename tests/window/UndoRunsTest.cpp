// Keys typed through the X server under a window manager, then one Ctrl+Z:
// a run of Backspaces, a run of Deletes and typing over a selection each
// undo as one step, as typing does, in both editors.

#include "app/Globals.h"
#include "app/Unit1.h"
#include "editing/ScriptEditor.h"
#include "tests/support/Windows.h"
#include "tests/window/Display.h"

#include <QtTest>

namespace {

using velmo::test::RunTool;

bool Keys(const QStringList& keys) {
    return RunTool("xdotool", QStringList{"key", "--delay", "40"} + keys);
}

} // namespace

class UndoRunsTest : public QObject {
    Q_OBJECT

    velmo::test::User user_;

private slots:
    void init() {
        QVERIFY(user_.openWindows());
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }
    void cleanup() { user_.closeWindows(); }

    void oneUndoAfterARun_data() {
        QTest::addColumn<bool>("left");
        QTest::addColumn<QStringList>("keys"); // after "abcd" is loaded, the caret at its end
        QTest::addColumn<QByteArray>("after");
        for (const bool left : {true, false}) {
            const QByteArray side = left ? ", left" : ", right";
            QTest::newRow("Backspaces" + side)
                << left << QStringList{"BackSpace", "BackSpace"} << QByteArray("ab");
            QTest::newRow("Deletes" + side)
                << left << QStringList{"Home", "Delete", "Delete", "Delete"} << QByteArray("d");
            QTest::newRow("typing over a selection" + side)
                << left << QStringList{"shift+Home", "x", "y", "z"} << QByteArray("xyz");
        }
    }
    void oneUndoAfterARun() {
        QFETCH(bool, left);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, after);
        ScriptEditor* editor = left ? Form1->SynEdit1 : Form1->SynEdit2;
        editor->loadFileBytes("abcd");
        editor->setFocus();
        QVERIFY(Keys({"End"}));
        QVERIFY(Keys(keys));
        QTRY_COMPARE(editor->bytes(), after);
        QVERIFY(Keys({"ctrl+z"}));
        QTRY_COMPARE(editor->bytes(), QByteArray("abcd"));
        // And the next Ctrl+Z has nothing left to undo of the run.
        QVERIFY(Keys({"ctrl+z"}));
        QTest::qWait(100);
        QCOMPARE(editor->bytes(), QByteArray("abcd"));
    }
};

QTEST_MAIN(UndoRunsTest)
#include "UndoRunsTest.moc"
