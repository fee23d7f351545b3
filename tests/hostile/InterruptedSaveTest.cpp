// Kills a process with SIGKILL while it saves a large pair through the Save
// command, at many moments of the save, and checks after every kill that
// each file of the pair is whole: the text of the round saved before, or
// the complete text of the round being saved, never a mix or a part.

#include "tests/hostile/Disk.h"
#include "tests/hostile/SaveRounds.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class InterruptedSaveTest : public QObject {
    Q_OBJECT

private slots:
    void killedWhileSaving() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString ai = folder.filePath("pair.ai");
        const QString script = folder.filePath("pair.script");
        QVERIFY(WriteAll(ai, RoundText("ai", 0)));
        QVERIFY(WriteAll(script, RoundText("script", 0)));

        // Milliseconds between the start of a save and the kill; the later
        // ones reach the second file or the next round.
        const int delays[] = {0, 1, 2, 4, 6, 9, 12, 16, 20, 25, 30, 40, 50, 65, 80, 100, 130, 170};
        int round = 1;
        int aiBefore = 0;
        int scriptBefore = 0;
        int killsInsideASave = 0;
        for (const int delay : delays) {
            QProcess driver;
            driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("QT_QPA_PLATFORM", "offscreen");
            driver.setProcessEnvironment(environment);
            driver.start(QStringLiteral(VELMO_SAVE_DRIVER), {ai, QString::number(round)});
            QVERIFY(driver.waitForStarted());
            const QByteArray started = "saving " + QByteArray::number(round) + "\n";
            QByteArray output;
            while (!output.contains(started)) {
                QVERIFY2(driver.waitForReadyRead(30000), output.constData());
                output += driver.readAllStandardOutput();
            }
            QThread::msleep(delay);
            ::kill(pid_t(driver.processId()), SIGKILL);
            QVERIFY(driver.waitForFinished());
            QCOMPARE(driver.exitStatus(), QProcess::CrashExit);
            output += driver.readAllStandardOutput();
            QVERIFY2(!output.contains("error"), output.constData());

            // Each file holds the round of its last completed save, or the
            // whole text of the round being saved.
            int saved = 0;
            int saving = 0;
            for (const QByteArray& line : output.split('\n')) {
                if (line.startsWith("saved "))
                    saved = line.mid(6).toInt();
                else if (line.startsWith("saving "))
                    saving = line.mid(7).toInt();
            }
            if (saving > saved)
                ++killsInsideASave;
            const int next = std::max(saved + 1, round);
            const std::optional<int> aiRound = RoundOf("ai", ReadAll(ai));
            const std::optional<int> scriptRound = RoundOf("script", ReadAll(script));
            QVERIFY2(aiRound, qPrintable(QString("the .ai is not whole after %1 ms").arg(delay)));
            QVERIFY2(scriptRound,
                     qPrintable(QString("the .script is not whole after %1 ms").arg(delay)));
            QVERIFY(*aiRound == (saved > 0 ? saved : aiBefore) || *aiRound == next);
            QVERIFY(*scriptRound == (saved > 0 ? saved : scriptBefore) || *scriptRound == next);
            // The .ai is written first.
            QVERIFY(*scriptRound <= *aiRound);

            // Where the platform cannot write an unnamed temporary file, a
            // kill inside a write leaves that write's temporary file behind.
            const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
            for (const QString& file : files) {
                if (file == "pair.ai" || file == "pair.script")
                    continue;
                QVERIFY2(file.startsWith("pair.ai.") || file.startsWith("pair.script."),
                         qPrintable(file));
                QVERIFY(QFile::remove(folder.filePath(file)));
            }
            aiBefore = *aiRound;
            scriptBefore = *scriptRound;
            round = *aiRound + 1;
        }
        qInfo("%d of %d kills came inside a save", killsInsideASave, int(std::size(delays)));
    }
};

QTEST_GUILESS_MAIN(InterruptedSaveTest)
#include "InterruptedSaveTest.moc"
