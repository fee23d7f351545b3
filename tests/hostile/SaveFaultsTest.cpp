// Faults while saving the pair: a full disk, a folder without write
// permission, a folder that has gone. Each shows the error box with the
// platform's text, leaves the old files intact, keeps both editors' texts
// and leaves the pair marked modified.

#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editing/ScriptEditor.h"
#include "tests/hostile/Disk.h"
#include "tests/support/Windows.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <optional>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr int kDiskBytes = 256 * 1024;

// What this process holds open below `folder`, deleted files included, as
// /proc/self/fd shows it.
QStringList OpenFilesBelow(const QString& folder) {
    QStringList open;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(folder + "/"))
            open << target;
    }
    return open;
}

} // namespace

class SaveFaultsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;
    QString mounted_;

    QString path(const QString& name) const { return folder_.filePath(name); }

    // Mounts a disk of 256 KB of its own at `folder`; only root may. Returns
    // why it could not, or nothing.
    QString mountSmallDisk(const QString& folder, int bytes = kDiskBytes) {
        if (geteuid() != 0)
            return "mounting a small disk needs root";
        if (!QDir().mkpath(folder))
            return "cannot make the mount point";
        const QByteArray where = QFile::encodeName(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes);
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) != 0)
            return "cannot mount a small disk here: " +
                   QString::fromLocal8Bit(std::strerror(errno));
        mounted_ = folder;
        return {};
    }

    // Opens the pair `ai`, `script` from `folder` and changes both texts.
    void openAndEdit(const QString& folder, const QByteArray& left, const QByteArray& right) {
        QVERIFY(WriteAll(folder + "/pair.ai", "old ai\r\n"));
        QVERIFY(WriteAll(folder + "/pair.script", "old script\r\n"));
        user_.choose(folder + "/pair.ai");
        Form1->RzButton1Click();
        QCOMPARE(ScriptFileName, folder + "/pair.ai");
        Form1->SynEdit1->selectAll();
        Form1->SynEdit1->replaceSelectionText(left);
        Form1->SynEdit2->selectAll();
        Form1->SynEdit2->replaceSelectionText(right);
        QVERIFY(ScriptModified);
    }

    // What every failed save leaves: the texts in the editors, the pair
    // marked modified, and its name as it was.
    void verifyUnsavedPair(const QString& name, const QByteArray& left, const QByteArray& right) {
        QVERIFY(Form1->SynEdit1->bytes() == left);
        QVERIFY(Form1->SynEdit2->bytes() == right);
        QVERIFY(ScriptModified);
        QCOMPARE(Form1->RzStatusPane2->text(), QString("Modified"));
        QCOMPARE(ScriptFileName, name);
        QCOMPARE(Form1->RzStatusPane1->text(), name);
    }

