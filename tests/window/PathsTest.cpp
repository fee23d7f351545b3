// A pair in a folder whose name is no UTF-8 ("caf\xe9", as folders made on
// older systems are named), opened and saved by every road: the command
// line, the file dialogs (with real clicks), File ▸ Recent, a drop. Each
// reaches the very bytes of the path.

#include "app/Paths.h"
#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/OpenPair.h"
#include "app/PathDialog.h"
#include "app/Recent.h"
#include "app/Unit1.h"
#include "core/PathText.h"
#include "editing/ScriptEditor.h"
#include "tests/support/Files.h"
#include "tests/support/Windows.h"
#include "tests/window/Display.h"
#include "tests/window/Roads.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <fstream>
#include <functional>

#include <sys/stat.h>

namespace {

using velmo::test::RunTool;

std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The entry of the dialog's list that stands for `name` (bytes).
QListWidgetItem* Entry(velmo::PathDialog* dialog, const std::string& name) {
    for (int row = 0; row < dialog->entryList->count(); ++row) {
        QListWidgetItem* item = dialog->entryList->item(row);
        if (item->data(Qt::UserRole).toByteArray().toStdString() == name)
            return item;
    }
    return nullptr;
}

bool DoubleClick(velmo::PathDialog* dialog, QListWidgetItem* item) {
    return velmo::test::ClickAt(dialog->entryList->viewport(),
                                dialog->entryList->visualItemRect(item).center(), 2, 60);
}

} // namespace

class PathsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;
    std::string root_;   // the test's folder, as bytes
    std::string cafe_;   // its folder "caf\xe9"
    std::string ai_;     // the pair's .ai there
    std::string script_; // and its .script

    // Walks the program's file dialog with real clicks: from the test's
    // folder into "caf\xe9", then a double click on `file` there, or the
    // typed `typed` name and Enter.
    void walkTheDialog(const std::string& file, const QString& typed = {}) {
        auto* timer = new QTimer(Form1);
        timer->setInterval(50);
        int stage = 0;
        QObject::connect(timer, &QTimer::timeout, timer, [=, this]() mutable {
            auto* dialog =
                qobject_cast<velmo::PathDialog*>(velmo::test::VisibleWindowOf<velmo::PathDialog>());
            if (dialog == nullptr || !velmo::test::OnScreen(dialog))
                return;
            if (stage == 0) {
                dialog->showFolder(root_);
                QListWidgetItem* item = Entry(dialog, "caf\xe9");
                QVERIFY(item);
                QCOMPARE(item->text(), QString::fromUtf8("caf\xc3\xa9/"));
                QVERIFY(DoubleClick(dialog, item));
                stage = 1;
            } else if (stage == 1 && dialog->folder() == cafe_) {
                if (typed.isEmpty()) {
                    QListWidgetItem* item = Entry(dialog, file);
                    QVERIFY(item);
                    QVERIFY(DoubleClick(dialog, item));
                } else {
                    dialog->nameField->setFocus();
                    dialog->nameField->setText(typed);
                    QVERIFY(RunTool("xdotool", {"key", "Return"}));
                }
                stage = 2;
                timer->deleteLater();
            }
        });
        timer->start();
    }

private slots:
    void init() {
        root_ = QFile::encodeName(folder_.path()).toStdString();
        cafe_ = root_ + "/caf\xe9";
        ai_ = cafe_ + "/level.ai";
        script_ = cafe_ + "/level.script";
        ::mkdir(cafe_.c_str(), 0755);
        Write(ai_, "player\r\n{\r\n}\r\n");
        Write(script_, "level\r\n");
        Write(cafe_ + "/level.map", "{\n\"target\" \"alarm\"\n\"classname\" \"ai_trigger\"\n}\n");
        QVERIFY(user_.openWindows());
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }
    void cleanup() {
        velmo::SetFileDialogSeam({});
        user_.closeWindows();
        velmo::test::RemoveTree(folder_.path());
        QDir().mkpath(folder_.path());
    }

    void byTheOpenAndSaveDialogs() {
        velmo::SetFileDialogSeam({});
        walkTheDialog("level.ai");
        QVERIFY(velmo::test::Click(Form1->RzButton1));
        QTRY_VERIFY(!ScriptFileName.isEmpty());
        QCOMPARE(velmo::LocalPath(ScriptFileName), ai_);
        QCOMPARE(Form1->SynEdit2->bytes(), QByteArray("level\r\n"));
        QVERIFY(user_.errors.isEmpty());

        // Save as, a name typed in that folder.
        walkTheDialog({}, "saved");
        Form1->Saveas1Click();
        QCOMPARE(velmo::LocalPath(ScriptFileName), cafe_ + "/saved.ai");
        QCOMPARE(Read(cafe_ + "/saved.ai"), std::string("player\r\n{\r\n}\r\n"));
        QCOMPARE(Read(cafe_ + "/saved.script"), std::string("level\r\n"));

        // Open Map's dialog.
        walkTheDialog("level.map");
        QVERIFY(velmo::test::Click(Form1->Button1));
        QTRY_COMPARE(Form1->ListBox1, std::vector<std::string>{"alarm"});
        QVERIFY(user_.errors.isEmpty());
    }

    void byRecentAndADrop() {
        // The command line's road within the program, then Recent.
        Form1->openFiles({velmo::FromLocalPath(ai_), velmo::FromLocalPath(cafe_ + "/level.map")});
        QVERIFY2(user_.errors.isEmpty(), qPrintable(user_.errors.join("; ")));
        QCOMPARE(velmo::LocalPath(ScriptFileName), ai_);
        QTRY_COMPARE(Form1->ListBox1, std::vector<std::string>{"alarm"});
        QCOMPARE(velmo::LocalPath(velmo::RecentFiles::Entries().value(1)), ai_);
        QVERIFY(velmo::RecentFiles::Exists(velmo::RecentFiles::Entries().value(1)));
        Form1->pair().startUntitled();
        QVERIFY(RunTool("xdotool", {"key", "--delay", "80", "alt+f", "r", "2"}));
        QTRY_COMPARE(velmo::LocalPath(ScriptFileName), ai_);

        // A drop: the URL carries the byte escaped, as file managers send it.
        Form1->pair().startUntitled();
        QMimeData data;
        data.setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(root_) +
                                        "/caf%E9/level.script")});
        const QPoint at = Form1->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form1, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form1, &drop);
        QTRY_COMPARE(velmo::LocalPath(ScriptFileName), ai_);
        QVERIFY(user_.errors.isEmpty());
    }

    // The real program, given the path's bytes on its command line: it
    // opens the pair, and Ctrl+S writes what is typed to those bytes.
    void byTheCommandLine() {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The argument's bytes are made by the shell: the library would pass
        // the text of a path as UTF-8.
        program.start("sh", {"-c", "exec \"$0\" \"$1$(printf '\\351')/level.ai\"",
                             QStringLiteral(VELMO_PROGRAM), folder_.path() + "/caf"});
        QVERIFY(program.waitForStarted());
        QVERIFY(RunTool("timeout",
                        {"15", "xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid",
                         QString::number(program.processId()), "--name", "^Velmo Script Editor$"}));
        QTest::qWait(500);
        QVERIFY(RunTool("xdotool", {"type", "--delay", "30", "typed "}));
        QVERIFY(RunTool("xdotool", {"key", "ctrl+s"}));
        QTRY_COMPARE_WITH_TIMEOUT(Read(ai_), std::string("typed player\r\n{\r\n}\r\n"), 10000);
        program.kill();
        program.waitForFinished();
    }
};

QTEST_MAIN(PathsTest)
#include "PathsTest.moc"
