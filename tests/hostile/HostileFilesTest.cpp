// Hostile and damaged files through the real commands: Open Script, Save,
// Save as, Open Map and the wizard's map. Every case ends in the program's
// normal state or in its error box with the platform's message, and nothing
// on disk changes unless a save succeeded.

#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Question.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "core/ScriptFile.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit3.h"
#include "generate/Unit4.h"
#include "tests/hostile/Disk.h"
#include "tests/support/Windows.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <functional>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Names = std::vector<std::string>;
Q_DECLARE_METATYPE(Names)

namespace {

// Every byte value, `times` over; without CR the file has one line-end style.
QByteArray EveryByte(int times, bool withCR) {
    QByteArray bytes;
    for (int round = 0; round < times; ++round)
        for (int value = 0; value < 256; ++value)
            if (withCR || value != '\r')
                bytes.append(char(value));
    return bytes;
}

// One line of `size` bytes: printable text with a NUL and a high byte now
// and then, and no line end.
QByteArray LongLine(qsizetype size) {
    QByteArray line(size, 'x');
    for (qsizetype i = 0; i < size; i += 97)
        line[i] = char('a' + i % 26);
    for (qsizetype i = 5; i < size; i += 4099)
        line[i] = i % 2 ? '\0' : char(0xE9);
    return line;
}

QByteArray Lines(const QByteArray& line, int count) {
    return line.repeated(count);
}

QByteArray TriggerEntity(const QByteArray& name) {
    return "{\n\"target\" \"" + name + "\"\n\"classname\" \"ai_trigger\"\n}\n";
}

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray WrittenBack(const QByteArray& file) {
    const std::string_view bytes(file.constData(), std::size_t(file.size()));
    return Bytes(velmo::NormaliseLineEnds(bytes, velmo::DetectLineEndStyle(bytes)));
}

// What the main window shows of the pair and of the last map.
struct WindowState {
    QString fileName;
    bool modified;
    QString namePane;
    QString modifiedPane;
    QByteArray left;
    QByteArray right;
    Names triggers;
    Names ais;
    QString scanPane;

    static WindowState Now() {
        return {ScriptFileName,
                ScriptModified,
                Form1->RzStatusPane1->text(),
                Form1->RzStatusPane2->text(),
                Form1->SynEdit1->bytes(),
                Form1->SynEdit2->bytes(),
                Form1->ListBox1,
                Form1->ListBox2,
                Form1->RzStatusPane3->text()};
    }
    bool operator==(const WindowState&) const = default;
};

using Change = velmo::test::User::Change;

// Puts at `path` something that is no regular file: a named pipe nobody
// writes to, a link to an endless device or to an empty one, or a socket.
bool MakeSpecialFile(const QString& kind, const QString& path) {
    const QByteArray where = QFile::encodeName(path);
    if (kind == "pipe")
        return ::mkfifo(where.constData(), 0600) == 0;
    if (kind == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd < 0 || std::size_t(where.size()) >= sizeof address.sun_path)
            return false;
        std::copy(where.begin(), where.end(), address.sun_path);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    return QFile::link("/dev/" + kind, path);
}

void SpecialFileKinds() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("link to /dev/urandom") << "urandom";
    QTest::newRow("link to /dev/null") << "null";
    QTest::newRow("socket") << "socket";
}

QString NotRegular(const QString& path) {
    return "Cannot open file \"" + path + "\". not a regular file.";
}

} // namespace

Q_DECLARE_METATYPE(Change)

class HostileFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // What the user chooses in the next file dialogs, with what happens to
    // the disk between choosing and the command reading the file.
    velmo::test::User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

    void choose(const QString& path, Change change = {}) { user_.choose(path, std::move(change)); }

    // New Script with "left" unmodified in the editor, the wizard on a map
    // of one trigger and its skeleton asked for; `change` happens to the map
    // between Browse and Finish.
    void finishWizardOnAMapThatChanges(const std::function<void()>& change) {
        QVERIFY(WriteAll(path("level.map"), TriggerEntity("door")));
        Form1->SynEdit1->replaceSelectionText("left");
        Form1->setScriptModified(false);
        Form1->RzButton3Click();
        Form3->RzButton1->click();
        choose(path("level.map"));
        Form3->Button1->click();
        Form3->Button2->click();
        Form3->CheckBox3->setChecked(true);
        change();
        Form3->Button3->click();
    }

    void verifyNormalState() {
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form2->isVisible());
        QVERIFY(!Form4->isVisible());
        QVERIFY(!user_.hasChoicesLeft());
    }

