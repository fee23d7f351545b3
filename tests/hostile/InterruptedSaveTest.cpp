// Kills a process with SIGKILL while it saves a large pair through the Save
// command, at many moments spread over a whole save, and checks after every
// kill that each file of the pair is whole (the text of the round saved
// before, or the complete text of the round being saved, never a part) and
// that the two files belong to the same round. The only mix allowed is the
// one a kill between the two replacements leaves: the new ".ai" beside the
// old ".script", with the old ".ai" still under its temporary name.

#include "tests/hostile/Disk.h"
#include "tests/hostile/SaveRounds.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kTrials = 36;

// The save driver, started on the pair at `ai` with its first round.
class Driver {
public:
    Driver(const QString& ai, int round) : round_(round) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(VELMO_SAVE_DRIVER), {ai, QString::number(round)});
    }
    ~Driver() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGKILL);
            process_.waitForFinished();
        }
    }

    // Waits until the driver says `line`; false when it never does.
    bool waitFor(const QByteArray& line) {
        while (!output_.contains(line)) {
            if (!process_.waitForReadyRead(60000))
                return false;
            output_ += process_.readAllStandardOutput();
        }
        return true;
    }
    bool waitForSaving() { return waitFor("saving " + QByteArray::number(round_) + "\n"); }

    bool kill() {
        ::kill(pid_t(process_.processId()), SIGKILL);
        if (!process_.waitForFinished() || process_.exitStatus() != QProcess::CrashExit)
            return false;
        output_ += process_.readAllStandardOutput();
        return true;
    }

    const QByteArray& output() const { return output_; }
    qint64 processId() const { return process_.processId(); }
    // The last round the driver began to save and the last one it finished.
    int last(const QByteArray& what) const {
        int round = 0;
        for (const QByteArray& line : output_.split('\n'))
            if (line.startsWith(what + " "))
                round = line.mid(what.size() + 1).toInt();
        return round;
    }

private:
    QProcess process_;
    QByteArray output_;
    int round_;
};

} // namespace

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

        // How long one save takes here: the kills are spread over it, and a
        // little beyond into the next round.
        qint64 saveMs = 0;
        {
            Driver driver(ai, 1);
            QVERIFY(driver.waitForSaving());
            QElapsedTimer timer;
            timer.start();
            QVERIFY(driver.waitFor("saved 1\n"));
            saveMs = std::max<qint64>(timer.elapsed(), 1);
            QVERIFY(driver.kill());
        }
        for (const QString& file : QDir(folder.path()).entryList({"pair.*.*"}, QDir::Files))
            QVERIFY(QFile::remove(folder.filePath(file)));
        const std::optional<int> aiStart = RoundOf("ai", ReadAll(ai));
        const std::optional<int> scriptStart = RoundOf("script", ReadAll(script));
        QVERIFY(aiStart && scriptStart);

        int round = *aiStart + 1;
        int aiBefore = *aiStart;
        int scriptBefore = *scriptStart;
        int killsInsideASave = 0;
        int mixedPairs = 0;
        int mixedOutsideTheReplacements = 0;
        QStringList leftovers;
        int leftoversMade = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            const int delay = int(saveMs * 6 / 5 * trial / (kTrials - 1));
            Driver driver(ai, round);
            QVERIFY2(driver.waitForSaving(), driver.output().constData());
            QThread::msleep(delay);
            QVERIFY(driver.kill());
            QVERIFY2(!driver.output().contains("error"), driver.output().constData());

            const int saved = driver.last("saved");
            if (driver.last("saving") > saved)
                ++killsInsideASave;
            const int next = std::max(saved + 1, round);
            const std::optional<int> aiRound = RoundOf("ai", ReadAll(ai));
            const std::optional<int> scriptRound = RoundOf("script", ReadAll(script));
            QVERIFY2(aiRound, qPrintable(QString("the .ai is not whole after %1 ms").arg(delay)));
            QVERIFY2(scriptRound,
                     qPrintable(QString("the .script is not whole after %1 ms").arg(delay)));
            QVERIFY(*aiRound == (saved > 0 ? saved : aiBefore) || *aiRound == next);
            QVERIFY(*scriptRound == (saved > 0 ? saved : scriptBefore) || *scriptRound == next);
            // The .ai is replaced first.
            QVERIFY(*scriptRound <= *aiRound);

            // A kill inside the save may leave temporary files: the old
            // content of a file just replaced, or (where the platform cannot
            // write an unnamed temporary file) a new one not yet renamed.
            // They stay until the next save, which removes them.
            bool oldAiKept = false;
            const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
            for (const QString& file : files) {
                if (file == "pair.ai" || file == "pair.script" || leftovers.contains(file))
                    continue;
                QVERIFY2(file.startsWith("pair.ai.velmo-save-") ||
                             file.startsWith("pair.script.velmo-save-"),
                         qPrintable(file));
                if (file.startsWith("pair.ai.") &&
                    RoundOf("ai", ReadAll(folder.filePath(file))) == scriptRound)
                    oldAiKept = true;
                leftovers << file;
                ++leftoversMade;
            }
            for (const QString& file : QStringList(leftovers))
                if (!files.contains(file))
                    leftovers.removeAll(file);
            if (*aiRound != *scriptRound) {
                ++mixedPairs;
                if (!oldAiKept)
                    ++mixedOutsideTheReplacements;
            }
            aiBefore = *aiRound;
            scriptBefore = *scriptRound;
            round = *aiRound + 1;
        }
        qInfo("one save took %lld ms; %d of %d kills came inside a save; %d left a mixed pair, "
              "%d of them not between the two replacements; %d temporary files were left",
              saveMs, killsInsideASave, kTrials, mixedPairs, mixedOutsideTheReplacements,
              leftoversMade);
        QCOMPARE(mixedOutsideTheReplacements, 0);

        // A save that runs to its end has removed what the killed ones left;
        // what stands beside the pair then is the running writer's own.
        Driver last(ai, round);
        QVERIFY(last.waitFor("saved " + QByteArray::number(round) + "\n"));
        const QString own = QString(".velmo-save-%1-").arg(last.processId());
        for (const QString& file : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(file == "pair.ai" || file == "pair.script" || file.contains(own),
                     qPrintable(file));
    }
};

QTEST_GUILESS_MAIN(InterruptedSaveTest)
#include "InterruptedSaveTest.moc"
