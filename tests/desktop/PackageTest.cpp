/*
 * Makes one package at the start and then checks it from two sides: its control fields and its
 * list of files. initTestCase runs CPack into a temporary directory and stores the path of the
 * resulting .deb, which the later slots hand to dpkg-deb. Qt Test calls initTestCase before the
 * other slots and skips them if it fails, so they can rely on that path. The control fields are
 * checked row by row against patterns, the file list by parsing the tool's text output.
 */
#include "tests/desktop/Run.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using velmo::test::Ran;
using velmo::test::Run;
using velmo::test::Tool;

// Builds the Debian package from this build with CPack, as `make package`
// does, and reads it back with dpkg-deb without installing it.
class PackageTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // Full path of the package inside root_, set last in initTestCase; the file goes away with
    // root_.
    QString deb_;

    // Only standard output becomes the value, so an error message is never taken for one. Trimming
    // drops the closing newline but keeps those inside a multi-line field such as Description.
    QString Field(const QString& name) const {
        const Ran ran = Run(Tool("dpkg-deb"), {"--field", deb_, name});
        return QString::fromUtf8(ran.out).trimmed();
    }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        // CPack needs dpkg-shlibdeps and file to work out the dependencies, so a missing tool is
        // reported here by name and not as an obscure packaging failure.
        for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "file"})
            QVERIFY2(!Tool(tool).isEmpty(),
                     qPrintable(QString(tool) +
                                " is missing: scripts/install-deps.sh test installs it"));
        const Ran cpack = Run(VELMO_CPACK, {"--config", VELMO_BUILD_DIR "/CPackConfig.cmake", "-G",
                                            "DEB", "-B", root_.path()});
        QVERIFY2(cpack.ok(), cpack.said());
        // Only plain files at the top level count, which leaves out the staging directory CPack
        // creates beside the package.
        const QStringList debs = QDir(root_.path()).entryList({"*.deb"}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        deb_ = root_.filePath(debs.first());
    }

    void controlFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pattern");
        const QString architecture =
            QString::fromUtf8(Run(Tool("dpkg"), {"--print-architecture"}).out).trimmed();
        // Escaped because a dot in the version would otherwise match any character: 1.2 would
        // accept 1x2.
        const QString version = QRegularExpression::escape(VELMO_VERSION);
        // clang-format off
        QTest::newRow("name")           << "Package"        << "^velmo$";
        QTest::newRow("version")        << "Version"        << "^" + version + "$";
        QTest::newRow("architecture")   << "Architecture"   << "^" + architecture + "$";
        QTest::newRow("maintainer")     << "Maintainer"     << "^[^<]+ <[^@>]+@[^>]+>$";
        QTest::newRow("section")        << "Section"        << "^editors$";
        // Wants a longer text after the summary line: a continuation line in a control field
        // starts with a blank, hence the newline and blank in the pattern.
        QTest::newRow("description")    << "Description"    << "^editor for the AI and level scripts .*\\n .+";
        QTest::newRow("installed size") << "Installed-Size" << "^[1-9][0-9]*$";
        // The libraries the binary links, found by dpkg-shlibdeps, and the
        // window-system plugin that Qt loads at run time.
        for (const char* package : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6",
                                    "libqt6widgets6", "libqscintilla2-qt6-15", "qt6-qpa-plugins"})
            QTest::newRow(package) << "Depends"
                << QString("(^|, )%1( \\(>= [^)]+\\))?(,|$)").arg(QRegularExpression::escape(package));
        // clang-format on
    }
    void controlFields() {
        QFETCH(QString, field);
        QFETCH(QString, pattern);
        const QString value = Field(field);
        // hasMatch finds a match anywhere in the value, so a pattern that must cover the whole
        // field carries its own ^ and $.
        const QRegularExpression expected(pattern, QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(expected.match(value).hasMatch(), qPrintable(field + ": " + value));
    }

    void contents() {
        const Ran ran = Run(Tool("dpkg-deb"), {"--contents", deb_});
        QVERIFY2(ran.ok(), ran.said());
        QStringList paths;
        for (const QByteArray& line : ran.out.trimmed().split('\n')) {
            // "-rwxr-xr-x root/root 123 2024-01-01 00:00 ./usr/bin/velmo"
            const QList<QByteArray> columns = line.simplified().split(' ');
            // Must come before the indexing below: a failed check leaves the function, so
            // columns[5] exists whenever it is read.
            QVERIFY2(columns.size() >= 6, line);
            QVERIFY2(columns[1] == "root/root", line);
            QVERIFY2(!columns[0].contains('w') || columns[0].indexOf('w') == 2, line);
            paths << QString::fromUtf8(columns[5]);
        }
        const QString id = VELMO_APP_ID;
        for (const QString& file :
             {QString("./usr/bin/velmo"), QString("./usr/bin/velmo-check"),
              QString("./usr/bin/velmo-lsp"), "./usr/share/applications/" + id + ".desktop",
              "./usr/share/metainfo/" + id + ".metainfo.xml",
              "./usr/share/mime/packages/" + id + ".xml",
              "./usr/share/icons/hicolor/scalable/apps/" + id + ".svg",
              "./usr/share/icons/hicolor/48x48/apps/" + id + ".png",
              "./usr/share/icons/hicolor/256x256/apps/" + id + ".png"})
            QVERIFY2(paths.contains(file), qPrintable(file));
        for (const QString& path : paths) {
            QVERIFY2(path == "./" || path.startsWith("./usr/"), qPrintable(path));
            // The shared databases belong to the system: its own triggers
            // rebuild them from the files above.
            QVERIFY2(!path.contains("mime.cache") && !path.endsWith("mimeinfo.cache") &&
                         !path.endsWith("icon-theme.cache"),
                     qPrintable(path));
        }
    }
};

QTEST_GUILESS_MAIN(PackageTest)
#include "PackageTest.moc"