private slots:
    void init() {
        QVERIFY(folder_.isValid());
        QVERIFY(user_.openWindows());
        Form3->finishPauseMs = 10;
        Form4->Timer1->setInterval(10);
    }
    void cleanup() {
        user_.closeWindows();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    // Whatever the bytes, the editors hold them exactly, and Save writes
    // them back by the file format: byte for byte when the file uses one
    // line-end style.
    void openAndSaveAScriptPair_data() {
        QTest::addColumn<QByteArray>("ai");
        QTest::addColumn<QByteArray>("script");
        const QByteArray small = "level script\r\n";
        // clang-format off
        QTest::newRow("binary, every byte but CR") << EveryByte(64, false) << EveryByte(3, false);
        QTest::newRow("binary, every byte")        << EveryByte(64, true)  << small;
        QTest::newRow("ten-megabyte line, left")   << LongLine(10 << 20)   << small;
        QTest::newRow("ten-megabyte line, right")  << small                << LongLine(10 << 20) + "\n";
        QTest::newRow("a million empty LF lines")  << Lines("\n", 1000000) << Lines("\r\n", 1000000);
        QTest::newRow("a million lone CRs")        << Lines("\r", 1000000) << QByteArray();
        // clang-format on
    }
    void openAndSaveAScriptPair() {
        QFETCH(QByteArray, ai);
        QFETCH(QByteArray, script);
        QVERIFY(WriteAll(path("pair.ai"), ai));
        QVERIFY(WriteAll(path("pair.script"), script));
        const auto before = Snapshot(folder_.path());

        choose(path("pair.ai"));
        Form1->RzButton1Click();
        QVERIFY(user_.errors.isEmpty());
        verifyNormalState();
        QCOMPARE(Snapshot(folder_.path()), before);
        QVERIFY(Form1->SynEdit1->bytes() == ai);
        QVERIFY(Form1->SynEdit2->bytes() == script);
        QCOMPARE(ScriptFileName, path("pair.ai"));
        QVERIFY(!ScriptModified);

        Form1->RzButton2Click();
        QVERIFY(user_.errors.isEmpty());
        QVERIFY(ReadAll(path("pair.ai")) == WrittenBack(ai));
        QVERIFY(ReadAll(path("pair.script")) == WrittenBack(script));
        QVERIFY(Form1->SynEdit1->bytes() == ai);
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files),
                 (QStringList{"pair.ai", "pair.script"}));
        QVERIFY(!ScriptModified);
    }

    // Open Map reads any bytes as lines and finds the names among them.
    void openAHostileMap_data() {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<Names>("triggers");
        QTest::addColumn<Names>("ais");
        const QByteArray odd("\x01\xff\x00\x80name", 8);
        // clang-format off
        QTest::newRow("binary noise")               << EveryByte(256, true) << Names{} << Names{};
        QTest::newRow("binary bytes in a name")     << EveryByte(4, true) + "\n" + TriggerEntity(odd) + EveryByte(4, true)
                                                    << Names{odd.toStdString()} << Names{};
        QTest::newRow("ten-megabyte line first")    << LongLine(10 << 20) + "\n" + TriggerEntity("door")
                                                    << Names{"door"} << Names{};
        QTest::newRow("ten-megabyte name")          << TriggerEntity(QByteArray(10 << 20, 'n'))
                                                    << Names{std::string(10 << 20, 'n')} << Names{};
        QTest::newRow("a million empty lines")      << Lines("\r\n", 1000000) + "\"ainame\" \"far\"\r\n\"classname\" \"ai_soldier\""
                                                    << Names{} << Names{"far"};
        // clang-format on
    }
    void openAHostileMap() {
        QFETCH(QByteArray, map);
        QFETCH(Names, triggers);
        QFETCH(Names, ais);
        QVERIFY(WriteAll(path("level.map"), map));
        Form1->SynEdit1->replaceSelectionText("left");
        const auto before = Snapshot(folder_.path());

        choose(path("level.map"));
        Form1->Button1Click();
        QVERIFY(user_.errors.isEmpty());
        verifyNormalState();
        QCOMPARE(Form1->RzStatusPane3->text(), QString("Idle"));
        QCOMPARE(Form1->ListBox1, triggers);
        QCOMPARE(Form1->ListBox2, ais);
        QCOMPARE(Form1->PopupMenu1->actions().size(), 2);
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("left"));
        QCOMPARE(Snapshot(folder_.path()), before);
    }

    // Open Script drops a failure to read the ".ai" silently and changes
    // nothing; a level script that cannot be read leaves the right editor
    // empty. No case shows a message.
    void openScriptWhileTheFilesChange_data() {
        QTest::addColumn<QString>("changed"); // the file that changes after choosing
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("opens");
        const Change remove = [](const QString& p) { QVERIFY(QFile::remove(p)); };
        const Change toFolder = [](const QString& p) {
            QVERIFY(QFile::remove(p));
            QVERIFY(QDir().mkdir(p));
        };
        // clang-format off
        QTest::newRow(".ai deleted")                      << "pair.ai"     << remove   << false;
        QTest::newRow(".ai replaced by a folder")         << "pair.ai"     << toFolder << false;
        QTest::newRow(".script deleted")                  << "pair.script" << remove   << true;
        QTest::newRow(".script replaced by a folder")     << "pair.script" << toFolder << true;
        // clang-format on
    }
    void openScriptWhileTheFilesChange() {
        QFETCH(QString, changed);
        QFETCH(Change, change);
        QFETCH(bool, opens);
        QVERIFY(WriteAll(path("pair.ai"), "new left"));
        QVERIFY(WriteAll(path("pair.script"), "new right"));
        Form1->SynEdit1->replaceSelectionText("old left");
        Form1->SynEdit2->replaceSelectionText("old right");
        Form1->setScriptModified(false);
        const WindowState before = WindowState::Now();

        choose(path("pair.ai"), [&](const QString&) { change(path(changed)); });
        Form1->RzButton1Click();
        QVERIFY(user_.errors.isEmpty());
        verifyNormalState();
        if (!opens) {
            QVERIFY(WindowState::Now() == before);
            return;
        }
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("new left"));
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray());
        QCOMPARE(ScriptFileName, path("pair.ai"));
        QVERIFY(!ScriptModified);
    }

    void openMapWhileTheFileChanges_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("reason");
        // clang-format off
        QTest::newRow("deleted")              << Change([](const QString& p) { QFile::remove(p); })
                                              << "No such file or directory";
        QTest::newRow("replaced by a folder") << Change([](const QString& p) { QFile::remove(p); QDir().mkdir(p); })
                                              << "Is a directory";
        // clang-format on
    }
    void openMapWhileTheFileChanges() {
        QFETCH(Change, change);
        QFETCH(QString, reason);
        QVERIFY(WriteAll(path("level.map"), TriggerEntity("door")));
        QVERIFY(WriteAll(path("other.map"), TriggerEntity("gate")));
        choose(path("other.map"));
        Form1->Button1Click();
        Form1->SynEdit1->replaceSelectionText("left");

        choose(path("level.map"), change);
        Form1->Button1Click();
        QCOMPARE(user_.errors,
                 QStringList{"Cannot open file \"" + path("level.map") + "\". " + reason + "."});
        verifyNormalState();
        QVERIFY(Form1->ListBox1.empty());
        QVERIFY(Form1->PopupMenu1->actions().isEmpty());
        QCOMPARE(Form1->RzStatusPane3->text(), QString("Idle"));
        QVERIFY(Form1->Button1->isEnabled());
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("left"));
    }

    // Anything that is not a regular file is refused at once with the
    // standard error box; nothing waits for a writer or reads without end.
    void openMapOnASpecialFile_data() { SpecialFileKinds(); }
    void openMapOnASpecialFile() {
        QFETCH(QString, kind);
        QVERIFY(MakeSpecialFile(kind, path("level.map")));
        choose(path("level.map"));
        Form1->Button1Click();
        QCOMPARE(user_.errors, QStringList{NotRegular(path("level.map"))});
        verifyNormalState();
        QVERIFY(Form1->ListBox1.empty());
        QVERIFY(Form1->Button1->isEnabled());
    }

    // Either file of the pair standing there unreadable is said in the error
    // box, even though Open drops a missing file silently. An unreadable
    // ".ai" changes nothing; beside an unreadable ".script" the pair opens
    // without a name, so that Save asks for one and never replaces the file
    // the user has not seen.
    void openScriptOnAnUnreadableFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("unread"); // which file of the pair
        for (const char* file : {"pair.ai", "pair.script"}) {
            for (const char* kind : {"pipe", "zero", "urandom", "null", "socket"})
                QTest::addRow("%s is %s", file, kind) << kind << file;
            QTest::addRow("%s cannot be read (mode 0200)", file) << "0200" << file;
        }
    }
    void openScriptOnAnUnreadableFile() {
        QFETCH(QString, kind);
        QFETCH(QString, unread);
        if (kind == "0200" && geteuid() == 0)
            QSKIP("running as root, which reads a file of any mode");
        QVERIFY(WriteAll(path("pair.ai"), "new left"));
        QVERIFY(WriteAll(path("pair.script"), "new right"));
        QVERIFY(QFile::remove(path(unread)));
        if (kind == "0200") {
            QVERIFY(WriteAll(path(unread), "unread"));
            QVERIFY(QFile::setPermissions(path(unread), QFile::WriteOwner));
        } else {
            QVERIFY(MakeSpecialFile(kind, path(unread)));
        }
        Form1->SynEdit1->replaceSelectionText("old left");
        Form1->SynEdit2->replaceSelectionText("old right");
        Form1->setScriptModified(false);
        const WindowState before = WindowState::Now();
        const auto disk = Snapshot(folder_.path());

        choose(path("pair.ai"));
        Form1->RzButton1Click();
        const QString reason = kind == "0200" ? "Permission denied." : "not a regular file.";
        QCOMPARE(user_.errors, QStringList{"Cannot open file \"" + path(unread) + "\". " + reason});
        verifyNormalState();
        if (unread == "pair.ai") {
            QVERIFY(WindowState::Now() == before);
        } else {
            QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("new left"));
            QCOMPARE(Form1->SynEdit2->bytes(), QByteArray());
            QVERIFY(ScriptFileName.isEmpty());
            QCOMPARE(Form1->RzStatusPane1->text(), QString("Untitled_Script"));
            QVERIFY(!ScriptModified);
        }

        // Save asks for a name; cancelled, nothing on disk has changed.
        user_.dialogTitles.clear();
        choose({});
        Form1->RzButton2Click();
        QCOMPARE(user_.dialogTitles, QStringList{"Save Script"});
        QCOMPARE(Snapshot(folder_.path()), disk);
    }

    // Browse takes only a regular file as the wizard's map.
    void wizardRefusesASpecialFile_data() { SpecialFileKinds(); }
    void wizardRefusesASpecialFile() {
        QFETCH(QString, kind);
        QVERIFY(MakeSpecialFile(kind, path("level.map")));
        Form1->RzButton3Click();
        Form3->RzButton1->click();
        choose(path("level.map"));
        Form3->Button1->click();
        QVERIFY(!Form3->Button2->isEnabled());
        QVERIFY(MapFileName.isEmpty());
        QVERIFY(user_.errors.isEmpty());
        Form3->RzButton4->click();
        verifyNormalState();
    }

    // The wizard's map turns into a special file before the loading dialog
    // reads it: the error box at once, then the main window as it was.
    void wizardMapReplacedByASpecialFile_data() { SpecialFileKinds(); }
    void wizardMapReplacedByASpecialFile() {
        QFETCH(QString, kind);
        finishWizardOnAMapThatChanges([&] {
            QVERIFY(QFile::remove(path("level.map")));
            QVERIFY(MakeSpecialFile(kind, path("level.map")));
        });
        QTRY_COMPARE(user_.errors, QStringList{NotRegular(path("level.map"))});
        QTRY_VERIFY(Form1->isVisible());
        verifyNormalState();
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("left"));
        QVERIFY(ScriptFileName.isEmpty());
        QCOMPARE(QDir(folder_.path()).entryList({"*.ai", "*.script"}), QStringList{});
    }

    // The wizard's map turns into a folder before the loading dialog reads
    // it: the error box, then the main window as it was; nothing is written.
    void wizardMapReplacedByAFolder() {
        finishWizardOnAMapThatChanges([&] {
            QVERIFY(QFile::remove(path("level.map")));
            QVERIFY(QDir().mkdir(path("level.map")));
        });
        QTRY_COMPARE(user_.errors, QStringList{"Cannot open file \"" + path("level.map") +
                                               "\". Is a directory."});
        QTRY_VERIFY(Form1->isVisible());
        verifyNormalState();
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("left"));
        QVERIFY(ScriptFileName.isEmpty());
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files), QStringList{});
    }

    // Names that a shell or a careless quoting would break: every command
    // takes them as they are, and failure messages show them whole.
    void awkwardPaths_data() {
        QTest::addColumn<QString>("name"); // folder and base name
        // clang-format off
        QTest::newRow("blanks")       << "my levels/level one";
        QTest::newRow("quotes")       << "say \"hi\"/it's \"the\" level";
        QTest::newRow("non-ASCII")    << QString::fromUtf8("niveaux é/été");
        QTest::newRow("leading dash") << "-levels/-level";
        QTest::newRow("only a dash")  << "-/-";
        // clang-format on
    }
    void awkwardPaths() {
        QFETCH(QString, name);
        const QString base = path(name);
        QVERIFY(QDir().mkpath(QFileInfo(base).path()));

        Form1->SynEdit1->replaceSelectionText("ai text");
        Form1->SynEdit2->replaceSelectionText("level text");
        choose(base);
        Form1->Saveas1Click();
        QVERIFY(user_.errors.isEmpty());
        QCOMPARE(ScriptFileName, base + ".ai");
        QCOMPARE(Form1->RzStatusPane1->text(), base + ".ai");
        QCOMPARE(ReadAll(base + ".ai"), QByteArray("ai text"));
        QCOMPARE(ReadAll(base + ".script"), QByteArray("level text"));

        Form1->setScriptModified(false);
        Form1->SynEdit1->clearAll();
        Form1->SynEdit2->clearAll();
        choose(base + ".ai");
        Form1->RzButton1Click();
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("ai text"));
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray("level text"));

        QVERIFY(WriteAll(base + ".map", TriggerEntity("door")));
        choose(base + ".map");
        Form1->Button1Click();
        QCOMPARE(Form1->ListBox1, Names{"door"});

        choose(base + " gone.map");
        Form1->Button1Click();
        choose(base + "/none/x.ai");
        Form1->Saveas1Click();
        QCOMPARE(user_.errors,
                 (QStringList{
                     "Cannot open file \"" + base + " gone.map\". No such file or directory.",
                     "Cannot create file \"" + base + "/none/x.ai\". No such file or directory."}));
        QCOMPARE(ScriptFileName, base + ".ai");
        verifyNormalState();
    }

    // A pair whose names are symbolic links: saving replaces the contents of
    // the files they point to and keeps the links as they are.
    void symbolicLinks() {
        QVERIFY(QDir().mkpath(path("real")));
        QVERIFY(QDir().mkpath(path("links")));
        QVERIFY(WriteAll(path("real/pair.ai"), "old ai\n"));
        QVERIFY(WriteAll(path("real/pair.script"), "old script\n"));
        QVERIFY(QFile::link("../real/pair.ai", path("links/pair.ai")));
        QVERIFY(QFile::link(path("real/pair.script"), path("links/pair.script")));
        const QStringList realFiles =
            QDir(path("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        choose(path("links/pair.ai"));
        Form1->RzButton1Click();
        QCOMPARE(Form1->SynEdit1->bytes(), QByteArray("old ai\n"));
        Form1->SynEdit1->setCaret(1, 0);
        Form1->SynEdit1->replaceSelectionText("new ai");
        Form1->SynEdit2->setCaret(1, 0);
        Form1->SynEdit2->replaceSelectionText("new script");
        Form1->RzButton2Click();
        QVERIFY(user_.errors.isEmpty());

        QCOMPARE(QFileInfo(path("links/pair.ai")).symLinkTarget(), path("real/pair.ai"));
        QCOMPARE(QFile::symLinkTarget(path("links/pair.script")), path("real/pair.script"));
        QVERIFY(QFileInfo(path("links/pair.ai")).isSymLink());
        QVERIFY(QFileInfo(path("links/pair.script")).isSymLink());
        QCOMPARE(ReadAll(path("real/pair.ai")), QByteArray("old ai\nnew ai"));
        QCOMPARE(ReadAll(path("real/pair.script")), QByteArray("old script\nnew script"));
        QCOMPARE(
            QDir(path("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            realFiles);
        QCOMPARE(
            QDir(path("links")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"pair.ai", "pair.script"}));
        QVERIFY(!ScriptModified);

        // Links to files that do not exist yet: Save as creates the targets.
        QVERIFY(QFile::link("../real/new.ai", path("links/new.ai")));
        QVERIFY(QFile::link("../real/new.script", path("links/new.script")));
        choose(path("links/new.ai"));
        Form1->Saveas1Click();
        QVERIFY(user_.errors.isEmpty());
        QVERIFY(QFileInfo(path("links/new.ai")).isSymLink());
        QVERIFY(QFileInfo(path("links/new.script")).isSymLink());
        QCOMPARE(ReadAll(path("real/new.ai")), QByteArray("old ai\nnew ai"));
        QCOMPARE(ReadAll(path("real/new.script")), QByteArray("old script\nnew script"));
    }
};

QTEST_MAIN(HostileFilesTest)
#include "HostileFilesTest.moc"
