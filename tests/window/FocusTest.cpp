// Where the keys go, under a window manager as on a desktop: after every
// road into a pair, and at a plain start-up, the keyboard is in the left
// editor. Typed text lands there, and a Space never presses a button (on
// New Script it would open the wizard).

#include "app/Globals.h"
#include "app/OpenPair.h"
#include "app/Recent.h"
#include "app/Unit1.h"
#include "core/RecoveryFile.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit3.h"
#include "tests/support/Files.h"
#include "tests/support/Windows.h"
#include "tests/window/Display.h"

#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <functional>

namespace {

using velmo::test::ReadAll;
using velmo::test::RunTool;
using velmo::test::WriteAll;

const QByteArray kTyped("zq w");

// Types through the X server into whatever window has the keyboard.
bool TypeKeys(const QByteArray& text) {
    return RunTool("xdotool", {"type", "--delay", "30", QString::fromLatin1(text)});
}

bool PressKeys(const QStringList& keys) {
    return RunTool("xdotool", QStringList{"key", "--delay", "80"} + keys);
}

// A drop of `file` onto the main window, as the window system delivers it.
void DropOnWindow(const QString& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at = Form1->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1, &drop);
}

} // namespace

class FocusTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

    // The typed text reached the left editor at its start, and nothing
    // pressed a button.
    void verifyTypedIntoTheLeftEditor() {
        QVERIFY(TypeKeys(kTyped));
        QTRY_VERIFY2(Form1->SynEdit1->bytes().startsWith(kTyped),
                     Form1->SynEdit1->bytes().left(20).constData());
        QVERIFY(!Form3->isVisible());
        QCOMPARE(QApplication::focusWidget(), Form1->SynEdit1);
    }

private slots:
    void init() {
        QVERIFY(WriteAll(path("pair.ai"), "player\r\n{\r\n}\r\n"));
        QVERIFY(WriteAll(path("pair.script"), "level\r\n"));
        QVERIFY(user_.openWindows());
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }
    void cleanup() {
        user_.closeWindows();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    void atStartUp() { verifyTypedIntoTheLeftEditor(); }

    // Each road into a pair, the keyboard being elsewhere before it.
    void afterARoadIntoAPair_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("Open Script") << "open";
        QTest::newRow("the command line") << "command line";
        QTest::newRow("File, Recent") << "recent";
        QTest::newRow("a drop") << "drop";
        QTest::newRow("Restore") << "restore";
    }
    void afterARoadIntoAPair() {
        QFETCH(QString, road);
        Form1->SynEdit2->setFocus();
        if (road == "open") {
            user_.choose(path("pair.ai"));
            QVERIFY(velmo::test::Click(Form1->RzButton1));
        } else if (road == "command line") {
            Form1->openFiles({path("pair.ai")});
        } else if (road == "recent") {
            velmo::RecentFiles::Remember(path("pair.ai"));
            QVERIFY(PressKeys({"alt+f", "r", "1"}));
        } else if (road == "drop") {
            DropOnWindow(path("pair.script"));
        } else {
            velmo::RecoveryRecord record;
            record.pairPath = QFile::encodeName(path("pair.ai")).toStdString();
            record.left.bytes = "player\r\n";
            record.right.bytes = "level\r\n";
            Form1->pair().restore(record);
        }
        QTRY_COMPARE(ScriptFileName, path("pair.ai"));
        verifyTypedIntoTheLeftEditor();
    }

    // The real program, started with a pair: the keys go to the left editor
    // at once, and Ctrl+S saves them.
    void startedWithAPair() {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VELMO_PROGRAM), {path("pair.ai")});
        QVERIFY(program.waitForStarted());
        QByteArray found;
        QVERIFY(RunTool("timeout",
                        {"15", "xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid",
                         QString::number(program.processId()), "--name", "^Velmo Script Editor$"},
                        &found));
        // The pair opens on a turn of the event loop after the window shows.
        QTest::qWait(500);
        QVERIFY(TypeKeys(kTyped));
        QVERIFY(PressKeys({"ctrl+s"}));
        QTRY_VERIFY_WITH_TIMEOUT(ReadAll(path("pair.ai")).startsWith(kTyped), 10000);
        QCOMPARE(ReadAll(path("pair.ai")), kTyped + "player\r\n{\r\n}\r\n");
        program.kill();
        program.waitForFinished();
    }
};

QTEST_MAIN(FocusTest)
#include "FocusTest.moc"
