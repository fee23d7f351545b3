// Two instances on one pair, under a window manager: the real program saves
// the pair after typing into its AI script, which writes its unchanged level
// script again with the same bytes. This instance asks about the AI script
// alone, and saves afterwards without asking about the level script.

#include "app/DiskWatch.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editing/ScriptEditor.h"
#include "tests/support/Files.h"
#include "tests/support/Windows.h"
#include "tests/window/Display.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using velmo::test::ReadAll;
using velmo::test::RunTool;
using velmo::test::WriteAll;

} // namespace

class InstancesTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

private slots:
    void init() {
        QVERIFY(WriteAll(path("pair.ai"), "player\r\n{\r\n}\r\n"));
        QVERIFY(WriteAll(path("pair.script"), "level\r\n"));
        QVERIFY(user_.openWindows());
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        user_.choose(path("pair.ai"));
        Form1->RzButton1Click();
        QCOMPARE(ScriptFileName, path("pair.ai"));
    }
    void cleanup() { user_.closeWindows(); }

    void theOtherSavesThePair() {
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QStringLiteral(VELMO_PROGRAM), {path("pair.ai")});
        QVERIFY(other.waitForStarted());
        QVERIFY(RunTool("timeout",
                        {"15", "xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid",
                         QString::number(other.processId()), "--name", "^Velmo Script Editor$"}));
        QTest::qWait(500);
        const QByteArray scriptBefore = ReadAll(path("pair.script"));
        // The new window has the keyboard.
        QVERIFY(RunTool("xdotool", {"type", "--delay", "30", "x"}));
        QVERIFY(RunTool("xdotool", {"key", "ctrl+s"}));
        QTRY_VERIFY_WITH_TIMEOUT(ReadAll(path("pair.ai")).startsWith("x"), 10000);
        QCOMPARE(ReadAll(path("pair.script")), scriptBefore);

        QTRY_COMPARE(user_.diskQuestions.size(), 1);
        QVERIFY(user_.diskQuestions[0].contains(path("pair.ai")));
        QVERIFY2(!user_.diskQuestions[0].contains(path("pair.script")),
                 qPrintable(user_.diskQuestions[0]));
        QCOMPARE(Form1->SynEdit1->bytes(), ReadAll(path("pair.ai")));
        QTest::qWait(600);
        QCOMPARE(user_.diskQuestions.size(), 1);

        // Saving here asks nothing: neither file holds other bytes than
        // those this instance matched.
        Form1->SynEdit2->setFocus();
        QTest::keyClicks(Form1->SynEdit2, "y");
        Form1->RzButton2Click();
        QVERIFY(user_.questions.isEmpty());
        QCOMPARE(ReadAll(path("pair.script")), QByteArray("ylevel\r\n"));
        other.kill();
        other.waitForFinished();
    }
};

QTEST_MAIN(InstancesTest)
#include "InstancesTest.moc"
