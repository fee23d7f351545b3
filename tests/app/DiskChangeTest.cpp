#include "app/DiskWatch.h"
#include "app/Globals.h"
#include "app/Paths.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "core/SafeWrite.h"
#include "editing/ScriptEditor.h"
#include "tests/support/Windows.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <sys/stat.h>

namespace {

using velmo::DiskAnswer;
using velmo::test::ReadAll;
using velmo::test::WriteAll;

// How another program writes a file.
enum class Writer { InPlace, RenameOver, DeleteAndCreate };

bool WriteAs(Writer writer, const QString& path, const QByteArray& bytes) {
    switch (writer) {
    case Writer::InPlace:
        return WriteAll(path, bytes);
    case Writer::RenameOver: {
        const QString temporary = path + ".part";
        return WriteAll(temporary, bytes) &&
               std::rename(QFile::encodeName(temporary), QFile::encodeName(path)) == 0;
    }
    case Writer::DeleteAndCreate:
        return QFile::remove(path) && WriteAll(path, bytes);
    }
    return false;
}

// Lets the event loop run long enough for any question still to come.
void Settle() {
    QTest::qWait(600);
}

} // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(DiskAnswer)

// The open pair's files changed by other programs: the editor notices, asks
// once, reloads or keeps its text, and never saves silently over a change.
class DiskChangeTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

    void openPair() {
        user_.choose(path("one.ai"));
        Form1->RzButton1Click();
        QCOMPARE(ScriptFileName, path("one.ai"));
    }
    void type(ScriptEditor* editor, const QString& text) {
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

private slots:
    void init() {
        QVERIFY(WriteAll(path("one.ai"), "ai one\r\n"));
        QVERIFY(WriteAll(path("one.script"), "script one\n"));
        QVERIFY(user_.openWindows());
    }
    void cleanup() {
        user_.closeWindows();
        velmo::test::RemoveTree(folder_.path());
        QDir().mkpath(folder_.path());
    }

    void changedFileIsAskedAboutOnce_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<DiskAnswer>("answer");
        QTest::addColumn<bool>("typedFirst");
        // clang-format off
        QTest::newRow("ai in place, reload")           << "one.ai" << Writer::InPlace << DiskAnswer::Reload << false;
        QTest::newRow("ai renamed over, reload")       << "one.ai" << Writer::RenameOver << DiskAnswer::Reload << false;
        QTest::newRow("script deleted and created, reload") << "one.script" << Writer::DeleteAndCreate << DiskAnswer::Reload << false;
        QTest::newRow("script renamed over, keep")     << "one.script" << Writer::RenameOver << DiskAnswer::Keep << false;
        QTest::newRow("ai in place, keep unsaved text") << "one.ai" << Writer::InPlace << DiskAnswer::Keep << true;
        QTest::newRow("ai in place, reload over unsaved text") << "one.ai" << Writer::InPlace << DiskAnswer::Reload << true;
        // clang-format on
    }
    void changedFileIsAskedAboutOnce() {
        QFETCH(QString, file);
        QFETCH(Writer, writer);
        QFETCH(DiskAnswer, answer);
        QFETCH(bool, typedFirst);
        openPair();
        ScriptEditor* editor = file.endsWith(".ai") ? Form1->SynEdit1 : Form1->SynEdit2;
        if (typedFirst)
            type(editor, "typed ");
        const QByteArray before = editor->bytes();
        user_.reload = answer;

        QVERIFY(WriteAs(writer, path(file), "new\xe9 bytes\n"));
        QTRY_COMPARE(user_.diskQuestions.size(), 1);
        Settle();
        QCOMPARE(user_.diskQuestions.size(), 1);
        QVERIFY(user_.diskQuestions[0].contains("changed on disk by another program:\n" +
                                                path(file) + "\n"));
        QCOMPARE(editor->bytes(),
                 answer == DiskAnswer::Reload ? QByteArray("new\xe9 bytes\n") : before);
        // Kept text differs from the file: it counts as modified.
        QCOMPARE(ScriptModified, typedFirst || answer == DiskAnswer::Keep);
        QCOMPARE(Form1->RzStatusPane2->text(), ScriptModified ? "Modified" : "");
        QCOMPARE(ScriptFileName, path("one.ai"));
        QVERIFY(user_.questions.isEmpty());
        QVERIFY(user_.errors.isEmpty());
    }

    // Both files written at once by another program: one question, naming
    // both.
    void bothFilesOneQuestion() {
        openPair();
        QVERIFY(WriteAs(Writer::RenameOver, path("one.ai"), "new ai"));
        QVERIFY(WriteAs(Writer::RenameOver, path("one.script"), "new script"));
        QTRY_COMPARE(user_.diskQuestions.size(), 1);
        Settle();
        QCOMPARE(user_.diskQuestions.size(), 1);
        QVERIFY(user_.diskQuestions[0].contains("These files have been changed on disk by another "
                                                "program:\n" +
                                                path("one.ai") + "\n" + path("one.script") + "\n"));
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("new ai"));
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray("new script"));
        QVERIFY(!ScriptModified);
    }

    // Of a deleted file the editor keeps the text, and says so once; a save
    // writes the file again without asking.
    void vanishedFileKeepsItsText() {
        openPair();
        QVERIFY(QFile::remove(path("one.script")));
        QTRY_COMPARE(user_.diskQuestions.size(), 1);
        Settle();
        QCOMPARE(user_.diskQuestions.size(), 1);
        QVERIFY(user_.diskQuestions[0].contains("deleted or moved on disk:\n" + path("one.script") +
                                                "\n"));
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray("script one\n"));
        QVERIFY(ScriptModified);
        Form1->RzButton2Click();
        QCOMPARE(ReadAll(path("one.script")), QByteArray("script one\n"));
        QVERIFY(!ScriptModified);
        QVERIFY(user_.questions.isEmpty());
        Settle();
        QCOMPARE(user_.diskQuestions.size(), 1);
    }

    // A level script that appears beside an open pair is a change too.
    void appearingFileCanBeLoaded() {
        QVERIFY(QFile::remove(path("one.script")));
        openPair();
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray());
        QVERIFY(WriteAll(path("one.script"), "arrived"));
        QTRY_COMPARE(user_.diskQuestions.size(), 1);
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray("arrived"));
        QVERIFY(!ScriptModified);
    }

    // A file rewritten with the bytes it had is no change: nothing is asked,
    // and a save after it asks nothing either; a real change later still is.
    void rewriteWithTheSameBytes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Writer>("writer");
        // clang-format off
        QTest::newRow("script in place")            << "one.script" << Writer::InPlace;
        QTest::newRow("script renamed over")        << "one.script" << Writer::RenameOver;
        QTest::newRow("ai deleted and created")     << "one.ai"     << Writer::DeleteAndCreate;
        // clang-format on
    }
    void rewriteWithTheSameBytes() {
        QFETCH(QString, file);
        QFETCH(Writer, writer);
        openPair();
        const QByteArray bytes = ReadAll(path(file));
        QVERIFY(WriteAs(writer, path(file), bytes));
        Settle();
        QVERIFY(user_.diskQuestions.isEmpty());
        type(Form1->SynEdit1, "x");
        Form1->RzButton2Click();
        QVERIFY(user_.questions.isEmpty());
        QVERIFY(!ScriptModified);
        Settle();
        QVERIFY(WriteAs(writer, path(file), bytes + "more"));
        QTRY_COMPARE(user_.diskQuestions.size(), 1);
    }

    // Another instance on the same pair saves it: its unchanged level
    // script is written again with the same bytes, and only the AI script,
    // whose bytes changed, is asked about.
    void anotherInstanceSavesThePair() {
        openPair();
        velmo::WritePairSafely(
            {QFile::encodeName(path("one.ai")).toStdString(), "ai changed\r\n"},
            {QFile::encodeName(path("one.script")).toStdString(), "script one\n"});
        QTRY_COMPARE(user_.diskQuestions.size(), 1);
        QVERIFY(user_.diskQuestions[0].contains(path("one.ai")));
        QVERIFY(!user_.diskQuestions[0].contains(path("one.script")));
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("ai changed\r\n"));
        Settle();
        QCOMPARE(user_.diskQuestions.size(), 1);
    }

    // In a folder whose name is no UTF-8 (which the library's watch cannot
    // take), an outside change is still noticed, and the editor's own save
    // is still no change.
    void changeInAFolderThatIsNoUtf8() {
        const std::string folder = QFile::encodeName(folder_.path()).toStdString() + "/caf\xe9";
        QVERIFY(::mkdir(folder.c_str(), 0755) == 0);
        const QString ai = velmo::FromLocalPath(folder + "/one.ai");
        velmo::WriteFileSafely(folder + "/one.ai", "ai\r\n");
        velmo::WriteFileSafely(folder + "/one.script", "script\r\n");
        user_.choose(ai);
        Form1->RzButton1Click();
        QCOMPARE(velmo::LocalPath(ScriptFileName), folder + "/one.ai");
        type(Form1->SynEdit1, "x");
        Form1->RzButton2Click();
        QTest::qWait(1500);
        QVERIFY(user_.diskQuestions.isEmpty());
        velmo::WriteFileSafely(folder + "/one.script", "changed\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(user_.diskQuestions.size(), 1, 5000);
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray("changed\r\n"));
    }

    // The editor's own saves replace the files by a rename; they are not
    // another program's changes.
    void ownSavesAskNothing() {
        openPair();
        type(Form1->SynEdit1, "a");
        Form1->RzButton2Click();
        Settle();
        type(Form1->SynEdit2, "b");
        Form1->Save1Click();
        user_.choose(path("two"));
        Form1->Saveas1Click();
        type(Form1->SynEdit1, "c");
        Form1->RzButton2Click();
        Settle();
        QVERIFY(user_.diskQuestions.isEmpty());
        QVERIFY(user_.questions.isEmpty());
        QCOMPARE(ReadAll(path("two.ai")), QByteArray("acai one\r\n"));
        QCOMPARE(ReadAll(path("one.script")), QByteArray("bscript one\n"));
    }

    // A save over a file another program changed since it was opened or
    // saved asks first, whether the editor had noticed the change (and the
    // user kept the text) or not yet.
    void saveAfterAnOutsideChangeAsks_data() {
        QTest::addColumn<bool>("noticedFirst");
        QTest::addColumn<bool>("replace");
        QTest::newRow("noticed and kept, then Yes") << true << true;
        QTest::newRow("noticed and kept, then No") << true << false;
        QTest::newRow("not noticed yet, Yes") << false << true;
        QTest::newRow("not noticed yet, No") << false << false;
    }
    void saveAfterAnOutsideChangeAsks() {
        QFETCH(bool, noticedFirst);
        QFETCH(bool, replace);
        openPair();
        type(Form1->SynEdit1, "mine ");
        user_.reload = DiskAnswer::Keep;
        user_.replace = replace;
        QVERIFY(WriteAs(Writer::RenameOver, path("one.ai"), "theirs"));
        if (noticedFirst)
            QTRY_COMPARE(user_.diskQuestions.size(), 1);
        Form1->RzButton2Click();
        QCOMPARE(user_.questions.size(), 1);
        QVERIFY(user_.questions[0].contains("changed on disk by another program since it was "
                                            "opened or saved:\n" +
                                            path("one.ai") + "\n"));
        QCOMPARE(ReadAll(path("one.ai")), replace ? QByteArray("mine ai one\r\n") : "theirs");
        QCOMPARE(ReadAll(path("one.script")),
                 replace ? QByteArray("script one\n") : "script one\n");
        QCOMPARE(ScriptModified, !replace);
        // Once saved, the next save asks nothing; after a No it asks again.
        Form1->RzButton2Click();
        QCOMPARE(user_.questions.size(), replace ? 1 : 2);
    }

    // "Yes" in the confirmation saves the same way: a No to saving over
    // the change leaves the dialog open.
    void confirmationYesAsksToo() {
        openPair();
        type(Form1->SynEdit1, "mine ");
        QVERIFY(WriteAs(Writer::InPlace, path("one.script"), "theirs"));
        user_.replace = false;
        bool stillOpen = false;
        QTimer::singleShot(300, Form1, [&] {
            stillOpen = Form2->isVisible();
            Form2->RzButton3->click();
        });
        QTimer::singleShot(50, Form1, [] { Form2->RzButton1->click(); });
        Form1->close();
        QVERIFY(stillOpen);
        QCOMPARE(user_.questions.size(), 1);
        QCOMPARE(ReadAll(path("one.script")), QByteArray("theirs"));
        QVERIFY(Form1->isVisible());
    }
};

QTEST_MAIN(DiskChangeTest)
#include "DiskChangeTest.moc"
