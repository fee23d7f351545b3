#include "tests/desktop/Run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using velmo::test::Ran;
using velmo::test::Run;
using velmo::test::RunOptions;
using velmo::test::Tool;

namespace {

const QString kId = QStringLiteral(VELMO_APP_ID);

// The installed data files a desktop session reads.
QString DesktopEntry() {
    return "share/applications/" + kId + ".desktop";
}
QString Metainfo() {
    return "share/metainfo/" + kId + ".metainfo.xml";
}
QString Svg() {
    return "share/icons/hicolor/scalable/apps/" + kId + ".svg";
}
QString Png(int size) {
    return QString("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kId);
}

// The keys of the desktop entry's main group.
QMap<QString, QString> EntryKeys(const QString& path) {
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0 && !line.startsWith('#'))
            keys.insert(QString::fromUtf8(line.left(equals)).trimmed(),
                        QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    return keys;
}

// The share of pixels, from 0 to 1, where two images of one size differ
// clearly: by more than an eighth of the range in a channel. Two renderers
// smooth edges differently; a shape moved or recoloured differs clearly.
double ShareOfDifferentPixels(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto apart = [](int p, int q) { return std::abs(p - q) > 32; };
    int different = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            different += apart(qRed(p), qRed(q)) || apart(qGreen(p), qGreen(q)) ||
                         apart(qBlue(p), qBlue(q)) || apart(qAlpha(p), qAlpha(q));
        }
    return double(different) / (x.width() * x.height());
}

} // namespace

