// velmo-lsp as a client speaks to it over pipes: the protocol's life, hostile
// streams, and the diagnostics of pairs (equal to velmo-check's) as their
// texts, files and maps change.

#include "tests/lsp/LspSession.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using velmo::test::Json;
using velmo::test::LspSession;
using velmo::test::UriOf;

namespace {

const QByteArray kAi =
    "player\n{\n\tspawn\n\t{\n\t\ttrigger guard wake\n\t\talertentity gate\n\t}\n}\n";
const QByteArray kLevel = "guard\n{\n\ttrigger sleep\n\t{\n\t\twait 10\n\t}\n}\n";
const QByteArray kMap = "{\n\"classname\" \"worldspawn\"\n}\n{\n\"scriptname\" \"guard\"\n}\n";
const QByteArray kMapWithGate = kMap + "{\n\"targetname\" \"gate\"\n}\n";

// What velmo-check prints for the pairs of `files` in `folder`.
QList<QByteArray> CheckerLines(const QString& folder, const QStringList& files) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(VELMO_CHECK_PROGRAM), files);
    if (!process.waitForFinished(30000))
        return {"<velmo-check did not finish>"};
    QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// A place in velmo-check's words: "NAME:LINE:COLUMN", NAME the file's name.
QByteArray PlaceLine(const Json& uri, const Json& position) {
    const QString path = QUrl(QString::fromStdString(uri.get<std::string>())).path();
    return QFileInfo(path).fileName().toLocal8Bit() + ':' +
           QByteArray::number(position["line"].get<int>() + 1) + ':' +
           QByteArray::number(position["character"].get<int>() + 1);
}

// Diagnostics in velmo-check's words: "NAME:LINE:COLUMN: error|warning:
// MESSAGE [CODE]", then a note line for each related place.
QList<QByteArray> AsCheckerLines(const Json& diagnostics, const QString& name) {
    QList<QByteArray> lines;
    if (!diagnostics.is_array())
        return {"<no diagnostics>"};
    for (const Json& d : diagnostics) {
        QByteArray line = name.toLocal8Bit() + ':';
        line += QByteArray::number(d["range"]["start"]["line"].get<int>() + 1) + ':';
        line += QByteArray::number(d["range"]["start"]["character"].get<int>() + 1);
        line += d["severity"] == 1 ? ": error: " : ": warning: ";
        line +=
            QByteArray::fromStdString(velmo::lsp::BytesFromClient(d["message"].get<std::string>()));
        line += " [" + QByteArray::fromStdString(d.value("code", std::string())) + "]";
        if (d["source"] != "velmo")
            line += " <source: " + QByteArray::fromStdString(d["source"].dump()) + ">";
        lines << line;
        for (const Json& related : d.value("relatedInformation", Json::array()))
            lines << PlaceLine(related["location"]["uri"], related["location"]["range"]["start"]) +
                         ": note: " +
                         QByteArray::fromStdString(
                             velmo::lsp::BytesFromClient(related["message"].get<std::string>()));
    }
    return lines;
}

