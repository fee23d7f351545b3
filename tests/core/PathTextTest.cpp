/*
 * Checks the conversion of path bytes to UTF-16 text and back, and the listing of a real folder
 * whose names need not be UTF-8. Each table row feeds the same bytes to three functions: the text
 * made, the bytes made again from that text and the UTF-8 check must all fit the row. The folder
 * test then works on disk with raw bytes, since a lone 0xE9 has no place in an ordinary QString
 * name.
 */
#include "core/PathText.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace velmo;

// Paths as text and back: every byte string gives a text that gives its
// bytes back, and valid UTF-8 reads as what it says.
class PathTextTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // what the text reads as; \uDCxx an escaped byte
        QTest::addColumn<bool>("utf8");
        // clang-format off
        QTest::newRow("ASCII")                  << QByteArray("/tmp/level.ai")      << QString("/tmp/level.ai")          << true;
        QTest::newRow("UTF-8 e acute")          << QByteArray("caf\xc3\xa9")        << QString::fromUtf8("caf\xc3\xa9") << true;
        // A byte that is not part of valid UTF-8 becomes 0xDC00 plus the byte, so 0xE9 reads as
        // the lone surrogate 0xDCE9. Valid UTF-8 never decodes to one, so the way back stays
        // unambiguous.
        QTest::newRow("Latin-1 e acute")        << QByteArray("caf\xe9")            << QString::fromUtf16(u"caf\xdce9")             << false;
        QTest::newRow("four bytes")             << QByteArray("\xf0\x9f\x98\x80")   << QString::fromUtf8("\xf0\x9f\x98\x80") << true;
        QTest::newRow("a sequence cut short")   << QByteArray("a\xc3")              << QString::fromUtf16(u"a\xdcc3")               << false;
        QTest::newRow("an overlong slash")      << QByteArray("\xc0\xaf")           << QString::fromUtf16(u"\xdcc0\xdcaf")          << false;
        // ED A0 80 would decode to the surrogate U+D800, which UTF-8 forbids, so each of the three
        // bytes is escaped by itself.
        QTest::newRow("an encoded surrogate")   << QByteArray("\xed\xa0\x80")       << QString::fromUtf16(u"\xdced\xdca0\xdc80")    << false;
        QTest::newRow("past the last point")    << QByteArray("\xf4\x90\x80\x80")   << QString::fromUtf16(u"\xdcf4\xdc90\xdc80\xdc80") << false;
        QTest::newRow("a lone continuation")    << QByteArray("x\x80y")             << QString::fromUtf16(u"x\xdc80y")              << false;
        QTest::newRow("empty")                  << QByteArray()                     << QString()                        << true;
        // clang-format on
    }
    void roundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, utf8);
        const std::u16string made = PathText(bytes.toStdString());
        QCOMPARE(QString::fromUtf16(made.data(), qsizetype(made.size())), text);
        QCOMPARE(QByteArray::fromStdString(PathBytes(made)), bytes);
        QCOMPARE(IsUtf8(bytes.toStdString()), utf8);
    }

    // A folder's entries come as their bytes, names that are no UTF-8
    // among them, with what each is.
    void folderEntries() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string root = QFile::encodeName(folder.path()).toStdString();
        QVERIFY(::mkdir((root + "/caf\xe9").c_str(), 0755) == 0);
        std::ofstream(root + "/caf\xe9/level.ai") << "x";
        std::ofstream(root + "/plain.ai") << "x";
        std::vector<FolderEntry> entries = ListFolder(root);
        // The system lists a folder in no set order; sorted by bytes, the name starting with c
        // comes before plain.ai, as the indexes below expect.
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        QCOMPARE(entries.size(), std::size_t(2));
        QCOMPARE(entries[0].name, std::string("caf\xe9"));
        QVERIFY(entries[0].kind == PathKind::Folder);
        QCOMPARE(entries[1].name, std::string("plain.ai"));
        QVERIFY(entries[1].kind == PathKind::File);
        QVERIFY(KindOfPath(root + "/caf\xe9/level.ai") == PathKind::File);
        // The UTF-8 spelling, C3 A9 for E9, is a different name on disk and must not find the
        // folder.
        QVERIFY(KindOfPath(root + "/caf\xc3\xa9/level.ai") == PathKind::Nothing);
        QVERIFY(ListFolder(root + "/missing").empty());
        // Removed by its bytes, because QTemporaryDir clears up through QString names.
        std::filesystem::remove_all(root + "/caf\xe9");
    }
};

QTEST_APPLESS_MAIN(PathTextTest)
#include "PathTextTest.moc"
