/*
 * Checks that unsaved text is written to a recovery file, that the file goes once nothing is
 * unsaved, and that files left by other runs are offered again. Tests of the first kind type into
 * the editors, wait for the written signal and decode the file. Tests of the second kind plant a
 * file with leave(), call OfferLeftWork with a prepared answer and look at the editors, the folder
 * and the questions gathered in asked_. The recovery folder is emptied before each test, so its
 * contents come from that test alone.
 */
#include "app/Recovery.h"
#include "app/Globals.h"
#include "app/OpenPair.h"
#include "app/Paths.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "core/RecoveryFile.h"
#include "editing/ScriptEditor.h"
#include "tests/support/Windows.h"

#include <QLabel>
#include <QLockFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

using velmo::RecoveryAnswer;
using velmo::RecoveryRecord;
using velmo::test::AnswerConfirmation;
using velmo::test::ReadAll;
using velmo::test::WriteAll;
using namespace std::chrono_literals;

// Hidden files are listed too, so a stray file of that kind would also fail a comparison.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

std::optional<RecoveryRecord> Kept(const QString& file) {
    const QByteArray bytes = ReadAll(file);
    // ReadAll reports a file that is not there with this text, which is turned into an empty
    // optional here.
    if (bytes == "<missing>")
        return std::nullopt;
    return velmo::DecodeRecovery(bytes.toStdString());
}

using Step = std::function<void()>;

} // namespace

// Lets a Step be a column of test data, which QFETCH hands back by its type. The macro specializes
// a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)

// Unsaved text kept for recovery while the editor runs, and the work a run
// that did not end left behind, offered at the next start.
class RecoveryTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;
    QStringList asked_;

    QString path(const QString& name) const { return folder_.filePath(name); }
    static QString kept(const QString& run) { return velmo::Recovery::Folder() + "/" + run; }

    void openPair() {
        user_.choose(path("one.ai"));
        Form1->RzButton1Click();
    }
    void type(ScriptEditor* editor, const QString& text) {
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }
    // Waits for the next recovery file to be written.
    bool written() {
        // The spy counts only signals sent after it is made, so call this straight after the
        // typing.
        QSignalSpy spy(&Form1->pair().recovery(), &velmo::Recovery::written);
        return spy.wait(5000);
    }
    // Gives OfferLeftWork a question that always gets the same answer. Each text asked is added to
    // asked_, so its size tells how many files were offered.
    velmo::RecoveryQuestion answer(RecoveryAnswer answer) {
        return [this, answer](const QString& text) {
            asked_ << text;
            return answer;
        };
    }
    // A recovery file as a run that ended without removing it leaves it.
    void leave(const QString& run, const RecoveryRecord& record) {
        // init() removes the recovery folder, so it may not exist yet.
        QVERIFY(QDir().mkpath(velmo::Recovery::Folder()));
        QVERIFY(WriteAll(kept(run + ".recovery"),
                         QByteArray::fromStdString(velmo::EncodeRecovery(record))));
    }
    RecoveryRecord record(const QString& pair, bool knownAsNow = true) const {
        RecoveryRecord r;
        r.pairPath = velmo::LocalPath(pair);
        // The length is given because the text holds a zero byte, at which a plain C string would
        // end. The line ends, LF and CR, differ from those of the files on disk, CRLF and LF, so a
        // test can tell that they came from the record.
        r.left = {std::string("kept ai\r\n\xe9\0x", 12), velmo::LineEndStyle::LF};
        r.right = {"kept script", velmo::LineEndStyle::CR};
        if (knownAsNow) {
            // The fingerprints are taken at the moment of the call. A test that wants the disk to
            // have changed since must build the record first and write to the pair afterwards.
            r.leftKnown = velmo::TakeFingerprint(velmo::LocalPath(pair));
            r.rightKnown =
                velmo::TakeFingerprint(velmo::LocalPath(velmo::OpenPair::ScriptPathOf(pair)));
        }
        return r;
    }

