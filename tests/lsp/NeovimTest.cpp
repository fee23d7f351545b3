// velmo-lsp through a real editor's own language client: Neovim, headless,
// opens a pair with its map, edits both files and changes the map, and the
// diagnostics it holds after each step are velmo-check's for the same texts.

#include "lsp/Message.h"
#include "lsp/Text.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using velmo::lsp::Json;

namespace {

QList<QByteArray> Sorted(QList<QByteArray> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

class NeovimTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    Json results_;

    QList<QByteArray> Checked(const QString& folder) {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(VELMO_CHECK_PROGRAM), {"village.ai"});
        if (!process.waitForFinished(30000))
            return {"<velmo-check did not finish>"};
        QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        lines.removeAll(QByteArray());
        return Sorted(lines);
    }

private slots:
    void initTestCase() {
        const QString nvim = QStandardPaths::findExecutable("nvim");
        QVERIFY2(!nvim.isEmpty(), "nvim is missing: scripts/install-deps.sh test installs it");
        QVERIFY(dir_.isValid());
        const QString pair = dir_.filePath("pair");
        QVERIFY(QDir().mkpath(pair));
        for (const char* name : {"village.ai", "village.script", "village.map"})
            QVERIFY(velmo::test::WriteAll(
                pair + "/" + name,
                velmo::test::ReadAll(VELMO_FIXTURES "/scripts/" + QString(name))));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELMO_DIR", pair);
        environment.insert("VELMO_LSP", VELMO_LSP_PROGRAM);
        environment.insert("VELMO_OUT", dir_.filePath("results.json"));
        environment.insert("XDG_STATE_HOME", dir_.filePath("state"));
        environment.insert("XDG_DATA_HOME", dir_.filePath("data"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(pair);
        process.start(nvim, {"--headless", "-u", "NONE", "-i", "NONE", "-n", "-c",
                             "luafile " VELMO_NEOVIM_SCRIPT});
        QVERIFY(process.waitForFinished(120000));
        const QByteArray said = process.readAllStandardOutput() + process.readAllStandardError();
        const QByteArray written = velmo::test::ReadAll(dir_.filePath("results.json"));
        QVERIFY2(written != "<missing>", said.constData());
        results_ = Json::parse(written.toStdString());
        QVERIFY2(results_["errors"].empty(), results_["errors"].dump().c_str());
        QCOMPARE(results_["stages"].size(), std::size_t(5));
    }

    void diagnosticsFollowEveryStep_data() {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QByteArrayList>("shows"); // texts the problems of this step hold
        // clang-format off
        QTest::newRow("opened")              << 0 << QByteArrayList();
        QTest::newRow("level script edited") << 1 << QByteArrayList{"no event 'trigger alarms'"};
        QTest::newRow("AI script edited")    << 2 << QByteArrayList{"no event 'trigger alarm'"};
        QTest::newRow("block left open")     << 3 << QByteArrayList{"error:", "caf\xe9"};
        QTest::newRow("map changed on disk") << 4 << QByteArrayList{"church_gate"};
        // clang-format on
    }
    void diagnosticsFollowEveryStep() {
        QFETCH(int, stage);
        QFETCH(QByteArrayList, shows);
        const Json& step = results_["stages"][stage];
        // The same texts and map, checked by velmo-check in a folder of their own.
        const QString folder = dir_.filePath("check" + QString::number(stage));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(velmo::test::WriteAll(folder + "/village.map",
                                      QByteArray::fromStdString(step["map"].get<std::string>())));
        QList<QByteArray> published;
        for (const Json& file : step["files"]) {
            const QString name = QFileInfo(QString::fromStdString(file["path"])).fileName();
            QVERIFY(velmo::test::WriteAll(folder + "/" + name,
                                          QByteArray::fromStdString(velmo::lsp::BytesFromClient(
                                              file["text"].get<std::string>()))));
            for (const Json& d : file["diagnostics"]) {
                QCOMPARE(d["source"], "velmo");
                QVERIFY(d["end_line"] > d["line"] ||
                        (d["end_line"] == d["line"] && d["end_character"] >= d["character"]));
                published << name.toUtf8() + ':' + QByteArray::number(d["line"].get<int>() + 1) +
                                 ':' + QByteArray::number(d["character"].get<int>() + 1) +
                                 (d["severity"] == 1 ? ": error: " : ": warning: ") +
                                 QByteArray::fromStdString(
                                     velmo::lsp::BytesFromClient(d["message"].get<std::string>())) +
                                 " [" + QByteArray::fromStdString(d["code"].get<std::string>()) +
                                 "]";
                for (const Json& related : d["related"])
                    published
                        << QFileInfo(QString::fromStdString(related["path"])).fileName().toUtf8() +
                               ':' + QByteArray::number(related["line"].get<int>() + 1) + ':' +
                               QByteArray::number(related["character"].get<int>() + 1) +
                               ": note: " +
                               QByteArray::fromStdString(velmo::lsp::BytesFromClient(
                                   related["message"].get<std::string>()));
            }
        }
        const QList<QByteArray> checked = Checked(folder);
        QCOMPARE(Sorted(published), checked);
        for (const QByteArray& text : shows)
            QVERIFY2(checked.join('\n').contains(text), checked.join('\n').constData());
    }

    void serverEndsAsAsked() { QCOMPARE(results_["exit_code"], 0); }
};

QTEST_GUILESS_MAIN(NeovimTest)
#include "NeovimTest.moc"