private slots:
    void init() {
        QVERIFY(folder_.isValid());
        QVERIFY(user_.openWindows());
    }
    void cleanup() {
        user_.closeWindows();
        if (!mounted_.isEmpty())
            ::umount2(QFile::encodeName(mounted_).constData(), MNT_DETACH);
        mounted_.clear();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    void fullDisk_data() {
        QTest::addColumn<int>("leftSize");
        QTest::addColumn<int>("rightSize");
        QTest::addColumn<QByteArray>("aiAfter");
        // clang-format off
        QTest::newRow("the .ai does not fit")         << 2 * kDiskBytes << 16             << QByteArray("old ai\r\n");
        QTest::newRow("only the .script does not fit") << 16            << 2 * kDiskBytes << QByteArray("old ai\r\n");
        QTest::newRow("the .ai fills the disk")       << kDiskBytes     << 16             << QByteArray("old ai\r\n");
        // clang-format on
    }
    void fullDisk() {
        QFETCH(int, leftSize);
        QFETCH(int, rightSize);
        QFETCH(QByteArray, aiAfter);
        const QString disk = path("disk");
        if (const QString why = mountSmallDisk(disk); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QByteArray left(leftSize, 'a');
        const QByteArray right(rightSize, 's');
        openAndEdit(disk, left, right);

        Form1->RzButton2Click();
        QCOMPARE(user_.errors, QStringList{"Stream write error."});
        // Both old files stay: the pair is replaced only once both new files
        // are written.
        QCOMPARE(ReadAll(disk + "/pair.ai"), aiAfter);
        QCOMPARE(ReadAll(disk + "/pair.script"), QByteArray("old script\r\n"));
        // No temporary file is left behind.
        QCOMPARE(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"pair.ai", "pair.script"}));
        verifyUnsavedPair(disk + "/pair.ai", left, right);
    }

    // A failed save holds nothing of the disk: no file of it stays open, so
    // the space is free again and a smaller text saves, each time.
    void failedSaveFreesTheDisk() {
        constexpr int kSmallDisk = 64 * 1024;
        const QString disk = path("disk");
        if (const QString why = mountSmallDisk(disk, kSmallDisk); !why.isEmpty())
            QSKIP(qPrintable(why));
        openAndEdit(disk, QByteArray(kSmallDisk, 'a'), "s");
        for (int attempt = 0; attempt < 3; ++attempt) {
            Form1->RzButton2Click();
            QCOMPARE(user_.errors.size(), attempt + 1);
            QCOMPARE(user_.errors.last(), QString("Stream write error."));
        }
        QCOMPARE(OpenFilesBelow(disk), QStringList{});
        const QByteArray fits(kSmallDisk / 2, 'b');
        Form1->SynEdit1->selectAll();
        Form1->SynEdit1->replaceSelectionText(fits);
        Form1->RzButton2Click();
        QCOMPARE(user_.errors.size(), 3);
        QCOMPARE(ReadAll(disk + "/pair.ai"), fits);
        QCOMPARE(ReadAll(disk + "/pair.script"), QByteArray("s"));
        QVERIFY(!ScriptModified);
        QCOMPARE(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"pair.ai", "pair.script"}));
    }

    // Save as under a new name on a full disk creates no file at all.
    void fullDiskSaveAs() {
        const QString disk = path("disk");
        if (const QString why = mountSmallDisk(disk); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QByteArray left(2 * kDiskBytes, 'a');
        Form1->SynEdit1->replaceSelectionText(left);
        user_.choose(disk + "/new.ai");
        Form1->Saveas1Click();
        QCOMPARE(user_.errors, QStringList{"Stream write error."});
        QCOMPARE(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
        QVERIFY(ScriptFileName.isEmpty());
        QCOMPARE(Form1->RzStatusPane1->text(), QString("Untitled_Script"));
        QVERIFY(Form1->SynEdit1->bytes() == left);
        QVERIFY(ScriptModified);
    }

    void readOnlyFolder() {
        if (geteuid() == 0)
            QSKIP("running as root, where folder permissions do not hold");
        openAndEdit(folder_.path(), "new ai", "new script");
        QVERIFY(QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::ExeOwner));
        Form1->RzButton2Click();
        QFile::setPermissions(folder_.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(user_.errors,
                 QStringList{"Cannot create file \"" + path("pair.ai") + "\". Permission denied."});
        QCOMPARE(ReadAll(path("pair.ai")), QByteArray("old ai\r\n"));
        QCOMPARE(ReadAll(path("pair.script")), QByteArray("old script\r\n"));
        verifyUnsavedPair(path("pair.ai"), "new ai", "new script");
    }

    void folderGone() {
        const QString gone = path("gone");
        QVERIFY(QDir().mkpath(gone));
        openAndEdit(gone, "new ai", "new script");
        QVERIFY(QDir(gone).removeRecursively());
        Form1->RzButton2Click();
        QCOMPARE(user_.errors, QStringList{"Cannot create file \"" + gone +
                                           "/pair.ai\". No such file or directory."});
        QVERIFY(!QFileInfo::exists(gone));
        verifyUnsavedPair(gone + "/pair.ai", "new ai", "new script");
    }
};

QTEST_MAIN(SaveFaultsTest)
#include "SaveFaultsTest.moc"
