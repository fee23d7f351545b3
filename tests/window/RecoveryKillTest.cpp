// The real program, killed in the middle of work: started with a file,
// typed into through the X server, killed with SIGKILL once it has kept the
// unsaved text, and started again, it gives the text back byte for byte.

#include "core/RecoveryFile.h"
#include "tests/support/Files.h"
#include "tests/window/Display.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

using velmo::test::ReadAll;
using velmo::test::RunTool;
using velmo::test::WriteAll;

const QByteArray kAi("line one\r\n\xe9t\xe9\r\n");
const QByteArray kScript("script\n");
const QByteArray kTyped("typed text");

// Where the program keeps its recovery files: somewhere in the data folder
// the tests give every program they start.
QStringList RecoveryFiles(const QString& suffix = "*.recovery") {
    QStringList files;
    QDirIterator it(qEnvironmentVariable("XDG_DATA_HOME"), {suffix}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

bool WaitFor(const std::function<bool()>& done, int ms = 15000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// One run of the editor, and its main window on the X server.
class Editor {
public:
    bool start(const QStringList& files, const QByteArray& recoveryAnswer = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!recoveryAnswer.isEmpty())
            environment.insert("VELMO_RECOVERY_ANSWER", QString::fromLatin1(recoveryAnswer));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(VELMO_PROGRAM), files);
        if (!process_.waitForStarted())
            return false;
        QByteArray found;
        RunTool("timeout",
                {"15", "xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid",
                 QString::number(process_.processId()), "--name", "^Velmo Script Editor$"},
                &found);
        window_ = found.trimmed().split('\n').value(0);
        return !window_.isEmpty();
    }

    // A click into the left editor, then the keys.
    bool keys(const QStringList& keys) {
        return RunTool("xdotool", QStringList{"mousemove", "--window", window_, "150", "300",
                                              "click", "1", "key", "--delay", "50"} +
                                      keys);
    }
    bool type(const QByteArray& text) {
        return RunTool("xdotool", {"type", "--delay", "30", QString::fromLatin1(text)});
    }

    // File, Exit: the program's own end.
    bool exit() {
        if (!keys({"alt+f", "x"}))
            return false;
        return process_.waitForFinished(15000) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }
    bool killHard() {
        process_.kill(); // SIGKILL
        return process_.waitForFinished(15000) && process_.exitStatus() == QProcess::CrashExit;
    }
    ~Editor() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

private:
    QProcess process_;
    QByteArray window_;
};

// The text a recovery file holds for the left editor, or nothing.
std::optional<QByteArray> KeptLeft() {
    for (const QString& file : RecoveryFiles())
        if (const auto record = velmo::DecodeRecovery(ReadAll(file).toStdString()))
            return QByteArray::fromStdString(record->left.bytes);
    return std::nullopt;
}

} // namespace

class RecoveryKillTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    QString path(const QString& name) const { return folder_.filePath(name); }

    // Starts the editor on the pair, types at the end of the AI script and
    // waits until the text is kept.
    void typeUntilKept(Editor& editor) {
        QVERIFY(editor.start({path("level.ai")}));
        QVERIFY(editor.keys({"ctrl+End"}));
        QVERIFY(editor.type(kTyped));
        QVERIFY2(WaitFor([] { return KeptLeft() == kAi + kTyped; }),
                 qPrintable(KeptLeft().value_or("<no recovery file>")));
    }

private slots:
    void init() {
        QVERIFY(WriteAll(path("level.ai"), kAi));
        QVERIFY(WriteAll(path("level.script"), kScript));
    }
    void cleanup() {
        QDir(qEnvironmentVariable("XDG_DATA_HOME")).removeRecursively();
        QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME"));
    }

    void restoredAfterSigkill() {
        {
            Editor first;
            typeUntilKept(first);
            QVERIFY(first.killHard());
        }
        QCOMPARE(RecoveryFiles().size(), 1);
        QCOMPARE(ReadAll(path("level.ai")), kAi);

        // Started again, the work is restored under the pair's name: Save
        // writes it there, byte for byte, and the recovery file goes.
        Editor second;
        QVERIFY(second.start({}, "restore"));
        QVERIFY(second.keys({"ctrl+s"}));
        QVERIFY2(WaitFor([this] { return ReadAll(path("level.ai")) == kAi + kTyped; }),
                 ReadAll(path("level.ai")).toHex().constData());
        QCOMPARE(ReadAll(path("level.script")), kScript);
        QVERIFY(WaitFor([] { return RecoveryFiles().isEmpty(); }));
        QVERIFY(second.exit());
        // A clean end leaves nothing behind, not even its lock.
        QCOMPARE(RecoveryFiles("*"), QStringList());
    }

    void discardedAfterSigkill() {
        {
            Editor first;
            typeUntilKept(first);
            QVERIFY(first.killHard());
        }
        Editor second;
        QVERIFY(second.start({}, "discard"));
        QVERIFY(WaitFor([] { return RecoveryFiles().isEmpty(); }));
        QVERIFY(second.exit());
        QCOMPARE(ReadAll(path("level.ai")), kAi);
        QCOMPARE(RecoveryFiles("*"), QStringList());
    }

    // The file of an editor still running is not a crash's: a second editor
    // started meanwhile neither offers nor discards it.
    void aRunningEditorIsNoCrash() {
        Editor first;
        typeUntilKept(first);
        const QStringList kept = RecoveryFiles();
        {
            Editor second;
            QVERIFY(second.start({}, "discard"));
            QTest::qWait(1500);
            QCOMPARE(RecoveryFiles(), kept);
            QCOMPARE(KeptLeft(), std::optional<QByteArray>(kAi + kTyped));
            QVERIFY(second.exit());
        }
        QCOMPARE(RecoveryFiles(), kept);
        QVERIFY(first.killHard());
    }
};

QTEST_GUILESS_MAIN(RecoveryKillTest)
#include "RecoveryKillTest.moc"