private slots:
    // Short delays keep the tests quick. keptWhileTypingOn() depends on both values, so change
    // them together with its loop.
    void initTestCase() { velmo::Recovery::SetDelays(100ms, 400ms); }
    void init() {
        QDir(velmo::Recovery::Folder()).removeRecursively();
        QVERIFY(WriteAll(path("one.ai"), "ai one\r\n"));
        QVERIFY(WriteAll(path("one.script"), "script one\n"));
        QVERIFY(user_.openWindows());
        // One test object serves all the tests, so the questions of the test before would still be
        // counted.
        asked_.clear();
    }
    void cleanup() {
        user_.closeWindows();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    // A pause after typing keeps both editors' bytes and the pair's name in
    // the user's data folder; the pair's own folder gets nothing.
    void keptAfterAPause() {
        openPair();
        type(Form1->SynEdit1, "left ");
        type(Form1->SynEdit2, "right ");
        QVERIFY(written());
        const QString file = Form1->pair().recovery().filePath();
        QVERIFY(file.startsWith(velmo::Recovery::Folder() + "/"));
        QVERIFY(velmo::Recovery::Folder().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        const std::optional<RecoveryRecord> record = Kept(file);
        QVERIFY(record);
        QCOMPARE(QString::fromStdString(record->pairPath), path("one.ai"));
        QCOMPARE(QByteArray::fromStdString(record->left.bytes), Form1->SynEdit1->bytes());
        QCOMPARE(QByteArray::fromStdString(record->right.bytes), Form1->SynEdit2->bytes());
        // These are the line ends init() wrote into the two files, each kept for its own side.
        QVERIFY(record->left.lineEnds == velmo::LineEndStyle::CRLF);
        QVERIFY(record->right.lineEnds == velmo::LineEndStyle::LF);
        QCOMPARE(Entries(folder_.path()), (QStringList{"one.ai", "one.script"}));
        QCOMPARE(ReadAll(path("one.ai")), QByteArray("ai one\r\n"));
        // The run's lock sits beside its file.
        const QString lock = file.chopped(QString(".recovery").size()) + ".lock";
        QVERIFY(QFileInfo::exists(lock));
    }

    // Someone who never pauses is kept all the same.
    void keptWhileTypingOn() {
        QSignalSpy spy(&Form1->pair().recovery(), &velmo::Recovery::written);
        // Keys come about every 50 ms, less than the first delay of 100 ms, so no pause is long
        // enough to cause the write. The loop can run for 1.5 s or more, well beyond the second
        // delay of 400 ms, and stops at the first signal.
        for (int i = 0; i < 30 && spy.isEmpty(); ++i) {
            type(Form1->SynEdit1, "x");
            QTest::qWait(50);
        }
        QCOMPARE(spy.size(), 1);
        QVERIFY(Kept(Form1->pair().recovery().filePath()));
    }

    // Whatever leaves nothing unsaved removes the file: a save, an open
    // after "No", the end of the run after "No".
    void removedWhenNothingIsUnsaved_data() {
        QTest::addColumn<Step>("step");
        auto* t = this;
        // clang-format off
        QTest::newRow("save")           << Step([] { Form1->RzButton2Click(); });
        // The "No" is arranged before the open, which raises the question about the unsaved text
        // while it runs.
        QTest::newRow("open after No")  << Step([t] { AnswerConfirmation(QStringList{"No"}); t->openPair(); });
        // This row takes the windows down as well, which is why the test looks at Form1 before
        // using it.
        QTest::newRow("close after No") << Step([t] { AnswerConfirmation(QStringList{"No"}); Form1->close(); t->user_.closeWindows(); });
        // clang-format on
    }
    void removedWhenNothingIsUnsaved() {
        QFETCH(Step, step);
        openPair();
        type(Form1->SynEdit1, "unsaved ");
        QVERIFY(written());
        // The path is copied now, because the step may take Form1 and its recovery object away.
        const QString file = Form1->pair().recovery().filePath();
        QVERIFY(QFileInfo::exists(file));
        step();
        if (Form1)
            Form1->pair().recovery().waitUntilWritten();
        QVERIFY(!QFileInfo::exists(file));
        if (!Form1) {
            // After a proper end of the run the lock is gone too, not just the recovery file.
            QCOMPARE(Entries(velmo::Recovery::Folder()), QStringList());
            // Opened again so that cleanup() finds windows to close, as after the other rows.
            QVERIFY(user_.openWindows());
        }
    }

    void leftWorkIsRestored_data() {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("changedSince");
        QTest::newRow("named pair, unchanged on disk") << true << false;
        QTest::newRow("named pair, changed on disk since") << true << true;
        QTest::newRow("untitled pair") << false << false;
    }
    void leftWorkIsRestored() {
        QFETCH(bool, named);
        QFETCH(bool, changedSince);
        // Built before one.script is rewritten below, so in the changed row the record still holds
        // the fingerprint of the old file.
        const RecoveryRecord left = record(named ? path("one.ai") : QString());
        leave("1-1", left);
        if (changedSince)
            QVERIFY(WriteAll(path("one.script"), "changed meanwhile"));

        velmo::OfferLeftWork(Form1->pair(), answer(RecoveryAnswer::Restore));
        QCOMPARE(asked_.size(), 1);
        QVERIFY(asked_[0].contains(named ? path("one.ai") : "Untitled_Script"));
        // The bytes come back exactly, the CRLF and the zero byte included, although the line end
        // style is LF. Only the save further down converts them.
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray::fromStdString(left.left.bytes));
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray("kept script"));
        QVERIFY(Form1->SynEdit1->lineEndStyle() == velmo::LineEndStyle::LF);
        QVERIFY(Form1->SynEdit2->lineEndStyle() == velmo::LineEndStyle::CR);
        QVERIFY(ScriptModified);
        QCOMPARE(Form1->RzStatusPane2->text(), QString("Modified"));
        QCOMPARE(ScriptFileName, named ? path("one.ai") : QString());
        QCOMPARE(Form1->RzStatusPane1->text(), named ? path("one.ai") : "Untitled_Script");
        // The file is this run's own now: still there, under this run's name.
        QVERIFY(!QFileInfo::exists(kept("1-1.recovery")));
        QVERIFY(Kept(Form1->pair().recovery().filePath()) == left);

        // The rest saves over the pair's files, and an untitled pair has none.
        if (!named)
            return;
        // The text grew from the files as they were; a save asks only when
        // they have changed since.
        user_.replace = true;
        Form1->RzButton2Click();
        // The fingerprints in the record decide this, not the state of the disk at the time of
        // restoring. In the changed row one.script no longer matches, so there is one question,
        // which user_.replace answers.
        QCOMPARE(user_.questions.size(), changedSince ? 1 : 0);
        // The save writes the LF style: the 12 bytes of the record lose their one CR and become
        // 11.
        QCOMPARE(ReadAll(path("one.ai")), QByteArray("kept ai\n\xe9\0x", 11));
        QCOMPARE(ReadAll(path("one.script")), QByteArray("kept script"));
        Form1->pair().recovery().waitUntilWritten();
        // Only recovery files are looked for, since this run's own lock may still lie in the
        // folder.
        QCOMPARE(Entries(velmo::Recovery::Folder()).filter(".recovery"), QStringList());
        QVERIFY(user_.diskQuestions.isEmpty());
    }

    void discardAndLater() {
        leave("1-1", record(path("one.ai")));
        velmo::OfferLeftWork(Form1->pair(), answer(RecoveryAnswer::Later));
        QCOMPARE(asked_.size(), 1);
        // Later leaves both the file and the editors untouched, so the same work can be offered
        // again below.
        QVERIFY(QFileInfo::exists(kept("1-1.recovery")));
        QVERIFY(!ScriptModified);
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray());
        // Nothing holds its lock now: it is offered again.
        velmo::OfferLeftWork(Form1->pair(), answer(RecoveryAnswer::Discard));
        QCOMPARE(asked_.size(), 2);
        // Discard removes the planted file together with its lock, and the third offer then finds
        // nothing to ask about.
        QCOMPARE(Entries(velmo::Recovery::Folder()), QStringList());
        velmo::OfferLeftWork(Form1->pair(), answer(RecoveryAnswer::Restore));
        QCOMPARE(asked_.size(), 2);
    }

    // The file of an editor still running is its own, not left work.
    void aRunningEditorsFileIsLeftAlone() {
        leave("2-2", record(path("one.ai")));
        QLockFile running(kept("2-2.lock"));
        // With 0 the lock never counts as stale because of its age. It is held until the end of
        // the test, when the destructor releases it.
        running.setStaleLockTime(0);
        QVERIFY(running.tryLock(0));
        velmo::OfferLeftWork(Form1->pair(), answer(RecoveryAnswer::Discard));
        QVERIFY(asked_.isEmpty());
        QVERIFY(QFileInfo::exists(kept("2-2.recovery")));
    }

    // Newest first; once one is restored the others wait for the next start.
    void oneRestoreAtATime() {
        leave("1-1", record(path("one.ai")));
        RecoveryRecord newer = record(QString());
        // The newer work has its own text, so the editor shows which of the two was restored.
        newer.left.bytes = "newer";
        leave("1-2", newer);
        QFile older(kept("1-1.recovery"));
        QVERIFY(older.open(QIODevice::ReadWrite));
        // Both files were written within moments of each other, so the older one is set back 60
        // seconds to make the order certain. Opening it with ReadWrite keeps its contents.
        QVERIFY(older.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
        older.close();
        velmo::OfferLeftWork(Form1->pair(), answer(RecoveryAnswer::Restore));
        QCOMPARE(asked_.size(), 1);
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("newer"));
        QVERIFY(QFileInfo::exists(kept("1-1.recovery")));
    }

    // A damaged file is reported and set aside, never deleted.
    void damagedFileIsSetAside() {
        QVERIFY(QDir().mkpath(velmo::Recovery::Folder()));
        QVERIFY(WriteAll(kept("3-3.recovery"), "velmo recovery 1\npath 9\n/cut"));
        velmo::OfferLeftWork(Form1->pair(), answer(RecoveryAnswer::Restore));
        // Even with Restore as the prepared answer no question comes: a file that cannot be
        // decoded is reported as an error instead of being offered.
        QVERIFY(asked_.isEmpty());
        QCOMPARE(user_.errors.size(), 1);
        QVERIFY(user_.errors[0].contains("damaged"));
        // The bytes are unchanged under the new ending, so whatever is left in the file can still
        // be looked at by hand.
        QCOMPARE(ReadAll(kept("3-3.damaged")), QByteArray("velmo recovery 1\npath 9\n/cut"));
        QVERIFY(!ScriptModified);
    }
};

QTEST_MAIN(RecoveryTest)
#include "RecoveryTest.moc"
