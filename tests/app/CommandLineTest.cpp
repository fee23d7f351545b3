/*
 * Drives the main window as a user's command line or drag would and checks what it then holds: the
 * open script pair, the trigger list, the status texts and the reported errors. Before each test
 * or data row a temporary folder is filled afresh, made the current one and the windows are
 * opened; afterwards all of that is undone. Results are read from globals such as ScriptFileName,
 * ScriptModified and Form1, so a test depends on that fresh start. Expected texts carry "%1" for
 * the folder, whose path is known only at run time, and are filled in just before use.
 */
#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "desktop/ProgramInfo.h"
#include "editing/ScriptEditor.h"
#include "editing/ScriptLexer.h"
#include "tests/support/Windows.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <vector>

using Names = std::vector<std::string>;
// QTest carries Names in a data column as a meta type; the macro has to stand outside every
// namespace.
Q_DECLARE_METATYPE(Names)

namespace {

using velmo::test::AnswerConfirmation;
using velmo::test::WriteAll;

// Compared as a whole vector, so another order or a repeated name fails as well.
const Names kSmallMapTriggers{"door_b", "alarm"};

// Drops the files onto `target` as a file manager's drag would.
bool Drop(QWidget* target, const QStringList& files) {
    // The events keep only a pointer to the data. It can live on the stack because sendEvent
    // returns after the event has been handled.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    // The drop is sent only after the enter event was accepted, so false means that either of the
    // two was refused.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

// `velmo FILE...` and files dropped onto the window: what opens, and what is
// reported.
class CommandLineTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;
    QString started_;

    QString path(const QString& name) const { return folder_.filePath(name); }
    // Takes its text by value because replace changes it in place; a text without "%1" comes back
    // as it was.
    QString filled(QString text) const { return text.replace("%1", folder_.path()); }

private slots:
    // Runs once, before the first init moves into the temporary folder, so cleanup can return to
    // the real starting folder.
    void initTestCase() { started_ = QDir::currentPath(); }
    void init() {
        QVERIFY(folder_.isValid());
        // The files end in CR LF, LF or no line end, and the tests compare exact bytes, so a
        // converted or added line end would show.
        QVERIFY(WriteAll(path("one.ai"), "ai one\r\n"));
        QVERIFY(WriteAll(path("one.script"), "script one\n"));
        QVERIFY(WriteAll(path("two.ai"), "ai two"));
        QVERIFY(WriteAll(path("-odd.ai"), "odd"));
        QVERIFY(WriteAll(path("lone.script"), "no ai beside it"));
        QVERIFY(WriteAll(path("notes.txt"), "notes"));
        // A folder with a script's extension: the name alone looks fine, and only the opening can
        // fail.
        QVERIFY(QDir(folder_.path()).mkdir("folder.ai"));
        QVERIFY(QFile::copy(VELMO_FIXTURES "/maps/small.map", path("one.map")));
        QVERIFY(QFile::copy(VELMO_FIXTURES "/maps/empty_of_names.map", path("other.map")));
        // The rows with relative paths, such as "one.ai", resolve against this folder.
        QVERIFY(QDir::setCurrent(folder_.path()));
        QVERIFY(user_.openWindows());
    }
    void cleanup() {
        user_.closeWindows();
        // Leaves the folder before deleting it, since some systems refuse to remove the current
        // one.
        QDir::setCurrent(started_);
        // The files have to go: in the next init, QFile::copy does not overwrite and mkdir returns
        // false for a folder that exists.
        QDir(folder_.path()).removeRecursively();
        // The folder_ object lives as long as the test class, so its directory is made again,
        // empty, for the next init.
        QDir().mkpath(folder_.path());
    }

    // The arguments after the program's name, "%1" standing for the folder
    // (also the current one), and what the window shows afterwards.
    void arguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("name");    // ScriptFileName
        QTest::addColumn<QByteArray>("left"); // SynEdit1
        QTest::addColumn<Names>("triggers");  // ListBox1 after Open Map
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("help");
        // Both places are filled by one two-argument arg call, which does not look at inserted
        // text again: arg("%1", "none.ai") gives "%1/none.ai", still open for filled(). Chained
        // calls would put the second text into the "%1" just inserted.
        const QString missing = "Cannot open file \"%1/%2\". No such file or directory.";
        // clang-format off
        QTest::newRow("pair")                   << QStringList{"%1/one.ai"} << "%1/one.ai" << QByteArray("ai one\r\n") << Names{} << QStringList{} << false;
        QTest::newRow("pair by its level script") << QStringList{"%1/one.script"} << "%1/one.ai" << QByteArray("ai one\r\n") << Names{} << QStringList{} << false;
        QTest::newRow("map")                    << QStringList{"%1/one.map"} << "" << QByteArray() << kSmallMapTriggers << QStringList{} << false;
        QTest::newRow("missing file")           << QStringList{"%1/none.ai"} << "" << QByteArray() << Names{} << QStringList{missing.arg("%1", "none.ai")} << false;
        QTest::newRow("missing map")            << QStringList{"%1/none.map"} << "" << QByteArray() << Names{} << QStringList{missing.arg("%1", "none.map")} << false;
        // The error names the .ai file that is lacking, not the .script file that was given.
        QTest::newRow("level script without its .ai") << QStringList{"%1/lone.script"} << "" << QByteArray() << Names{} << QStringList{missing.arg("%1", "lone.ai")} << false;
        QTest::newRow("another kind of file")   << QStringList{"%1/notes.txt"} << "" << QByteArray() << Names{} << QStringList{"Cannot open file \"%1/notes.txt\". It is no AI script (.ai), level script (.script) or map (.map) file."} << false;
        QTest::newRow("a folder")               << QStringList{"%1/folder.ai"} << "" << QByteArray() << Names{} << QStringList{"Cannot open file \"%1/folder.ai\". Is a directory."} << false;
        QTest::newRow("two files: two pairs")   << QStringList{"%1/one.ai", "%1/two.ai"} << "%1/one.ai" << QByteArray("ai one\r\n") << Names{} << QStringList{"Cannot open file \"%1/two.ai\". \"%1/one.ai\" is opened, and only one script pair can be open at a time."} << false;
        QTest::newRow("two files: two maps")    << QStringList{"%1/one.map", "%1/other.map"} << "" << QByteArray() << kSmallMapTriggers << QStringList{"Cannot open file \"%1/other.map\". \"%1/one.map\" is opened, and only one map can be open at a time."} << false;
        // Both names lead to the same pair, so the second is no conflict and reports nothing.
        QTest::newRow("two files of one pair")  << QStringList{"%1/one.script", "%1/one.ai"} << "%1/one.ai" << QByteArray("ai one\r\n") << Names{} << QStringList{} << false;
        QTest::newRow("a pair plus its map")    << QStringList{"%1/one.map", "%1/one.ai"} << "%1/one.ai" << QByteArray("ai one\r\n") << kSmallMapTriggers << QStringList{} << false;
        QTest::newRow("a good file, a bad one") << QStringList{"%1/none.map", "%1/one.ai"} << "%1/one.ai" << QByteArray("ai one\r\n") << Names{} << QStringList{missing.arg("%1", "none.map")} << false;
        // No folder "sub" exists, so where the system looks up every folder of a path, this passes
        // only if ".." is resolved in the text first. The name shown is the full path.
        QTest::newRow("relative paths")         << QStringList{"one.ai", "./sub/../one.map"} << "%1/one.ai" << QByteArray("ai one\r\n") << kSmallMapTriggers << QStringList{} << false;
        QTest::newRow("a file after --")        << QStringList{"--", "-odd.ai"} << "%1/-odd.ai" << QByteArray("odd") << Names{} << QStringList{} << false;
        // The same name as in the row above, but without "--" it counts as an option and is
        // dropped without an error.
        QTest::newRow("unknown option skipped") << QStringList{"-odd.ai", "two.ai"} << "%1/two.ai" << QByteArray("ai two") << Names{} << QStringList{} << false;
        QTest::newRow("--help")                 << QStringList{"%1/one.ai", "--help"} << "" << QByteArray() << Names{} << QStringList{} << true;
        // clang-format on
    }
    void arguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, name);
        QFETCH(QByteArray, left);
        QFETCH(Names, triggers);
        QFETCH(QStringList, errors);
        QFETCH(bool, help);
        QStringList argv{"velmo"};
        for (const QString& argument : arguments)
            argv << filled(argument);

        // As the program's entry point does: --help and --version first,
        // then the files once the windows are up.
        std::vector<QByteArray> bytes;
        // Points into the buffers of `bytes`, which therefore has to outlive the call below.
        std::vector<const char*> raw;
        for (const QString& argument : argv)
            bytes.push_back(QFile::encodeName(argument));
        for (const QByteArray& argument : bytes)
            raw.push_back(argument.constData());
        // Unlike a real argv, `raw` has no closing null pointer; the count, which includes the
        // program's name, bounds it.
        const std::optional<std::string> info =
            velmo::InfoOptionText(static_cast<int>(raw.size()), raw.data());
        QCOMPARE(bool(info), help);
        if (info)
            QVERIFY(QByteArray::fromStdString(*info).startsWith(
                "Usage: velmo [--help | --version] [FILE...]\n"));
        else
            Form1->openFiles(velmo::FileArguments(argv));

        // These checks also run for the --help row, where no file was opened and the window must
        // still be untouched.
        QCOMPARE(ScriptFileName, filled(name));
        QCOMPARE(Form1->RzStatusPane1->text(), name.isEmpty() ? "Untitled_Script" : filled(name));
        QCOMPARE(Form1->SynEdit1->bytes(), left);
        QVERIFY(!ScriptModified);
        QCOMPARE(Form1->ListBox1, triggers);
        QCOMPARE(Form1->RzStatusPane3->text(), triggers.empty() ? QString() : QString("Idle"));
        QStringList expected;
        for (const QString& error : errors)
            expected << filled(error);
        // Compares the whole list, so an extra, missing or reordered message fails too.
        QCOMPARE(user_.errors, expected);
        QVERIFY(Form1->isVisible());
    }

    // Both editors colour the extended game's directives in their own style,
    // whether between blocks or among actions.
    void directivesColouredInBothEditors() {
        WriteAll(path("skills.ai"), "player\n{\n\tspawn\n\t{\n#if g_gameskill >= 2\n\t\twait 5\n"
                                    "#endif\n\t}\n}\n");
        WriteAll(path("skills.script"), "#if g_gameskill == 0\nlift\n{\n}\n#else\ndoor\n{\n}\n"
                                        "#endif\n");
        Form1->openFiles({path("skills.ai")});
        QCOMPARE(ScriptFileName, path("skills.ai"));
        const int directive = int(velmo::StyleId::Directive);
        for (ScriptEditor* editor : {Form1->SynEdit1, Form1->SynEdit2}) {
            // Scintilla styles text lazily; 0 to -1 styles the whole document, so that StyleAt
            // reads finished styles.
            editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
            const QByteArray text = editor->bytes();
            // Visits each "#": two in skills.ai, three in skills.script. Scintilla positions count
            // bytes, as the offsets here do.
            for (qsizetype at = text.indexOf('#'); at >= 0; at = text.indexOf('#', at + 1))
                QCOMPARE(velmo::ScriptLexer::StyleAt(*editor, long(at)), directive);
            // The condition after the keyword has to share the style, not just the "#" word.
            QCOMPARE(velmo::ScriptLexer::StyleAt(*editor, long(text.indexOf("g_gameskill"))),
                     directive);
            // Guards against a lexer that gives the directive style to everything.
            QVERIFY(velmo::ScriptLexer::StyleAt(*editor, long(text.indexOf('{'))) != directive);
            // Red is the lowest byte: 0x0050a0 is red a0, green 50, blue 00.
            QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, directive),
                     long(0x0050a0)); // BGR
        }
    }

    // Opening a pair from outside the dialog asks first, as Open does, when
    // the open pair has unsaved changes.
    void unsavedChangesAreAskedAbout_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Cancel keeps the text") << "Cancel" << false;
        QTest::newRow("No opens the file") << "No" << true;
    }
    void unsavedChangesAreAskedAbout() {
        QFETCH(QString, button);
        QFETCH(bool, opens);
        Form1->SynEdit1->setFocus();
        QTest::keyClicks(Form1->SynEdit1, "typed");
        // Arranged before openFiles, because the question comes up inside that call and the checks
        // follow it directly.
        AnswerConfirmation(QStringList{button});
        Form1->openFiles({path("one.ai")});
        QCOMPARE(Form1->SynEdit1->bytes(), opens ? QByteArray("ai one\r\n") : QByteArray("typed"));
        // Cancel leaves the typed text unsaved and the pair unnamed; No discards it, and the newly
        // opened pair counts as unmodified.
        QCOMPARE(ScriptModified, !opens);
        QCOMPARE(ScriptFileName, opens ? path("one.ai") : QString());
    }

    // A file manager's files dropped onto an editor open as from the command
    // line; the editor does not take the file's name as text.
    void droppedFilesOpen() {
        QVERIFY(Drop(Form1->SynEdit2->viewport(), {path("one.ai"), path("one.map")}));
        // QTRY_COMPARE keeps the event loop running until the value fits or time runs out, so the
        // files may open after the drop event has returned.
        QTRY_COMPARE(ScriptFileName, path("one.ai"));
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("ai one\r\n"));
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray("script one\n"));
        QTRY_COMPARE(Form1->ListBox1, kSmallMapTriggers);
        QVERIFY(!ScriptModified);

        // Dropped on the window itself this time. No answer is arranged, as the open pair was just
        // found unmodified.
        QVERIFY(Drop(Form1, {path("two.ai"), path("notes.txt")}));
        QTRY_COMPARE(ScriptFileName, path("two.ai"));
        QCOMPARE(user_.errors.size(), 1);
        QVERIFY(
            user_.errors[0].startsWith(QString("Cannot open file \"%1\".").arg(path("notes.txt"))));
    }

    // While a scan runs, the commands that change the lists or the pair are
    // off; so is a drop.
    void noDropDuringAScan() {
        bool refused = false;
        QTimer probe;
        // With interval 0 the timer fires whenever messages are processed, which during a scan
        // means at its pumping points.
        probe.setInterval(0);
        connect(&probe, &QTimer::timeout, this, [&] {
            // Tries a drop at each firing while the status reads "Loading", until one is refused.
            if (Form1->RzStatusPane3->text().startsWith("Loading") && !refused)
                refused = !Drop(Form1->SynEdit1->viewport(), {path("one.ai")});
        });
        probe.start();
        Form1->openMapNamed(path("one.map"));
        probe.stop();
        QVERIFY(refused);
        // Lets queued work run, so that a drop taken for later opening would show in the next
        // check.
        QCoreApplication::processEvents();
        // Also catches a drop accepted at one firing although a later one was refused.
        QVERIFY(ScriptFileName.isEmpty());
    }
};

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