// The rows of hostileStreams: what is sent, the error answered, what is logged.
void HostileRows() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("errorCode");  // of the answer it gives, 0 for none
    QTest::addColumn<QString>("logged"); // a pattern of what it logs, empty for nothing
    const auto framed = [](const QByteArray& body) {
        return QByteArray::fromStdString(velmo::lsp::FrameMessage(body.toStdString()));
    };
    const QByteArray request = R"({"jsonrpc":"2.0","id":99,"method":"velmo/x"})";
    const auto open = [&](const char* uri) {
        return framed(QByteArray(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":)"
                                 R"({"textDocument":{"uri":")") +
                      uri + R"(","languageId":"x","version":1,"text":"a"}}})");
    };
    QByteArray garbage;
    for (int i = 0; i < 5000; ++i)
        garbage += char((i * 7919) % 251);
    // clang-format off
    QTest::newRow("malformed JSON")         << framed("{\"jsonrpc\":") << -32700 << "not JSON";
    QTest::newRow("not an object")          << framed("[1,2]") << -32600 << "not a JSON object";
    QTest::newRow("a request of no shape")  << framed(R"({"jsonrpc":"2.0","id":5,"method":7})") << -32600 << "method is not";
    QTest::newRow("params neither kind")    << framed(R"({"jsonrpc":"2.0","id":5,"method":"initialize","params":3})") << -32600 << "params";
    QTest::newRow("invalid params")         << framed(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{}}})") << 0 << "didChange: the text document lacks its \"uri\"";
    QTest::newRow("nested too deep")        << framed(QByteArray(5000, '[') + QByteArray(5000, ']')) << -32600 << "nests deeper";
    QTest::newRow("short Content-Length")   << "Content-Length: 10\r\n\r\n" + request << -32700 << "not \"Name: value\"";
    QTest::newRow("long Content-Length")    << QByteArray("Content-Length: 900\r\n\r\n{}") << 0 << "cut short";
    QTest::newRow("no Content-Length")      << QByteArray("Content-Type: a\r\n\r\n{}") << 0 << "without a Content-Length";
    QTest::newRow("a huge Content-Length")  << QByteArray("Content-Length: 123456789012345\r\n\r\n{}") << 0 << "passed over";
    QTest::newRow("no blank line")          << QByteArray("Content-Length: 2\r\n{}") << 0 << "blank line";
    QTest::newRow("garbage bytes")          << garbage << 0 << "not \"Name: value\"";
    QTest::newRow("a document of neither kind") << open("file:///tmp/notes.txt") << 0 << "neither an AI script";
    QTest::newRow("a document of no file")  << open("untitled:Untitled-1") << 0 << "is not a file";
    QTest::newRow("a change of no document") << framed(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":)"
                                                       R"({"textDocument":{"uri":"file:///x.ai","version":2},"contentChanges":[]}})") << 0 << "not open";
    // clang-format on
}

} // namespace

class ProtocolTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    QString Path(const QString& name) const { return dir_.filePath(name); }
    std::string Uri(const QString& name) const { return UriOf(Path(name)); }
    void Write(const QString& name, const QByteArray& bytes) {
        QVERIFY(velmo::test::WriteAll(Path(name), bytes));
    }
    void WritePair(const QString& base, const QByteArray& ai, const QByteArray& level,
                   const QByteArray& map) {
        Write(base + ".ai", ai);
        Write(base + ".script", level);
        if (!map.isNull())
            Write(base + ".map", map);
    }
    // The diagnostics of both files of pair `base` the server publishes next.
    QList<QByteArray> NextPublished(LspSession& session, const QString& base) {
        const Json ai = session.NextDiagnostics(Uri(base + ".ai"));
        return AsCheckerLines(ai, base + ".ai") +
               AsCheckerLines(session.NextDiagnostics(Uri(base + ".script")), base + ".script");
    }
    // The diagnostics of both files of pair `base` now, in velmo-check's words.
    QList<QByteArray> Published(LspSession& session, const QString& base) {
        session.Sync();
        return AsCheckerLines(session.LastDiagnostics(Uri(base + ".ai")), base + ".ai") +
               AsCheckerLines(session.LastDiagnostics(Uri(base + ".script")), base + ".script");
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        QDir folder(dir_.path());
        for (const QString& name : folder.entryList(QDir::Files))
            folder.remove(name);
    }

    void lifecycle() {
        LspSession session;
        QVERIFY(session.Started());
        QCOMPARE(session.Ask("textDocument/hover")["error"]["code"], -32002);
        QCOMPARE(session.Ask("initialize", Json::array())["error"]["code"], -32602);
        const Json init = session.Initialize();
        const Json& capabilities = init["result"]["capabilities"];
        QCOMPARE(capabilities["textDocumentSync"]["change"], 2);
        QCOMPARE(capabilities["textDocumentSync"]["openClose"], true);
        QCOMPARE(capabilities["positionEncoding"], "utf-16");
        QVERIFY(!capabilities.contains("hoverProvider"));
        QCOMPARE(init["result"]["serverInfo"]["name"], "velmo-lsp");
        QCOMPARE(session.Ask("initialize", {{"capabilities", Json::object()}})["error"]["code"],
                 -32600);
        QCOMPARE(session.Ask("velmo/nothing")["error"]["code"], -32601);
        session.Notify("velmo/nothing", Json::object());
        session.Notify("$/setTrace", {{"value", "off"}});
        const Json shutdown = session.Ask("shutdown");
        QVERIFY(shutdown.contains("result") && shutdown["result"].is_null());
        QCOMPARE(session.Ask("textDocument/hover")["error"]["code"], -32600);
        session.Notify("exit", nullptr);
        QCOMPARE(session.Finish(), 0);
    }

    void exitCodes_data() {
        QTest::addColumn<bool>("shutdown");
        QTest::addColumn<bool>("exit");
        QTest::addColumn<int>("code");
        QTest::newRow("exit after shutdown") << true << true << 0;
        QTest::newRow("exit without shutdown") << false << true << 1;
        QTest::newRow("input ends after shutdown") << true << false << 0;
        QTest::newRow("input ends without shutdown") << false << false << 1;
    }
    void exitCodes() {
        QFETCH(bool, shutdown);
        QFETCH(bool, exit);
        QFETCH(int, code);
        LspSession session;
        session.Initialize();
        if (shutdown)
            session.Ask("shutdown");
        if (exit) {
            session.Notify("exit", nullptr);
            QVERIFY(session.Ended());
        }
        QCOMPARE(session.Finish(), code);
    }

    // Whatever comes, the server answers or logs it and goes on serving.
    void hostileStreams_data() { HostileRows(); }
    void hostileStreams() {
        QFETCH(QByteArray, input);
        QFETCH(int, errorCode);
        QFETCH(QString, logged);
        LspSession session;
        session.Initialize();
        session.SendRaw(input);
        if (errorCode != 0) {
            const std::optional<Json> error =
                session.WaitFor([](const Json& m) { return m.contains("error"); });
            QVERIFY(error);
            QCOMPARE((*error)["error"]["code"], errorCode);
        }
        // The next sound request is answered: the broken piece ended before it.
        const Json answer = session.Ask("velmo/after");
        QCOMPARE(answer["error"]["code"], -32601);
        const QStringList logs = session.Logs();
        if (!logged.isEmpty())
            QVERIFY2(logs.join('\n').contains(logged), qPrintable(logs.join('\n')));
        QCOMPARE(session.Ask("shutdown")["result"], nullptr);
    }

    // The input ends halfway through a message: the server says so and ends.
    void truncatedAtTheEnd() {
        LspSession session;
        session.Initialize();
        session.SendRaw("Content-Length: 50\r\n\r\n{\"jsonrpc\":");
        QCOMPARE(session.Finish(), 1);
        QVERIFY2(session.Logs().join('\n').contains("the input ends"),
                 qPrintable(session.Logs().join('\n')));
    }

    void cancelledRequest() {
        LspSession session;
        session.Initialize();
        session.SendRaw(QByteArray::fromStdString(
            velmo::lsp::FrameMessage(R"({"jsonrpc":"2.0","id":7,"method":"velmo/slow"})") +
            velmo::lsp::FrameMessage(
                R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":7}})")));
        QCOMPARE(session.Answer(7)["error"]["code"], -32800);
    }

    // A pair's diagnostics are velmo-check's for the same files.
    void diagnosticsEqualTheChecker_data() {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QString>("opened");
        QTest::newRow("village, by its AI script") << "village"
                                                   << "village.ai";
        QTest::newRow("castle, by its level script") << "castle"
                                                     << "castle.script";
        QTest::newRow("navigate, by its level script") << "navigate"
                                                       << "navigate.script";
        QTest::newRow("CR LF, Latin-1 names, no map") << "latin"
                                                      << "latin.ai";
    }
    void diagnosticsEqualTheChecker() {
        QFETCH(QString, pair);
        QFETCH(QString, opened);
        if (pair == "latin") {
            WritePair(
                "latin",
                "player\r\n{\r\n\tspawn\r\n\t{\r\n\t\ttrigger \"caf\xe9 bar\" \xe9t\xe9\r\n"
                "\t\ttrigger\r\n\t}\r\n}\r\n\"caf\xe9 bar\"\r\n{\r\n\tspawn\r\n\t{\r\n\t}\r\n}\r\n",
                "\xe9gout\r\n{\r\n\tspawn\r\n\t{\r\n\t\t}\r\n}\r\n}\r\n", QByteArray());
        } else {
            for (const char* extension : {".ai", ".script", ".map"})
                if (QFile::exists(VELMO_FIXTURES "/scripts/" + pair + extension))
                    Write(pair + extension,
                          velmo::test::ReadAll(VELMO_FIXTURES "/scripts/" + pair + extension));
        }
        LspSession session;
        session.Initialize();
        session.Open(Uri(opened), velmo::test::ReadAll(Path(opened)));
        const QList<QByteArray> expected = CheckerLines(dir_.path(), {pair + ".ai"});
        QCOMPARE(Published(session, pair), expected);
        if (pair == "latin")
            QVERIFY(!expected.isEmpty() && expected.join().contains("caf\xe9"));
    }

    // An edit in one file changes the problems of both, as velmo-check
    // finds them in the edited texts.
    void editsOfBothFiles() {
        WritePair("level", kAi, kLevel, kMapWithGate);
        LspSession session;
        session.Initialize();
        session.Open(Uri("level.ai"), kAi);
        session.Open(Uri("level.script"), kLevel, 4);
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
        QVERIFY(
            CheckerLines(dir_.path(), {"level.ai"}).join().contains("has no event 'trigger wake'"));

        // The level script gains the event the AI script's trigger calls: the
        // AI script's warning goes.
        QByteArray level = kLevel;
        level.replace("sleep", "wake");
        session.Change(Uri("level.script"), 5,
                       Json::array({{{"range",
                                      {{"start", {{"line", 2}, {"character", 9}}},
                                       {"end", {{"line", 2}, {"character", 14}}}}},
                                     {"text", "wake"}}}));
        Write("level.script", level);
        session.Sync();
        const Json ai = session.LastDiagnostics(Uri("level.ai"));
        QCOMPARE(ai, Json::array());
        // The AI script loses its closing brace, in two changes of one
        // notification: an error in it, none in the other.
        QByteArray broken = kAi;
        broken.chop(2);
        broken += "\n\n";
        session.Change(Uri("level.ai"), 2,
                       Json::array({{{"range",
                                      {{"start", {{"line", 7}, {"character", 0}}},
                                       {"end", {{"line", 8}, {"character", 0}}}}},
                                     {"text", ""}},
                                    {{"range",
                                      {{"start", {{"line", 7}, {"character", 0}}},
                                       {"end", {{"line", 7}, {"character", 0}}}}},
                                     {"text", "\n\n"}}}));
        Write("level.ai", broken);
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
        QVERIFY(CheckerLines(dir_.path(), {"level.ai"}).join().contains("error"));
    }

    void publishedVersionsAndRanges() {
        WritePair("level", kAi, kLevel, kMap);
        LspSession session;
        session.Initialize();
        session.Open(Uri("level.ai"), kAi, 3);
        session.Sync();
        std::optional<Json> publish = session.WaitFor(
            [&](const Json& m) { return LspSession::IsPublish(m, Uri("level.ai")); });
        QVERIFY(publish);
        QCOMPARE((*publish)["params"]["version"], 3);
        // "alertentity gate": the map has no gate, which stops the original
        // game; the word's range is its own.
        const Json& error = (*publish)["params"]["diagnostics"].back();
        QCOMPARE(error["range"]["start"], Json({{"line", 5}, {"character", 14}}));
        QCOMPARE(error["range"]["end"], Json({{"line", 5}, {"character", 18}}));
        QCOMPARE(error["severity"], 1);
        QCOMPARE(error["code"], "unknown-name");
        // The level script, not open, has no version.
        publish = session.WaitFor(
            [&](const Json& m) { return LspSession::IsPublish(m, Uri("level.script")); });
        QVERIFY(publish && !(*publish)["params"].contains("version"));
    }

    // The partner and the map are read from disk again when they change
    // there; the server watches them itself for a client that does not.
    void filesChangeOnDisk() {
        WritePair("level", kAi, kLevel, kMap);
        LspSession session;
        session.Initialize();
        session.Open(Uri("level.ai"), kAi);
        QVERIFY(Published(session, "level").join().contains("gate"));
        const auto checked = [&] { return CheckerLines(dir_.path(), {"level.ai"}); };
        Write("level.map", kMapWithGate);
        QCOMPARE(NextPublished(session, "level"), checked());
        QVERIFY(!checked().join().contains("gate"));
        QByteArray level = kLevel;
        level.replace("sleep", "wake");
        Write("level.script", level);
        QCOMPARE(NextPublished(session, "level"), checked());
        QVERIFY(checked().isEmpty());
        // A map that goes: the pair is checked without one.
        Write("level.map", kMap);
        QCOMPARE(NextPublished(session, "level"), checked());
        QFile::remove(Path("level.map"));
        QCOMPARE(NextPublished(session, "level"), checked());
        QVERIFY(checked().isEmpty());
    }

    // A client that watches files registers the watch and tells the server.
    void clientWatchesFiles() {
        WritePair("level", kAi, kLevel, kMap);
        LspSession session;
        session.Initialize(
            nullptr, {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}});
        const std::optional<Json> registration = session.WaitFor(
            [](const Json& m) { return m.value("method", "") == "client/registerCapability"; });
        QVERIFY(registration);
        QCOMPARE((*registration)["params"]["registrations"][0]["method"],
                 "workspace/didChangeWatchedFiles");
        session.Send({{"jsonrpc", "2.0"}, {"id", (*registration)["id"]}, {"result", nullptr}});
        session.Open(Uri("level.ai"), kAi);
        QVERIFY(Published(session, "level").join().contains("gate"));
        Write("level.map", kMapWithGate);
        session.Notify("workspace/didChangeWatchedFiles",
                       {{"changes", Json::array({{{"uri", Uri("level.map")}, {"type", 2}}})}});
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
    }

    // The map named by the settings, at start and later; one that cannot be
    // read is logged and the pair checked without a map.
    void mapOfTheSettings() {
        WritePair("level", kAi, kLevel, QByteArray());
        Write("other.map", kMapWithGate);
        QVERIFY(QDir(dir_.path()).mkdir("folder.map"));
        LspSession session;
        session.Initialize({{"map", Path("other.map").toStdString()}, {"dialect", "extended"}});
        session.Open(Uri("level.ai"), kAi);
        QCOMPARE(Published(session, "level"),
                 CheckerLines(dir_.path(), {"--map", "other.map", "level.ai"}));
        session.Notify(
            "workspace/didChangeConfiguration",
            {{"settings", {{"velmo", {{"map", UriOf(Path("missing.map"))}, {"dialect", "new"}}}}}});
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
        const QString logs = session.Logs().join('\n');
        QVERIFY2(logs.contains("missing.map") && logs.contains("without one"), qPrintable(logs));
        QVERIFY2(logs.contains("\"dialect\""), qPrintable(logs));
        session.Notify("workspace/didChangeConfiguration",
                       {{"settings", {{"map", Path("folder.map").toStdString()}}}});
        session.Notify("workspace/didChangeConfiguration", {{"settings", {{"map", nullptr}}}});
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
    }

    // Changes outside the document are logged and taken as its end.
    void positionsOutside() {
        WritePair("level", kAi, kLevel, kMap);
        LspSession session;
        session.Initialize();
        session.Open(Uri("level.ai"), kAi);
        session.Change(Uri("level.ai"), 2,
                       Json::array({{{"range",
                                      {{"start", {{"line", 40}, {"character", 0}}},
                                       {"end", {{"line", 90}, {"character", 3}}}}},
                                     {"text", "extra\n{\n}\n"}},
                                    {{"range",
                                      {{"start", {{"line", 0}, {"character", 600}}},
                                       {"end", {{"line", 0}, {"character", 900}}}}},
                                     {"text", ""}}}));
        Write("level.ai", kAi + "extra\n{\n}\n");
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
        QVERIFY(session.Logs().join('\n').contains("outside the document"));
        // A reversed range is no change: logged, the text kept, nothing
        // published again.
        session.Change(Uri("level.ai"), 3,
                       Json::array({{{"range",
                                      {{"start", {{"line", 2}, {"character", 0}}},
                                       {"end", {{"line", 1}, {"character", 0}}}}},
                                     {"text", "x"}}}));
        session.Sync();
        QCOMPARE(session.LastDiagnostics(Uri("level.ai")), Json());
        QVERIFY(session.Logs().join('\n').contains("ends before it starts"));
    }

    // The partner's diagnostics go to its URI written as the client writes
    // the opened file's (here with the colon escaped, as some clients do).
    void partnerUriAsTheClientWritesIt() {
        QVERIFY(QDir(dir_.path()).mkpath("a:b"));
        WritePair("a:b/level", kAi, kLevel, kMapWithGate);
        const std::string folder = UriOf(Path("a:b"));
        const std::string escaped = folder.substr(0, folder.size() - 2) + "%3Ab";
        QVERIFY(folder.ends_with("a:b"));
        LspSession session;
        session.Initialize();
        session.Open(escaped + "/level.ai", kAi);
        session.Sync();
        QVERIFY(!session.LastDiagnostics(escaped + "/level.ai").empty());
        QCOMPARE(session.LastDiagnostics(escaped + "/level.script"), Json::array());
        QCOMPARE(session.LastDiagnostics(folder + "/level.script"), Json());
        QDir(Path("a:b")).removeRecursively();
    }

    // A save that carries its text makes it the document's.
    void savedText() {
        WritePair("level", kAi, kLevel, kMapWithGate);
        LspSession session;
        session.Initialize();
        session.Open(Uri("level.ai"), kAi);
        QVERIFY(Published(session, "level").join().contains("no event"));
        session.Notify("textDocument/didSave",
                       {{"textDocument", {{"uri", Uri("level.ai")}}}, {"text", "player\n{\n}\n"}});
        Write("level.ai", "player\n{\n}\n");
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
        QVERIFY(!CheckerLines(dir_.path(), {"level.ai"}).join().contains("no event"));
    }

    // Closing: the closed file counts as on disk; when both are closed the
    // pair's diagnostics are cleared.
    void closing() {
        WritePair("level", kAi, kLevel, kMapWithGate);
        LspSession session;
        session.Initialize();
        session.Open(Uri("level.ai"), kAi);
        QByteArray woken = kLevel;
        woken.replace("sleep", "wake");
        session.Open(Uri("level.script"), woken);
        QVERIFY(!Published(session, "level").join().contains("no event"));
        session.Notify("textDocument/didClose", {{"textDocument", {{"uri", Uri("level.script")}}}});
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
        QVERIFY(CheckerLines(dir_.path(), {"level.ai"}).join().contains("no event"));
        session.Notify("textDocument/didClose", {{"textDocument", {{"uri", Uri("level.ai")}}}});
        session.Sync();
        QCOMPARE(session.LastDiagnostics(Uri("level.ai")), Json::array());
        QCOMPARE(session.LastDiagnostics(Uri("level.script")), Json::array());
    }
};

QTEST_GUILESS_MAIN(ProtocolTest)
#include "ProtocolTest.moc"
