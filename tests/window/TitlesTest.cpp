/*
 * Checks window titles in two ways. The data-driven test walks one road per row inside this
 * process and, while the road's window is on screen, reads its Qt title and both X title
 * properties. The other test starts the program as a process of its own, finds its windows by
 * title with xdotool and reads their properties with xprop. Both use the same display, so the
 * second test closes this process's windows while the program runs and opens them again before the
 * cleanup.
 */
#include "app/Application.h"
#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Question.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit3.h"
#include "generate/Unit4.h"
#include "tests/support/Windows.h"
#include "tests/window/Display.h"
#include "tests/window/Roads.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <functional>

using namespace velmo::test;

// Qt Test keeps column values as meta-types, so the function type has to be declared before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(std::function<Road()>)

// The title each window has where the user sees it: the X server's title
// properties, which title bars and task lists show.
class TitlesTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

private slots:
    void initTestCase() {
        velmo::SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QVERIFY(folder_.isValid());
    }
    void init() {
        QVERIFY(user_.openWindows());
        Form3->finishPauseMs = 10;
        Form4->Timer1->setInterval(10);
    }
    void cleanup() {
        user_.closeWindows();
        // The folder outlives the rows, and the question's road puts a level1.ai there. Without
        // this removal a later row would start with files an earlier one left.
        QFile::remove(path("level1.ai"));
        QFile::remove(path("level1.script"));
    }

    // The rows hold functions that make a road, not the roads themselves. Making a road can
    // already change a seam, write a file or queue the user's choice, and this function runs once
    // for all rows, before any init(). Storing finished roads would mix those effects together.
    void titles_data() {
        QTest::addColumn<std::function<Road()>>("road");
        QTest::addColumn<QString>("title");
        User& user = user_;
        const QString folder = folder_.path();
        using R = std::function<Road()>;
        // clang-format off
        QTest::newRow("main window")                << R(roads::MainWindow)             << "Velmo Script Editor";
        QTest::newRow("confirmation")               << R(roads::Confirmation)           << "Confirmation.";
        QTest::newRow("wizard")                     << R(roads::Wizard)                 << "Velmo Script Wizard";
        // The lambda runs long after this function has returned: `user` refers to the member,
        // which is still there, and `folder` is a copy.
        QTest::newRow("loading dialog")             << R([&user, folder] { return roads::LoadingDialog(user, folder); }) << "Velmo Script Editor";
        QTest::newRow("Open Script's dialog")       << R(roads::OpenScriptDialog)       << "Open";
        QTest::newRow("Save Script's dialog")       << R(roads::SaveScriptDialog)       << "Save Script";
        QTest::newRow("confirmation's save dialog") << R(roads::ConfirmationSaveDialog) << "Save As";
        QTest::newRow("Open Map's dialog")          << R(roads::OpenMapDialog)          << "Open";
        QTest::newRow("wizard's map dialog")        << R(roads::WizardMapDialog)        << "Open";
        QTest::newRow("error box")                  << R([&user, folder] { return roads::ErrorBox(user, folder); }) << "Velmo Script Editor";
        QTest::newRow("question")                   << R([&user, folder] { return roads::Question(user, folder); }) << "Velmo Script Editor";
        // clang-format on
    }
    void titles() {
        QFETCH(std::function<Road()>, road);
        QFETCH(QString, title);
        QByteArray netWmName, wmName;
        QString windowTitle;
        // The lambda runs from a timer, often inside a dialog's own event loop, so it only copies
        // the titles. They are compared after the window has been left, where a failing QCOMPARE
        // returns from the test and not just from the lambda.
        QVERIFY(LookAt(road(), [&](QWidget* window) {
            netWmName = WindowProperty(window, "_NET_WM_NAME");
            wmName = WindowProperty(window, "WM_NAME");
            windowTitle = window->windowTitle();
        }));
        QCOMPARE(windowTitle, title);
        QCOMPARE(QString::fromUtf8(netWmName), title);
        QCOMPARE(QString::fromUtf8(wmName), title);
    }

    // The program itself, started as the user starts it: its windows carry
    // exactly their captions. xdotool's search matches the whole title.
    void theProgramsOwnTitles() {
        // The main window here has the same title as the program's, and the search below could
        // find it instead.
        user_.closeWindows();
        QProcess program;
        program.start(QStringLiteral(VELMO_PROGRAM), QStringList());
        QVERIFY(program.waitForStarted());
        // Escaping keeps the dot of "Confirmation." literal. The search waits for a match, for ten
        // seconds at most; an empty result means no window came up. With several matches the first
        // is taken.
        const auto find = [](const QString& title) {
            QByteArray found;
            RunTool("timeout",
                    {"10", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                     "^" + QRegularExpression::escape(title) + "$"},
                    &found);
            return found.trimmed().split('\n').value(0);
        };
        const auto titleOf = [](const QByteArray& window) {
            QByteArray shown;
            RunTool("xprop", {"-id", QString::fromLatin1(window), "_NET_WM_NAME", "WM_NAME"},
                    &shown);
            return shown;
        };
        const QByteArray main = find("Velmo Script Editor");
        QVERIFY(!main.isEmpty());
        QCOMPARE(titleOf(main), QByteArray("_NET_WM_NAME(UTF8_STRING) = \"Velmo Script Editor\"\n"
                                           "WM_NAME(STRING) = \"Velmo Script Editor\"\n"));
        // Into the left editor, a letter, then New: the confirmation.
        QVERIFY(RunTool("xdotool",
                        {"mousemove", "--window", main, "150", "300", "click", "1", "type", "x"}));
        QVERIFY(RunTool("xdotool", {"key", "ctrl+n"}));
        const QByteArray confirmation = find("Confirmation.");
        QVERIFY(!confirmation.isEmpty());
        QCOMPARE(titleOf(confirmation), QByteArray("_NET_WM_NAME(UTF8_STRING) = \"Confirmation.\"\n"
                                                   "WM_NAME(STRING) = \"Confirmation.\"\n"));
        // The confirmation is still open over an unsaved letter, so the program is killed and not
        // asked to close.
        program.kill();
        program.waitForFinished();
        QVERIFY(user_.openWindows());
    }
};

QTEST_MAIN(TitlesTest)
#include "TitlesTest.moc"
