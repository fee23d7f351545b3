/*
 * Sets up files and a folder in a temporary directory and calls ReadFileBytes on them, which must
 * return the content byte for byte or throw a velmo::Failure that names the path and the system's
 * reason.
 */
#include "core/FileBytes.h"
#include "core/Failure.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

class FileBytesTest : public QObject {
    Q_OBJECT

private slots:
    void readsEveryByteUnchanged() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("all.bin").toStdString();
        std::string bytes;
        for (int i = 0; i < 256; ++i)
            bytes += static_cast<char>(i);
        bytes += "\r\n\r\r\n";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read.
        std::ofstream(path, std::ios::binary) << bytes;
        QCOMPARE(velmo::ReadFileBytes(path), bytes);
    }

    void failures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "nothing.map"
                                      << "No such file or directory";
        QTest::newRow("a folder") << "folder"
                                  << "Is a directory";
    }

    void failures() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("folder");
        const std::string path = dir.filePath(name).toStdString();
        try {
            velmo::ReadFileBytes(path);
            // Without this, a call that returns normally would let the test pass.
            QFAIL("no failure");
        } catch (const velmo::Failure& failure) {
            // arg() with both values fills the places in one pass, so a "%2" inside the path would
            // stay as it is.
            QCOMPARE(
                QString::fromStdString(failure.what()),
                QString("Cannot open file \"%1\". %2").arg(QString::fromStdString(path), reason));
        }
    }
};

QTEST_GUILESS_MAIN(FileBytesTest)
#include "FileBytesTest.moc"
