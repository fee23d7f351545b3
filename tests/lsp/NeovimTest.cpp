// velmo-lsp through a real editor's own language client: Neovim, headless,
// opens a pair with its map, asks hover, definition and completion, edits
// both files, changes the map and renames an event with its own rename, and
// the diagnostics it holds after each step are velmo-check's for the same
// texts.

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

// Sorts its own copy, so the caller's list keeps its order. With both sides of the comparison
// sorted, the order in which Neovim holds its diagnostics does not matter, but a line that comes
// twice must still come twice on the other side.
QList<QByteArray> Sorted(QList<QByteArray> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// Neovim runs once, in initTestCase, and the other test functions read what its script left in
// results_. When initTestCase fails, Qt Test runs none of them, so they can rely on the stages it
// has counted.
class NeovimTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    Json results_;

    // Runs velmo-check inside the folder on a bare file name, so its lines begin with the name
    // alone, as those built from Neovim's diagnostics do.
    QList<QByteArray> Checked(const QString& folder) {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(VELMO_CHECK_PROGRAM), {"village.ai"});
        // False also when the program could not be started. The line returned then equals no
        // diagnostic, so the comparison fails, where an empty list could pass for a pair without
        // problems.
        if (!process.waitForFinished(30000))
            return {"<velmo-check did not finish>"};
        QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        // The last newline leaves an empty piece after the split, and no output at all gives one
        // empty piece; without them a pair with no problems is an empty list.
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
        // The steps work on copies, because they edit the scripts and change the map on disk.
        for (const char* name : {"village.ai", "village.script", "village.map"})
            QVERIFY(velmo::test::WriteAll(
                pair + "/" + name,
                velmo::test::ReadAll(VELMO_FIXTURES "/scripts/" + QString(name))));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELMO_DIR", pair);
        environment.insert("VELMO_LSP", VELMO_LSP_PROGRAM);
        environment.insert("VELMO_OUT", dir_.filePath("results.json"));
        // Neovim's state and data go to the temporary folder, apart from the user's own.
        environment.insert("XDG_STATE_HOME", dir_.filePath("state"));
        environment.insert("XDG_DATA_HOME", dir_.filePath("data"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(pair);
        // -u NONE leaves out the user's configuration, -i NONE the shada file and -n the swap
        // files, so earlier sessions do not change the run.
        process.start(nvim, {"--headless", "-u", "NONE", "-i", "NONE", "-n", "-c",
                             "luafile " VELMO_NEOVIM_SCRIPT});
        QVERIFY(process.waitForFinished(120000));
        const QByteArray said = process.readAllStandardOutput() + process.readAllStandardError();
        const QByteArray written = velmo::test::ReadAll(dir_.filePath("results.json"));
        QVERIFY2(written != "<missing>", said.constData());
        results_ = Json::parse(written.toStdString());
        QVERIFY2(results_["errors"].empty(), results_["errors"].dump().c_str());
        // Stages are found by index: the rows below use 0 to 5 and renameAppliedByTheClient reads
        // 5. A stage added to the script needs a new count here and a row.
        QCOMPARE(results_["stages"].size(), std::size_t(6));
    }

    void diagnosticsFollowEveryStep_data() {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QByteArrayList>("shows"); // texts the problems of this step hold
        // clang-format off
        QTest::newRow("opened")              << 0 << QByteArrayList();
        QTest::newRow("level script edited") << 1 << QByteArrayList{"no event 'trigger alarms'"};
        QTest::newRow("AI script edited")    << 2 << QByteArrayList{"no event 'trigger alarm'"};
        // \xe9 is a single Latin-1 byte, so this row also shows that text beyond ASCII comes back
        // from the client as the byte velmo-check prints.
        QTest::newRow("block left open")     << 3 << QByteArrayList{"error:", "caf\xe9"};
        QTest::newRow("map changed on disk") << 4 << QByteArrayList{"church_gate"};
        QTest::newRow("event renamed")       << 5 << QByteArrayList{"no event 'trigger alarm'"};
        // clang-format on
    }
    void diagnosticsFollowEveryStep() {
        QFETCH(int, stage);
        QFETCH(QByteArrayList, shows);
        const Json& step = results_["stages"][stage];
        // The same texts and map, checked by velmo-check in a folder of their own.
        const QString folder = dir_.filePath("check" + QString::number(stage));
        QVERIFY(QDir().mkpath(folder));
        // The map's text is written as the JSON string holds it, while the scripts' texts below go
        // through BytesFromClient first.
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
                // A range may be empty, its end equal to its start, but may not end before it
                // starts.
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
        // Reached when both lists are equal, so a text found in velmo-check's lines is in Neovim's
        // too. This keeps a step from passing because both sides found nothing.
        for (const QByteArray& text : shows)
            QVERIFY2(checked.join('\n').contains(text), checked.join('\n').constData());
    }

    // The rename reached both files through the client's own edit.
    void renameAppliedByTheClient() {
        const Json& files = results_["stages"][5]["files"];
        QVERIFY2(QByteArray::fromStdString(files[0]["text"]).contains("\n\ttrigger alert\n"),
                 files[0]["text"].get<std::string>().c_str());
        QVERIFY(QByteArray::fromStdString(files[1]["text"]).contains("trigger kessler alert\n"));
        // The AI script's own trigger still says "alarm" after the rename, which is the problem
        // the "event renamed" row expects at this stage.
        QVERIFY(QByteArray::fromStdString(files[0]["text"]).contains("trigger kessler alarm\n"));
    }

    // What the client got at the places it asked about.
    void answers() {
        const Json& answers = results_["answers"];
        // A definition may be answered as one location or as a list; of a list the first counts.
        // The line is shown from 1, so 62 in the answer reads as 63.
        const auto location = [](const Json& answer) {
            const Json& first = answer.is_array() ? answer[0] : answer;
            return QFileInfo(QString::fromStdString(first["uri"])).fileName() + ':' +
                   QString::number(first["range"]["start"]["line"].get<int>() + 1);
        };
        QCOMPARE(location(answers["definition of an event"]), "village.ai:63");
        QCOMPARE(location(answers["definition of a map entity"]), "village.map:65");
        QStringList labels;
        for (const Json& item : answers["completion of a trigger name"]["items"]) {
            labels << QString::fromStdString(item["label"]);
            QVERIFY(item.contains("textEdit"));
        }
        // kessler is a block of the AI script and church_bell one of the level script, so the
        // completion has to draw on both files.
        QVERIFY2(labels.contains("kessler") && labels.contains("church_bell"),
                 qPrintable(labels.join(',')));
        // Over a name without a problem: what the name is, and no problem.
        const QString onName =
            QString::fromStdString(answers["hover without a problem"]["contents"]["value"]);
        QVERIFY2(onName.contains("kessler") && !onName.contains("no event"), qPrintable(onName));
        const QString hover =
            QString::fromStdString(answers["hover on a problem"]["contents"]["value"]);
        QVERIFY2(hover.contains("no event") && hover.contains("alarms"), qPrintable(hover));
    }

    // velmo-lsp ends with 0 when shutdown was asked for and with 1 when it was not, as exitCodes
    // in ProtocolTest.cpp checks.
    void serverEndsAsAsked() { QCOMPARE(results_["exit_code"], 0); }
};

// The main without a GUI application lets the test run where there is no display.
QTEST_GUILESS_MAIN(NeovimTest)
#include "NeovimTest.moc"