// Installs the build into a temporary prefix, as `make install` does, and
// checks what a desktop session finds there: the programs, the desktop entry,
// the metadata, the icon and the file types that open in the editor.
class InstallTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString prefix_;
    // The environment of a session that has the prefix first among its data
    // folders and no settings of its own.
    QProcessEnvironment session_;

    QString Installed(const QString& relative) const { return prefix_ + "/" + relative; }

    RunOptions InSession() const { return {session_, {}}; }

    // Writes a file into the scratch folder and returns its path.
    QString Sample(const QString& name, const QByteArray& bytes) const {
        const QString path = root_.filePath("files/" + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    static void RequireTool(const QString& name) {
        QVERIFY2(!Tool(name).isEmpty(),
                 qPrintable(name + " is not installed: scripts/install-deps.sh test installs it"));
    }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        prefix_ = root_.filePath("prefix");
        const Ran install = Run(VELMO_CMAKE, {"--install", VELMO_BUILD_DIR, "--prefix", prefix_});
        QVERIFY2(install.ok(), install.said());

        for (const char* tool :
             {"update-mime-database", "update-desktop-database", "gio", "xdg-mime", "mimetype",
              "desktop-file-validate", "appstreamcli", "gdk-pixbuf-thumbnailer"})
            RequireTool(tool);
        // What a desktop's package manager runs after installing into a data folder.
        const Ran mime = Run(Tool("update-mime-database"), {Installed("share/mime")});
        QVERIFY2(mime.ok(), mime.said());
        const Ran applications =
            Run(Tool("update-desktop-database"), {Installed("share/applications")});
        QVERIFY2(applications.ok(), applications.said());

        session_ = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"data-home", "config-home", "config-dirs"})
            QVERIFY(QDir().mkpath(root_.filePath(folder)));
        session_.insert("XDG_DATA_HOME", root_.filePath("data-home"));
        session_.insert("XDG_DATA_DIRS", Installed("share") + ":/usr/local/share:/usr/share");
        session_.insert("XDG_CONFIG_HOME", root_.filePath("config-home"));
        session_.insert("XDG_CONFIG_DIRS", root_.filePath("config-dirs"));
        // Desktop entries whose program is not on the PATH are hidden.
        session_.insert("PATH", Installed("bin") + ":" + session_.value("PATH"));
        session_.insert("GIO_USE_VFS", "local");
        session_.remove("XDG_CURRENT_DESKTOP");
    }

    void filesInPlace_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("program");
        // clang-format off
        QTest::newRow("editor")          << "bin/velmo"              << true;
        if (VELMO_CHECKER_INSTALLED)
            QTest::newRow("checker")     << "bin/velmo-check"        << true;
        if (VELMO_SERVER_INSTALLED)
            QTest::newRow("server")      << "bin/velmo-lsp"          << true;
        QTest::newRow("desktop entry")   << DesktopEntry()           << false;
        QTest::newRow("metainfo")        << Metainfo()               << false;
        QTest::newRow("file types")      << "share/mime/packages/" + kId + ".xml" << false;
        QTest::newRow("scalable icon")   << Svg()                    << false;
        QTest::newRow("48 px icon")      << Png(48)                  << false;
        QTest::newRow("256 px icon")     << Png(256)                 << false;
        // clang-format on
    }
    void filesInPlace() {
        QFETCH(QString, path);
        QFETCH(bool, program);
        const QFileInfo file(Installed(path));
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(file.filePath()));
        QCOMPARE(file.isExecutable(), program);
    }

    // The installed editor answers without a display.
    void programAnswers_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("--version")  << "--version" << "" << 0
                                    << "^velmo \\(Velmo Script Editor\\) " VELMO_VERSION "\\n$";
        QTest::newRow("--help")     << "--help"    << "" << 0
                                    << "^Usage: velmo .*--version  show the version and exit\\n.*"
                                       "Ctrl\\+Shift\\+W  complete a weapon name\\n.*"
                                       "Ctrl\\+Shift\\+T.*Ctrl\\+Shift\\+A.*problem\\.\\n$";
        QTest::newRow("full disk")  << "--version" << "/dev/full" << 1
                                    << "^velmo: cannot write to standard output: .+\\n$";
        // clang-format on
    }
    void programAnswers() {
        QFETCH(QString, option);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        RunOptions options;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            options.environment.remove(name);
        options.standardOutputFile = output;
        const Ran ran = Run(Installed("bin/velmo"), {option}, options);
        QVERIFY2(ran.finished, ran.said());
        QCOMPARE(ran.exitCode, exitCode);
        const QRegularExpression pattern(expected, QRegularExpression::DotMatchesEverythingOption);
        const QString said = QString::fromUtf8(output.isEmpty() ? ran.out : ran.err);
        QVERIFY2(pattern.match(said).hasMatch(), qPrintable(said));
    }

    void desktopEntryValid() {
        const Ran ran = Run(Tool("desktop-file-validate"), {Installed(DesktopEntry())});
        QVERIFY2(ran.ok(), ran.said());
        // Hints are advice; errors and warnings fail.
        QVERIFY2(!ran.out.contains("error:") && !ran.out.contains("warning:"), ran.said());

        const QMap<QString, QString> keys = EntryKeys(Installed(DesktopEntry()));
        QCOMPARE(keys.value("Type"), QString("Application"));
        QCOMPARE(keys.value("Name"), QString("Velmo Script Editor"));
        QVERIFY(!keys.value("GenericName").isEmpty());
        QVERIFY(!keys.value("Comment").isEmpty());
        QCOMPARE(keys.value("Categories"), QString("Development;TextEditor;"));
        QCOMPARE(keys.value("MimeType"),
                 QString("text/x-velmo-ai-script;text/x-velmo-level-script;text/x-velmo-map;"));
        QCOMPARE(keys.value("Exec"), QString("velmo %F"));
        QCOMPARE(keys.value("Icon"), kId);
        QCOMPARE(keys.value("Terminal"), QString("false"));
    }

    void metainfoValid() {
        const Ran ran = Run(Tool("appstreamcli"),
                            {"validate", "--no-net", "--pedantic", Installed(Metainfo())});
        QVERIFY2(ran.ok(), ran.said());
        // Pedantic remarks ("P:") and information ("I:") pass; errors and warnings fail.
        const QRegularExpression complaint("^[EW]: ", QRegularExpression::MultilineOption);
        QVERIFY2(!complaint.match(QString::fromUtf8(ran.out + ran.err)).hasMatch(), ran.said());
    }

    // The PNG sizes are the SVG's design: rendered by the desktop's own SVG
    // renderer, the scalable icon gives the same picture.
    void iconsMatchTheSvg_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("48 px") << 48;
        QTest::newRow("256 px") << 256;
    }
    void iconsMatchTheSvg() {
        QFETCH(int, size);
        const QImage png(Installed(Png(size)));
        QCOMPARE(png.size(), QSize(size, size));
        QCOMPARE(qAlpha(png.pixel(0, 0)), 0); // a rounded tile, clear corners
        QCOMPARE(qAlpha(png.pixel(size / 2, size / 2)), 255);

        const QString rendered = root_.filePath(QString("svg-%1.png").arg(size));
        const Ran ran = Run(Tool("gdk-pixbuf-thumbnailer"),
                            {"-s", QString::number(size), Installed(Svg()), rendered});
        QVERIFY2(ran.ok(), ran.said());
        const QImage svg(rendered);
        QCOMPARE(svg.size(), png.size());
        const double different = ShareOfDifferentPixels(png, svg);
        qInfo("pixels apart from the SVG's: %.2f %%", 100 * different);
        QVERIFY2(different < 0.01,
                 qPrintable(QString("%1 % of the pixels differ").arg(100 * different)));
    }

    // A file manager asks the shared database for a file's type and then for
    // the type's default application: both lead to the editor, ".ai" too,
    // although the system's own types also claim that extension.
    void filesOpenInTheEditor_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        // clang-format off
        QTest::newRow("AI script")    << "x.ai"     << QByteArray("ai soldier\n{\n}\n")
                                      << "text/x-velmo-ai-script";
        QTest::newRow("level script") << "x.script" << QByteArray("ai soldier\n")
                                      << "text/x-velmo-level-script";
        QTest::newRow("map")          << "x.map"    << QByteArray("{\n\"classname\" \"worldspawn\"\n}\n")
                                      << "text/x-velmo-map";
        // clang-format on
    }
    void filesOpenInTheEditor() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        const QString path = Sample(name, bytes);
        QVERIFY(!path.isEmpty());

        const Ran info =
            Run(Tool("gio"), {"info", "--attributes=standard::content-type", path}, InSession());
        QVERIFY2(info.ok(), info.said());
        QVERIFY2(info.out.contains("standard::content-type: " + type.toUtf8() + "\n"), info.said());

        const Ran xdgDefault = Run(Tool("xdg-mime"), {"query", "default", type}, InSession());
        QVERIFY2(xdgDefault.ok(), xdgDefault.said());
        QCOMPARE(xdgDefault.out.trimmed(), (kId + ".desktop").toUtf8());

        const Ran gioDefault = Run(Tool("gio"), {"mime", type}, InSession());
        QVERIFY2(gioDefault.ok(), gioDefault.said());
        QVERIFY2(gioDefault.out.startsWith(
                     QString("Default application for “%1”: %2.desktop\n").arg(type, kId).toUtf8()),
                 gioDefault.said());
    }

    // Installed under /usr (the package), the file types join the system's
    // own in one database; there xdg-mime finds them by name alone, as
    // xdg-open does outside a desktop session.
    void typesWithTheSystemDatabase_data() { filesOpenInTheEditor_data(); }
    void typesWithTheSystemDatabase() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        const QString system = root_.filePath("system/share");
        const QString packages = system + "/mime/packages";
        if (!QFileInfo::exists(system + "/mime/mime.cache")) {
            QVERIFY(QDir().mkpath(packages));
            const QDir shipped("/usr/share/mime/packages");
            for (const QString& file : shipped.entryList({"*.xml"}, QDir::Files))
                QVERIFY(QFile::copy(shipped.filePath(file), packages + "/" + file));
            QVERIFY(QFile::copy(Installed("share/mime/packages/" + kId + ".xml"),
                                packages + "/" + kId + ".xml"));
            const Ran mime = Run(Tool("update-mime-database"), {system + "/mime"});
            QVERIFY2(mime.ok(), mime.said());
        }
        const QString path = Sample(name, bytes);
        RunOptions options = InSession();
        options.environment.insert("XDG_DATA_DIRS", system);
        const Ran filetype = Run(Tool("xdg-mime"), {"query", "filetype", path}, options);
        QVERIFY2(filetype.ok(), filetype.said());
        QCOMPARE(QString::fromUtf8(filetype.out.trimmed()), type);
    }
};

QTEST_GUILESS_MAIN(InstallTest)
#include "InstallTest.moc"
