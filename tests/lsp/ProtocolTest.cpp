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
// Built from kMap, which must stay defined above it, since globals of one source file are set up
// in the order they are written. With the gate there, the missing event is the problem left in the
// pair.
const QByteArray kMapWithGate = kMap + "{\n\"targetname\" \"gate\"\n}\n";

// What velmo-check prints for the pairs of `files` in `folder`.
QList<QByteArray> CheckerLines(const QString& folder, const QStringList& files) {
    QProcess process;
    process.setWorkingDirectory(folder);
    // `files` is the whole argument list, so callers also pass options in it, such as "--game"
    // with its value. The names are relative to `folder`, which keeps the temporary path out of
    // the printed lines.
    process.start(QStringLiteral(VELMO_CHECK_PROGRAM), files);
    if (!process.waitForFinished(30000))
        return {"<velmo-check did not finish>"};
    QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    lines.removeAll(QByteArray());
    // Left in velmo-check's own order. The callers compare this list with the server's lines for
    // the AI script followed by those for the level script, so the order of the diagnostics is
    // tested along with their texts.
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
    // An empty array means that a file was checked and has no problems, and gives no lines. Null
    // means that nothing was published for it, and gives this line, which velmo-check does not
    // print, so the two cases cannot be mixed up.
    if (!diagnostics.is_array())
        return {"<no diagnostics>"};
    for (const Json& d : diagnostics) {
        QByteArray line = name.toLocal8Bit() + ':';
        line += QByteArray::number(d["range"]["start"]["line"].get<int>() + 1) + ':';
        line += QByteArray::number(d["range"]["start"]["character"].get<int>() + 1);
        // In the protocol severity 1 is an error; any other value is written as a warning here, so
        // a hint or an information would show up as a difference in the text or go as a warning.
        line += d["severity"] == 1 ? ": error: " : ": warning: ";
        line +=
            QByteArray::fromStdString(velmo::lsp::BytesFromClient(d["message"].get<std::string>()));
        line += " [" + QByteArray::fromStdString(d.value("code", std::string())) + "]";
        // A wrong source is added to the line itself. The comparison with velmo-check then fails
        // and shows the source, without a check of its own in each test.
        if (d["source"] != "velmo")
            line += " <source: " + QByteArray::fromStdString(d["source"].dump()) + ">";
        lines << line;
        // The default makes a diagnostic without related places give no notes, rather than an
        // exception from value().
        for (const Json& related : d.value("relatedInformation", Json::array()))
            lines << PlaceLine(related["location"]["uri"], related["location"]["range"]["start"]) +
                         ": note: " +
                         QByteArray::fromStdString(
                             velmo::lsp::BytesFromClient(related["message"].get<std::string>()));
    }
    return lines;
}

// A range in 1-based lines and columns: "L:C-L:C".
QByteArray RangeText(const Json& range) {
    const auto at = [](const Json& position) {
        return QByteArray::number(position["line"].get<int>() + 1) + ':' +
               QByteArray::number(position["character"].get<int>() + 1);
    };
    return at(range["start"]) + '-' + at(range["end"]);
}

// Just the last part of the path, so that expected answers can be written down without the
// temporary folder, whose name changes with each run.
QByteArray FileName(const Json& uri) {
    return QFileInfo(QUrl(QString::fromStdString(uri.get<std::string>())).path())
        .fileName()
        .toUtf8();
}

// JSON carries UTF-8, while the expected answers are written in the files' 8-bit text: an e with
// an acute accent, two bytes in JSON, becomes the one byte \xe9.
QByteArray Text(const Json& text) {
    return QByteArray::fromStdString(velmo::lsp::BytesFromClient(text.get<std::string>()));
}

// An answer of a feature in a line of text: locations as "NAME:RANGE", a
// hover as its text, completion as its first labels and count, signature
// help as its label and active parameter, highlights as "RANGE/KIND", a
// rename as each file's edits, symbols as names with their children.
QByteArray Render(const std::string& method, const Json& result) {
    // Taken first, because the branches below look into fields that a null result does not have.
    // Rows expecting no answer write "null" whatever their method is.
    if (result.is_null())
        return "null";
    QByteArrayList parts;
    if (method == "textDocument/hover")
        return Text(result["contents"]["value"]) + " @" + RangeText(result["range"]);
    if (method == "textDocument/completion") {
        // The protocol lets completion be answered by a bare array or by a list object with
        // "items"; both are read the same way here.
        const Json& items = result.is_array() ? result : result["items"];
        for (std::size_t i = 0; i < items.size() && i < 4; ++i)
            parts << Text(items[i]["label"]);
        // The count is of all items, not of the four shown: eight items give
        // "player,kessler,guard1,priest (8)". With no items the labels are empty and the line is "
        // (0)".
        return parts.join(',') + " (" + QByteArray::number(int(items.size())) + ")";
    }
    if (method == "textDocument/signatureHelp") {
        const Json& signature = result["signatures"][0];
        QByteArray text = Text(signature["label"]);
        // Without an active parameter the label stands alone, which is how the row "on the
        // action's word, none active" tells that case from the others.
        if (result.contains("activeParameter")) {
            const Json& label =
                signature["parameters"][result["activeParameter"].get<int>()]["label"];
            // A parameter's label is either its text or a pair of offsets into the signature's
            // label, the end exclusive. In "trigger <name> <eventname>" the pair 8 and 14 cuts six
            // characters from the eighth on, "<name>". Both forms come out as the same text in
            // brackets.
            text += " [" +
                    (label.is_array()
                         ? text.mid(label[0].get<int>(), label[1].get<int>() - label[0].get<int>())
                         : Text(label)) +
                    "]";
        }
        return text;
    }
    if (method == "textDocument/prepareRename")
        return RangeText(result["range"]) + ' ' + Text(result["placeholder"]);
    if (method == "textDocument/rename") {
        for (const auto& [uri, edits] : result["changes"].items())
            for (const Json& edit : edits)
                parts << FileName(uri) + ':' + RangeText(edit["range"]) + '=' +
                             Text(edit["newText"]);
        std::sort(parts.begin(), parts.end());
        return parts.join(' ');
    }
    if (method == "textDocument/documentSymbol") {
        for (const Json& symbol : result) {
            QByteArray text = Text(symbol["name"]);
            QByteArrayList children;
            // One level of children is shown, the events of a block; a symbol without any is
            // written without braces.
            for (const Json& child : symbol.value("children", Json::array()))
                children << Text(child["name"]);
            if (!children.isEmpty())
                text += '{' + children.join(',') + '}';
            parts << text;
        }
        return parts.join(' ');
    }
    if (method == "workspace/symbol") {
        // A symbol without a container gives an empty name before the slash.
        for (const Json& symbol : result)
            parts << Text(symbol.value("containerName", "")) + '/' + Text(symbol["name"]) + '@' +
                         FileName(symbol["location"]["uri"]) + ':' +
                         RangeText(symbol["location"]["range"]);
        return parts.join(' ');
    }
    // The methods left are definition, references and highlights. A single location is wrapped in
    // an array so that one loop serves them. The entries are not sorted, so the expected answers
    // also fix the order in which the server lists them.
    const Json list = result.is_array() ? result : Json::array({result});
    for (const Json& entry : list) {
        // A location has a URI and a highlight has none, which tells them apart without the
        // method's name. Of the highlight kinds the protocol gives 3 to writing and 2 to reading.
        if (entry.contains("uri"))
            parts << FileName(entry["uri"]) + ':' + RangeText(entry["range"]);
        else
            parts << RangeText(entry["range"]) + '/' +
                         (entry["kind"] == 3   ? "write"
                          : entry["kind"] == 2 ? "read"
                                               : "text");
    }
    return parts.join(' ');
}

// The capabilities of a client that takes the richer forms: markdown,
// parameters by their offsets, symbols as a tree.
const Json kRichClient = {
    {"textDocument",
     {{"hover", {{"contentFormat", {"markdown", "plaintext"}}}},
      {"completion", {{"completionItem", {{"documentationFormat", {"markdown"}}}}}},
      {"signatureHelp",
       {{"signatureInformation",
         {{"documentationFormat", {"markdown"}},
          {"parameterInformation", {{"labelOffsetSupport", true}}}}}}},
      {"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}}}}};

// The rows of hostileStreams: what is sent, the error answered, what is logged.
void HostileRows() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("errorCode");  // of the answer it gives, 0 for none
    QTest::addColumn<QString>("logged"); // a pattern of what it logs, empty for nothing
    // Frames a body with its right length, so that in these rows it is the body that is at fault.
    // The rows about Content-Length write their headers by hand instead.
    const auto framed = [](const QByteArray& body) {
        return QByteArray::fromStdString(velmo::lsp::FrameMessage(body.toStdString()));
    };
    const QByteArray request = R"({"jsonrpc":"2.0","id":99,"method":"velmo/x"})";
    // Both rows using this send the same message but for the URI, so the URI alone decides which
    // of the two logged texts is expected.
    const auto open = [&](const char* uri) {
        return framed(QByteArray(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":)"
                                 R"({"textDocument":{"uri":")") +
                      uri + R"(","languageId":"x","version":1,"text":"a"}}})");
    };
    QByteArray garbage;
    // The same bytes in every run, so a failure can be repeated. 251 is prime and does not divide
    // 7919, so each run of 251 bytes holds all values from 0 to 250, zero bytes, carriage returns
    // and newlines among them.
    for (int i = 0; i < 5000; ++i)
        garbage += char((i * 7919) % 251);
    // clang-format off
    QTest::newRow("malformed JSON")         << framed("{\"jsonrpc\":") << -32700 << "not JSON";
    QTest::newRow("not an object")          << framed("[1,2]") << -32600 << "not a JSON object";
    QTest::newRow("a request of no shape")  << framed(R"({"jsonrpc":"2.0","id":5,"method":7})") << -32600 << "method is not";
    QTest::newRow("params neither kind")    << framed(R"({"jsonrpc":"2.0","id":5,"method":"initialize","params":3})") << -32600 << "params";
    // A notification has no id and so gets no answer even when its params are wrong; the error
    // code is 0 and the log is what shows that it was noticed.
    QTest::newRow("invalid params")         << framed(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{}}})") << 0 << "didChange: the text document lacks its \"uri\"";
    QTest::newRow("nested too deep")        << framed(QByteArray(5000, '[') + QByteArray(5000, ']')) << -32600 << "nests deeper";
    // The ten bytes announced end after {"jsonrpc" and are not JSON, which gives the parse error.
    // What is left of the request is then read as a header line and logged as none.
    QTest::newRow("short Content-Length")   << "Content-Length: 10\r\n\r\n" + request << -32700 << "not \"Name: value\"";
    // 900 bytes are announced and two are sent, so the request that hostileStreams sends next
    // falls inside the announced length. It must be answered all the same.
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

// Most tests take one path: WritePair puts a pair on disk, an LspSession opens it, and Published
// is compared with CheckerLines for the same folder. velmo-check reads the disk and the server the
// texts sent to it, so a test that edits an open document has to write the same text to disk
// before comparing. Each test starts a session of its own; the folder is what they share.
class ProtocolTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests and rows of the class and emptied of files by init(). A folder made
    // inside it stays until the test that made it removes it or the class ends.
    QTemporaryDir dir_;

    QString Path(const QString& name) const { return dir_.filePath(name); }
    std::string Uri(const QString& name) const { return UriOf(Path(name)); }
    // A failed QVERIFY in a helper returns from the helper alone: the test is marked as failed,
    // but its next lines still run.
    void Write(const QString& name, const QByteArray& bytes) {
        QVERIFY(velmo::test::WriteAll(Path(name), bytes));
    }
    void WritePair(const QString& base, const QByteArray& ai, const QByteArray& level,
                   const QByteArray& map) {
        Write(base + ".ai", ai);
        Write(base + ".script", level);
        // A null map means that no map file is written, which is not the same as an empty one:
        // pass QByteArray() for a pair without a map.
        if (!map.isNull())
            Write(base + ".map", map);
    }
    // The diagnostics of both files of pair `base` the server publishes next.
    QList<QByteArray> NextPublished(LspSession& session, const QString& base) {
        // For changes on disk that the server has to notice by itself. No message of the test
        // marks the moment when it does, so this waits for the next diagnostics of each file,
        // where Published takes what is there after a Sync.
        const Json ai = session.NextDiagnostics(Uri(base + ".ai"));
        return AsCheckerLines(ai, base + ".ai") +
               AsCheckerLines(session.NextDiagnostics(Uri(base + ".script")), base + ".script");
    }
    // The diagnostics of both files of pair `base` now, in velmo-check's words.
    QList<QByteArray> Published(LspSession& session, const QString& base) {
        // Each test syncs before it reads LastDiagnostics, so that what it has sent is dealt with
        // first. The AI script's lines come before the level script's, as in velmo-check's output.
        session.Sync();
        return AsCheckerLines(session.LastDiagnostics(Uri(base + ".ai")), base + ".ai") +
               AsCheckerLines(session.LastDiagnostics(Uri(base + ".script")), base + ".script");
    }

private slots:
    // Qt Test calls this before each test function and before each data row, so every row starts
    // from an empty folder. It removes files and leaves folders.
    void init() {
        QVERIFY(dir_.isValid());
        QDir folder(dir_.path());
        for (const QString& name : folder.entryList(QDir::Files))
            folder.remove(name);
    }

    // The order of the requests is the test: the same kind of request is refused with one code
    // before initialize, another after shutdown, and initialize itself is accepted once. Moving a
    // line changes the state in which its answer is given.
    void lifecycle() {
        LspSession session;
        QVERIFY(session.Started());
        // -32002 is the protocol's code for a server that is not initialized yet.
        QCOMPARE(session.Ask("textDocument/hover")["error"]["code"], -32002);
        // An initialize with an array for its params fails and must leave the server as it was,
        // since the proper one in the next line has to succeed.
        QCOMPARE(session.Ask("initialize", Json::array())["error"]["code"], -32602);
        const Json init = session.Initialize();
        const Json& capabilities = init["result"]["capabilities"];
        // 2 stands for incremental changes: the client sends ranges with their new text, as the
        // tests below do, and not the whole document.
        QCOMPARE(capabilities["textDocumentSync"]["change"], 2);
        QCOMPARE(capabilities["textDocumentSync"]["openClose"], true);
        // Positions count UTF-16 units. A character of the scripts' 8-bit text is one unit and one
        // byte, which is why a character number plus one can be compared with velmo-check's
        // column.
        QCOMPARE(capabilities["positionEncoding"], "utf-16");
        // Exactly the features it serves, a space asking for what goes next.
        QStringList announced;
        for (const auto& [name, value] : capabilities.items())
            announced << QString::fromStdString(name);
        // items() goes through the object in the order of its keys, so the list is alphabetical. A
        // feature added to the server has to be entered here at its place.
        QCOMPARE(announced, QStringList({"completionProvider", "definitionProvider",
                                         "documentHighlightProvider", "documentSymbolProvider",
                                         "hoverProvider", "positionEncoding", "referencesProvider",
                                         "renameProvider", "signatureHelpProvider",
                                         "textDocumentSync", "workspaceSymbolProvider"}));
        QCOMPARE(capabilities["completionProvider"]["triggerCharacters"], Json::array({" "}));
        QCOMPARE(capabilities["signatureHelpProvider"]["triggerCharacters"], Json::array({" "}));
        QCOMPARE(capabilities["renameProvider"]["prepareProvider"], true);
        QCOMPARE(init["result"]["serverInfo"]["name"], "velmo-lsp");
        // A second initialize is an invalid request, whatever its params are.
        QCOMPARE(session.Ask("initialize", {{"capabilities", Json::object()}})["error"]["code"],
                 -32600);
        QCOMPARE(session.Ask("velmo/nothing")["error"]["code"], -32601);
        // An unknown request is answered with an error, but an unknown notification must not be
        // answered at all; the shutdown that follows shows that the server went on.
        session.Notify("velmo/nothing", Json::object());
        session.Notify("$/setTrace", {{"value", "off"}});
        const Json shutdown = session.Ask("shutdown");
        // Both halves are needed: the result has to be there and has to be null, and an error
        // answer would have no result to look at.
        QVERIFY(shutdown.contains("result") && shutdown["result"].is_null());
        // After shutdown the server still answers, but refuses what is asked as an invalid
        // request, -32600 and no longer -32002.
        QCOMPARE(session.Ask("textDocument/hover")["error"]["code"], -32600);
        session.Notify("exit", nullptr);
        QCOMPARE(session.Finish(), 0);
    }

    // The four ways of combining shutdown and exit. The code follows shutdown alone, 0 with it and
    // 1 without, whether the server ends by the notification or by the end of its input.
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
        // The server has to be gone before Finish is called, which shows that the notification
        // ended it and not the end of the input.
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
        // Sent as it stands, without a frame around it, so the rows decide about every byte, the
        // headers included.
        session.SendRaw(input);
        if (errorCode != 0) {
            // Waited for before the next request goes out, because "velmo/after" is itself
            // answered with an error and could be taken for this one. Rows with code 0 expect no
            // answer and skip the wait.
            const std::optional<Json> error =
                session.WaitFor([](const Json& m) { return m.contains("error"); });
            QVERIFY(error);
            QCOMPARE((*error)["error"]["code"], errorCode);
        }
        // The next sound request is answered: the broken piece ended before it.
        const Json answer = session.Ask("velmo/after");
        QCOMPARE(answer["error"]["code"], -32601);
        const QStringList logs = session.Logs();
        // The text is looked for as it is, anywhere in the joined log, and not as a regular
        // expression, so the quotes and colons in the rows need no escaping.
        if (!logged.isEmpty())
            QVERIFY2(logs.join('\n').contains(logged), qPrintable(logs.join('\n')));
        QCOMPARE(session.Ask("shutdown")["result"], nullptr);
    }

    // The input ends halfway through a message: the server says so and ends.
    void truncatedAtTheEnd() {
        LspSession session;
        session.Initialize();
        // Fifty bytes are announced and eleven come. As no shutdown was asked for, the exit code
        // is 1, the same as when the input ends between two messages.
        session.SendRaw("Content-Length: 50\r\n\r\n{\"jsonrpc\":");
        QCOMPARE(session.Finish(), 1);
        QVERIFY2(session.Logs().join('\n').contains("the input ends"),
                 qPrintable(session.Logs().join('\n')));
    }

    void cancelledRequest() {
        LspSession session;
        session.Initialize();
        // The request and its cancellation go out in one write, so that the cancellation can
        // already be there when the server turns to the request.
        session.SendRaw(QByteArray::fromStdString(
            velmo::lsp::FrameMessage(R"({"jsonrpc":"2.0","id":7,"method":"velmo/slow"})") +
            velmo::lsp::FrameMessage(
                R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":7}})")));
        // -32800 is the code for a cancelled request. A method the server does not know gives
        // -32601, so this code shows that the cancellation was what decided.
        QCOMPARE(session.Answer(7)["error"]["code"], -32800);
    }

    // Each feature at chosen places of the village pair with its map, and of
    // the extended game's harbour pair, whose guards share a header.
    void features_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("line"); // from 0, as the protocol counts
        QTest::addColumn<int>("character");
        QTest::addColumn<QByteArray>("params"); // more params, as JSON
        QTest::addColumn<QByteArray>("answer"); // Render's line
        // clang-format off
        QTest::newRow("definition: a trigger's block, to its event")
            << "village.ai" << "textDocument/definition" << 27 << 12 << QByteArray()
            << QByteArray("village.ai:63:2-63:15");
        QTest::newRow("definition: a trigger's event")
            << "village.ai" << "textDocument/definition" << 27 << 20 << QByteArray()
            << QByteArray("village.ai:63:2-63:15");
        QTest::newRow("definition: into the other file")
            << "village.ai" << "textDocument/definition" << 34 << 12 << QByteArray()
            << QByteArray("village.script:23:2-23:20");
        // The map's entity is answered by a range one character wide, at the start of its line.
        QTest::newRow("definition: an entity of the map, at its line")
            << "village.ai" << "textDocument/definition" << 28 << 16 << QByteArray()
            << QByteArray("village.map:65:1-65:2");
        QTest::newRow("definition: none on a word that names nothing")
            << "village.ai" << "textDocument/definition" << 35 << 3 << QByteArray()
            << QByteArray("null");
        QTest::newRow("definition: a character past the line's end is its end")
            << "village.ai" << "textDocument/definition" << 27 << 400 << QByteArray()
            << QByteArray("village.ai:63:2-63:15");
        // The answer lists the AI script's places before the level script's. Render does not sort
        // locations, so this row also fixes that order.
        QTest::newRow("references: an event, its header and both files' triggers")
            << "village.ai" << "textDocument/references" << 62 << 10
            << QByteArray(R"({"context":{"includeDeclaration":true}})")
            << QByteArray("village.ai:28:19-28:24 village.ai:63:10-63:15 village.script:48:19-48:24");
        QTest::newRow("references: without the declaration")
            << "village.ai" << "textDocument/references" << 27 << 19
            << QByteArray(R"({"context":{"includeDeclaration":false}})")
            << QByteArray("village.ai:28:19-28:24 village.script:48:19-48:24");
        QTest::newRow("references: a block from an argument")
            << "village.script" << "textDocument/references" << 47 << 11
            << QByteArray(R"({"context":{"includeDeclaration":true}})")
            << QByteArray("village.ai:28:11-28:18 village.ai:47:1-47:8 village.script:48:11-48:18");
        // The level script triggers this event too, but a highlight speaks of one document and
        // leaves that place out. The event's header counts as a write and the trigger as a read.
        QTest::newRow("highlight: the event's uses in this document")
            << "village.ai" << "textDocument/documentHighlight" << 62 << 10 << QByteArray()
            << QByteArray("28:19-28:24/read 63:10-63:15/write");
        QTest::newRow("hover: nothing to say")
            << "village.ai" << "textDocument/hover" << 24 << 1 << QByteArray()
            << QByteArray("null");
        // The client of these rows takes markdown, so angle brackets and backticks come escaped,
        // and two spaces before a newline make a line break. The dots at the end say that just the
        // start of the text is compared.
        QTest::newRow("hover: what an action is and takes")
            << "village.ai" << "textDocument/hover" << 27 << 4 << QByteArray()
            << QByteArray("trigger \\<name\\> \\<eventname\\>  \nFires the \\`trigger EVENT\\` event "
                          "of a character's or scripted entity's block.  \n...");
        QTest::newRow("hover: a line past the document")
            << "village.ai" << "textDocument/hover" << 500 << 0 << QByteArray()
            << QByteArray("null");
        // The text in brackets is not part of the signature: Render adds it for the active
        // parameter.
        QTest::newRow("signature: the active parameter")
            << "village.ai" << "textDocument/signatureHelp" << 27 << 18 << QByteArray()
            << QByteArray("trigger <name> <eventname> [<eventname>]");
        QTest::newRow("signature: on the action's word, none active")
            << "village.ai" << "textDocument/signatureHelp" << 27 << 4 << QByteArray()
            << QByteArray("trigger <name> <eventname>");
        QTest::newRow("signature: none in a comment")
            << "village.ai" << "textDocument/signatureHelp" << 0 << 1 << QByteArray()
            << QByteArray("null");
        QTest::newRow("completion: a trigger's NAME, the blocks first")
            << "village.ai" << "textDocument/completion" << 27 << 10 << QByteArray()
            << QByteArray("player,kessler,guard1,priest (8)");
        QTest::newRow("completion: a trigger's event, of the block named")
            << "village.ai" << "textDocument/completion" << 27 << 18 << QByteArray()
            << QByteArray("alarm (1)");
        QTest::newRow("completion: an action's name")
            << "village.ai" << "textDocument/completion" << 11 << 2 << QByteArray()
            << QByteArray("gotomarker,runtomarker,walktomarker,crouchtomarker (82)");
        // Trigger kind 2 says that the client asked because a space was typed, not because the
        // user wanted a list, so an empty list is the right answer.
        QTest::newRow("completion: a space where no argument goes asks nothing")
            << "village.ai" << "textDocument/completion" << 16 << 0
            << QByteArray(R"({"context":{"triggerKind":2,"triggerCharacter":" "}})")
            << QByteArray(" (0)");
        QTest::newRow("prepareRename: an event's name")
            << "village.ai" << "textDocument/prepareRename" << 62 << 10 << QByteArray()
            << QByteArray("63:10-63:15 alarm");
        QTest::newRow("prepareRename: refused on a block's name")
            << "village.ai" << "textDocument/prepareRename" << 46 << 0 << QByteArray()
            << QByteArray("null");
        QTest::newRow("prepareRename: refused on an action")
            << "village.ai" << "textDocument/prepareRename" << 27 << 3 << QByteArray()
            << QByteArray("null");
        // Asked in the level script, the rename has to reach the AI script as well. The new name
        // arrives as a JSON escape and is expected as the single byte \xe9 in each edit.
        QTest::newRow("rename: an event with the triggers that fire it")
            << "village.script" << "textDocument/rename" << 47 << 20
            << QByteArray(R"({"newName":"alarm\u00e9"})")
            << QByteArray("village.ai:28:19-28:24=alarm\xe9 village.ai:63:10-63:15=alarm\xe9 "
                          "village.script:48:19-48:24=alarm\xe9");
        QTest::newRow("symbols: blocks and their events")
            << "village.script" << "textDocument/documentSymbol" << 0 << 0 << QByteArray()
            << QByteArray("game_manager{spawn,trigger objective_radio} village_relay{trigger radio_done} "
                          "church_bell{spawn,trigger reset,trigger ring} truck{spawn,trigger drive}");
        QTest::newRow("workspace symbols: matched over the open pair")
            << "village.ai" << "workspace/symbol" << 0 << 0 << QByteArray(R"({"query":"alarm"})")
            << QByteArray("kessler/trigger alarm@village.ai:63:2-63:15");
        QTest::newRow("definition: a trigger of a header's second name, to its event")
            << "extended_dialect.ai" << "textDocument/definition" << 29 << 12 << QByteArray()
            << QByteArray("extended_dialect.ai:129:2-129:15");
        QTest::newRow("references: a header's second name")
            << "extended_dialect.ai" << "textDocument/references" << 107 << 10
            << QByteArray(R"({"context":{"includeDeclaration":true}})")
            << QByteArray("extended_dialect.ai:30:11-30:18 extended_dialect.ai:108:9-108:16");
        QTest::newRow("hover: a header's second name")
            << "extended_dialect.ai" << "textDocument/hover" << 107 << 10 << QByteArray()
            << QByteArray("One of the 3 names 'guard\\_1 guard\\_2 guard\\_3' of this block: the "
                          "character of each reads it  \nThe character of this block: ai\\_soldier...");
        QTest::newRow("rename: an event of a header, with the triggers of each name")
            << "extended_dialect.ai" << "textDocument/rename" << 128 << 10
            << QByteArray(R"({"newName":"alert"})")
            << QByteArray("extended_dialect.ai:129:10-129:15=alert extended_dialect.ai:29:19-29:24=alert "
                          "extended_dialect.ai:30:19-30:24=alert");
        QTest::newRow("symbols: a header of several names, one symbol")
            << "extended_dialect.ai" << "textDocument/documentSymbol" << 0 << 0 << QByteArray()
            << QByteArray("player{spawn,playerstart,trigger dock_alarm,trigger radio_room} "
                          "officer_k{attributes,spawn,enemysight player,trigger alarm,pain 60,pain 30,death} "
                          "guard_1 guard_2 guard_3{attributes,spawn,statechange relaxed alert,trigger alarm,"
                          "stealthkill} ...");
        // clang-format on
    }
    void features() {
        QFETCH(QString, file);
        QFETCH(QString, method);
        QFETCH(int, line);
        QFETCH(int, character);
        QFETCH(QByteArray, params);
        QFETCH(QByteArray, answer);
        // The fixture pair the row's file is of, with its map.
        const QString base = QFileInfo(file).completeBaseName();
        for (const char* extension : {".ai", ".script", ".map"})
            Write(base + extension,
                  velmo::test::ReadAll(VELMO_FIXTURES "/scripts/" + base + extension));
        LspSession session;
        // The first argument carries the initialization options, here none, and the second the
        // client's capabilities. kRichClient is what brings parameter offsets and the symbol tree
        // into the answers.
        session.Initialize(nullptr, kRichClient);
        // Both scripts are opened, and the map is left for the server to read from disk.
        session.Open(Uri(base + ".ai"), velmo::test::ReadAll(Path(base + ".ai")));
        session.Open(Uri(base + ".script"), velmo::test::ReadAll(Path(base + ".script")));
        Json request = {{"textDocument", {{"uri", Uri(file)}}},
                        {"position", {{"line", line}, {"character", character}}}};
        // update() replaces or adds keys at the top level, so a row gives just what its method
        // takes besides the place, such as "newName" or "context".
        if (!params.isEmpty())
            request.update(Json::parse(params.toStdString()));
        const Json reply = session.Ask(method.toStdString(), request);
        QVERIFY2(reply.contains("result"), reply.dump().c_str());
        // An answer that ends in "..." is the start of a longer one.
        const QByteArray rendered = Render(method.toStdString(), reply["result"]);
        // The dots are cut from the expected text, and as many characters of the answer as remain
        // are compared. A shorter answer stays whole and so still fails.
        if (answer.endsWith("..."))
            QCOMPARE(rendered.left(answer.size() - 3), answer.chopped(3));
        else
            QCOMPARE(rendered, answer);
    }

    // Hover tells the problems at the place, as markdown or plain text as
    // the client asks; signature help and completion write their texts so.
    void hoverFormats_data() {
        QTest::addColumn<bool>("markdown");
        QTest::newRow("plain text") << false;
        QTest::newRow("markdown") << true;
    }
    void hoverFormats() {
        QFETCH(bool, markdown);
        // Just the AI script is opened below; its partner and the map, which has no gate, come
        // from disk. That puts a problem on "gate" for the hover to tell.
        WritePair("level", kAi, kLevel, kMap);
        LspSession session;
        // A client that announces nothing has to get plain text, the form each client can show.
        session.Initialize(nullptr, markdown ? kRichClient : Json::object());
        session.Open(Uri("level.ai"), kAi);
        const auto ask = [&](const char* method, int line, int character) {
            return session.Ask(
                method, {{"textDocument", {{"uri", Uri("level.ai")}}},
                         {"position", {{"line", line}, {"character", character}}}})["result"];
        };
        // Character 15 lies inside "gate", which starts at 14. The range of the answer is the
        // whole word, from 1 on 6:15-6:19, and not the point asked about.
        const Json hover = ask("textDocument/hover", 5, 15);
        QCOMPARE(hover["contents"]["kind"], markdown ? "markdown" : "plaintext");
        QCOMPARE(RangeText(hover["range"]), QByteArray("6:15-6:19"));
        const QByteArray text = Text(hover["contents"]["value"]);
        QVERIFY2(text.contains("gate"), text.constData());
        // "trigger_wake" shows as written: markdown escapes what it reads.
        const Json trigger = ask("textDocument/hover", 4, 16);
        QVERIFY2(Text(trigger["contents"]["value"]).contains("wake"), trigger.dump().c_str());
        // Character 10 is where "guard" starts, so the cursor is on the trigger's first parameter.
        const Json signature = ask("textDocument/signatureHelp", 4, 10);
        QCOMPARE(signature["signatures"][0]["documentation"]["kind"],
                 markdown ? "markdown" : "plaintext");
        // kRichClient also announces support for label offsets: 8 and 14 enclose "<name>" in the
        // signature's label. The other client did not, and gets the text itself.
        const Json& parameter = signature["signatures"][0]["parameters"][0]["label"];
        if (markdown)
            QCOMPARE(parameter, Json::array({8, 14}));
        else
            QCOMPARE(parameter, "<name>");
        const Json completion = ask("textDocument/completion", 4, 2);
        const Json& item = completion["items"][0];
        QCOMPARE(item["documentation"]["kind"], markdown ? "markdown" : "plaintext");
        // The detail begins with the action's own name, so it reads as the usage of the item it
        // belongs to.
        QVERIFY(item["detail"].get<std::string>().starts_with(item["label"].get<std::string>()));
    }

    // Completion as typing goes: a space after an argument's place asks for
    // what it takes; a long list is cut to what begins with the word typed.
    void completionWhileTyping() {
        QByteArray map = kMap;
        // With "gate" this makes 301 names, more than the 200 items the server gives at once, so
        // the list below is cut.
        for (int i = 0; i < 300; ++i)
            map += "{\n\"targetname\" \"door" + QByteArray::number(i) + "\"\n}\n";
        map += "{\n\"targetname\" \"gate\"\n}\n";
        WritePair("level", kAi, kLevel, map);
        LspSession session;
        session.Initialize();
        session.Open(Uri("level.ai"), kAi);
        const auto complete = [&](int line, int character, bool bySpace) {
            Json params = {{"textDocument", {{"uri", Uri("level.ai")}}},
                           {"position", {{"line", line}, {"character", character}}}};
            // The context tells a list asked for by a typed space from one the user asked for; the
            // last check of this test depends on that difference.
            if (bySpace)
                params["context"] = {{"triggerKind", 2}, {"triggerCharacter", " "}};
            return session.Ask("textDocument/completion", params)["result"];
        };
        // "\t\talertentity " typed on a new line.
        session.Change(Uri("level.ai"), 2,
                       Json::array({{{"range",
                                      {{"start", {{"line", 6}, {"character", 0}}},
                                       {"end", {{"line", 6}, {"character", 0}}}}},
                                     {"text", "\t\talertentity \n"}}}));
        // Two tabs, the eleven letters of "alertentity" and the space fill characters 0 to 13, so
        // the cursor is at 14.
        Json list = complete(6, 14, true);
        // Marks the list as cut, so that the client asks again as typing goes on. Without the mark
        // it would filter the 200 items it has and could miss the others.
        QCOMPARE(list["isIncomplete"], true);
        QCOMPARE(list["items"].size(), std::size_t(200));
        QCOMPARE(list["items"][0]["label"], "door0");
        // Nothing of the name is typed yet, so the edit inserts at the cursor and replaces
        // nothing.
        QCOMPARE(RangeText(list["items"][0]["textEdit"]["range"]), QByteArray("7:15-7:15"));
        session.Change(Uri("level.ai"), 3,
                       Json::array({{{"range",
                                      {{"start", {{"line", 6}, {"character", 14}}},
                                       {"end", {{"line", 6}, {"character", 14}}}}},
                                     {"text", "ga"}}}));
        list = complete(6, 16, false);
        // "gate" stands last in the map, behind 300 other names. That it is the one item here
        // shows that the typed letters are matched against the names before the list is cut.
        QCOMPARE(Render("textDocument/completion", list), QByteArray("gate (1)"));
        // The range covers the two letters typed. Taking the item replaces "ga", where inserting
        // would give "gagate".
        QCOMPARE(RangeText(list["items"][0]["textEdit"]["range"]), QByteArray("7:15-7:17"));
        // A space after the action's name on an empty line: nothing.
        QCOMPARE(complete(7, 1, true), Json::array());
    }

    // Requests that cannot be answered as asked: an error, and the server
    // goes on.
    void featureErrors_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<int>("errorCode"); // 0: answered with null
        QTest::addColumn<QString>("message");
        const QByteArray at = "\"position\":{\"line\":4,\"character\":20},";
        // clang-format off
        QTest::newRow("rename where no event's name stands") << "textDocument/rename"
            << QByteArray("{\"position\":{\"line\":4,\"character\":3},\"newName\":\"x\"}") << -32803 << "here stands none";
        QTest::newRow("rename to two words")   << "textDocument/rename" << "{" + at + "\"newName\":\"two words\"}" << -32803 << "one word";
        QTest::newRow("rename to nothing")     << "textDocument/rename" << "{" + at + "\"newName\":\"\"}" << -32803 << "empty";
        QTest::newRow("rename to a comment")   << "textDocument/rename" << "{" + at + "\"newName\":\"a//b\"}" << -32803 << "comment";
        // U+0100 is the first character that does not fit into the 8 bits of the scripts' text.
        // The doubled backslash leaves the escape to the JSON parser.
        QTest::newRow("rename beyond 8 bits")  << "textDocument/rename" << "{" + at + "\"newName\":\"\\u0100\"}" << -32803 << "U+00FF";
        QTest::newRow("rename to an event the block has") << "textDocument/rename" << "{" + at + "\"newName\":\"sleep\"}" << -32803 << "already";
        QTest::newRow("rename without a name") << "textDocument/rename" << "{" + at.chopped(1) + "}" << -32602 << "newName";
        // A line that the document does not have is a sound request that cannot be carried out,
        // -32803. The row below, with a negative line, is no position at all and gets -32602 for
        // invalid params.
        QTest::newRow("rename past the last line") << "textDocument/rename"
            << QByteArray("{\"position\":{\"line\":90,\"character\":0},\"newName\":\"x\"}") << -32803 << "outside";
        QTest::newRow("a position that is none") << "textDocument/hover"
            << QByteArray("{\"position\":{\"line\":-1,\"character\":0}}") << -32602 << "position";
        QTest::newRow("no position")          << "textDocument/definition" << QByteArray("{}") << -32602 << "position";
        // This row names a document of its own, so featureErrors does not put level.ai in its
        // place. A document that is not open is no error: the result is null.
        QTest::newRow("a document not open")  << "textDocument/hover"
            << QByteArray("{\"textDocument\":{\"uri\":\"file:///nowhere/x.ai\"},\"position\":{\"line\":0,\"character\":0}}") << 0 << "";
        QTest::newRow("symbols without a query") << "workspace/symbol" << QByteArray("{}") << -32602 << "query";
        // clang-format on
    }
    void featureErrors() {
        QFETCH(QString, method);
        QFETCH(QByteArray, params);
        QFETCH(int, errorCode);
        QFETCH(QString, message);
        QByteArray level = kLevel;
        // After the replacement the trigger in kAi has its event, so a rename at `at` has
        // something to rename. A second guard block, added in the next line, has the event
        // "sleep", which makes that name one that is already taken.
        level.replace("sleep", "wake");
        WritePair("level", kAi, level + "\nguard\n{\n\ttrigger sleep\n\t{\n\t}\n}\n", kMap);
        LspSession session;
        session.Initialize();
        session.Open(Uri("level.ai"), kAi);
        Json request = Json::parse(params.toStdString());
        // Rows leave out the document unless it is what they are about, and a search over the
        // workspace takes none.
        if (!request.contains("textDocument") && method != "workspace/symbol")
            request["textDocument"] = {{"uri", Uri("level.ai")}};
        const Json reply = session.Ask(method.toStdString(), request);
        if (errorCode == 0) {
            QVERIFY2(reply.contains("result") && reply["result"].is_null(), reply.dump().c_str());
        } else {
            QCOMPARE(reply["error"]["code"], errorCode);
            QVERIFY2(QString::fromStdString(reply["error"]["message"]).contains(message),
                     reply.dump().c_str());
        }
        // After each refused request the server must still be able to answer a proper one.
        QCOMPARE(session.Ask("shutdown")["result"], nullptr);
    }

    // The answers follow the edits: a line added above moves them, and a
    // rename applied by the client leaves no problem behind.
    void featuresFollowEdits() {
        // The map has the gate, so the missing event is the one problem and the last check can
        // expect none at all.
        WritePair("level", kAi, kLevel, kMapWithGate);
        LspSession session;
        session.Initialize();
        session.Open(Uri("level.ai"), kAi);
        session.Open(Uri("level.script"), kLevel);
        const auto at = [&](const char* name, int line, int character) {
            return Json{{"textDocument", {{"uri", Uri(name)}}},
                        {"position", {{"line", line}, {"character", character}}}};
        };
        QCOMPARE(Render("textDocument/definition",
                        session.Ask("textDocument/definition", at("level.ai", 4, 10))["result"]),
                 QByteArray("level.script:1:1-1:6"));
        session.Change(Uri("level.script"), 2,
                       Json::array({{{"range",
                                      {{"start", {{"line", 0}, {"character", 0}}},
                                       {"end", {{"line", 0}, {"character", 0}}}}},
                                     {"text", "// guards\n"}}}));
        QCOMPARE(Render("textDocument/definition",
                        session.Ask("textDocument/definition", at("level.ai", 4, 10))["result"]),
                 QByteArray("level.script:2:1-2:6"));
        // The level script's event renamed to the trigger's: the AI
        // script's problem goes.
        QVERIFY(Published(session, "level").join().contains("trigger wake"));
        Json rename = at("level.script", 3, 10);
        rename["newName"] = "wake";
        const Json edit = session.Ask("textDocument/rename", rename)["result"];
        QCOMPARE(Render("textDocument/rename", edit), QByteArray("level.script:4:10-4:15=wake"));
        // The range is taken from the server's own answer, as a client does that applies a rename,
        // so a wrong range would spoil the text and leave the problem there.
        session.Change(Uri("level.script"), 3,
                       Json::array({{{"range", edit["changes"][Uri("level.script")][0]["range"]},
                                     {"text", "wake"}}}));
        session.Sync();
        // The edit was made in the level script, but the diagnostics that change are the AI
        // script's, so the server has to publish for both files of the pair.
        QCOMPARE(session.LastDiagnostics(Uri("level.ai")), Json::array({}));
    }

    // A pair's diagnostics are velmo-check's for the same files.
    void diagnosticsEqualTheChecker_data() {
        // One file is opened in each row, the AI script in some and the level script in others;
        // the server has to find the partner from either side.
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
        // Written here byte by byte: CR LF line ends, quoted names with spaces, and Latin-1
        // letters that are not valid UTF-8. A hexadecimal escape takes every hex digit that
        // follows it, so the letter after \xe9 must not be one of a to f.
        if (pair == "latin") {
            WritePair(
                "latin",
                "player\r\n{\r\n\tspawn\r\n\t{\r\n\t\ttrigger \"caf\xe9 bar\" \xe9t\xe9\r\n"
                "\t\ttrigger\r\n\t}\r\n}\r\n\"caf\xe9 bar\"\r\n{\r\n\tspawn\r\n\t{\r\n\t}\r\n}\r\n",
                "\xe9gout\r\n{\r\n\tspawn\r\n\t{\r\n\t\t}\r\n}\r\n}\r\n", QByteArray());
        } else {
            // Not every pair needs all three files, so a file that is not among the fixtures is
            // not written either.
            for (const char* extension : {".ai", ".script", ".map"})
                if (QFile::exists(VELMO_FIXTURES "/scripts/" + pair + extension))
                    Write(pair + extension,
                          velmo::test::ReadAll(VELMO_FIXTURES "/scripts/" + pair + extension));
        }
        LspSession session;
        session.Initialize();
        session.Open(Uri(opened), velmo::test::ReadAll(Path(opened)));
        // velmo-check is given the AI script whichever file was opened, and reports on the pair.
        const QList<QByteArray> expected = CheckerLines(dir_.path(), {pair + ".ai"});
        QCOMPARE(Published(session, pair), expected);
        // Two empty lists would be equal as well. This makes sure that there are problems and that
        // a name with a Latin-1 letter is among what is compared.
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
        // Opened as version 4, so the change below carries 5. Each document has its own count, and
        // the AI script's goes from its own first version to 2.
        session.Open(Uri("level.script"), kLevel, 4);
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
        QVERIFY(
            CheckerLines(dir_.path(), {"level.ai"}).join().contains("has no event 'trigger wake'"));

        // The level script gains the event the AI script's trigger calls: the
        // AI script's warning goes.
        QByteArray level = kLevel;
        // The edit is made twice: in this copy, which goes to disk for velmo-check, and as a
        // ranged change sent to the server. The two have to give the same text, or the comparison
        // says nothing.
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
        // Cuts the closing brace with its newline, the last two bytes, and puts two newlines
        // there, which is what the two changes below do to the open document.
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
        // Shows that the broken text does have an error, so the equality above was not one of two
        // empty lists.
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
        // The version the document was opened with comes back, so a client can tell which text the
        // diagnostics are for.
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
        // The optional is looked at first, so nothing is read from a message that did not come.
        QVERIFY(publish && !(*publish)["params"].contains("version"));
    }

    // The partner and the map are read from disk again when they change
    // there; the server watches them itself for a client that does not.
    void filesChangeOnDisk() {
        WritePair("level", kAi, kLevel, kMap);
        LspSession session;
        // No capabilities are announced here, so the client has not offered to watch files and the
        // server has to do it itself.
        session.Initialize();
        session.Open(Uri("level.ai"), kAi);
        QVERIFY(Published(session, "level").join().contains("gate"));
        // Runs velmo-check anew at each call, so what it gives belongs to the files as they are at
        // that moment.
        const auto checked = [&] { return CheckerLines(dir_.path(), {"level.ai"}); };
        Write("level.map", kMapWithGate);
        // Waits for new diagnostics. Those from opening the file were read above, before the map
        // was written.
        QCOMPARE(NextPublished(session, "level"), checked());
        QVERIFY(!checked().join().contains("gate"));
        // This takes away the last problem, the missing event, so the list is empty from here
        // until the map without the gate comes back.
        QByteArray level = kLevel;
        level.replace("sleep", "wake");
        Write("level.script", level);
        QCOMPARE(NextPublished(session, "level"), checked());
        QVERIFY(checked().isEmpty());
        // A map that goes: the pair is checked without one.
        Write("level.map", kMap);
        QCOMPARE(NextPublished(session, "level"), checked());
        // The map without the gate was put back first for a reason: with the gate there, the pair
        // has no problems either with the map or without it, and its removal would change nothing
        // that can be seen.
        QFile::remove(Path("level.map"));
        QCOMPARE(NextPublished(session, "level"), checked());
        QVERIFY(checked().isEmpty());
    }

    // A client that watches files registers the watch and tells the server.
    void clientWatchesFiles() {
        WritePair("level", kAi, kLevel, kMap);
        LspSession session;
        // The capability offers to watch files when the server registers for it. filesChangeOnDisk
        // covers the client that does not offer this.
        session.Initialize(
            nullptr, {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}});
        // Answers have no method, and the default keeps value() from throwing on them.
        const std::optional<Json> registration = session.WaitFor(
            [](const Json& m) { return m.value("method", "") == "client/registerCapability"; });
        QVERIFY(registration);
        QCOMPARE((*registration)["params"]["registrations"][0]["method"],
                 "workspace/didChangeWatchedFiles");
        // The registration is a request from the server and has to be answered under the id it
        // came with.
        session.Send({{"jsonrpc", "2.0"}, {"id", (*registration)["id"]}, {"result", nullptr}});
        session.Open(Uri("level.ai"), kAi);
        QVERIFY(Published(session, "level").join().contains("gate"));
        Write("level.map", kMapWithGate);
        // Sent after the file is written, since the message carries no content: the server reads
        // the map from disk when it is told. Type 2 stands for a changed file.
        session.Notify("workspace/didChangeWatchedFiles",
                       {{"changes", Json::array({{{"uri", Uri("level.map")}, {"type", 2}}})}});
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
    }

    // The map named by the settings, at start and later; one that cannot be
    // read is logged and the pair checked without a map.
    void mapOfTheSettings() {
        // The null map leaves the pair without a map file beside it, so a known gate can come from
        // the settings alone.
        WritePair("level", kAi, kLevel, QByteArray());
        Write("other.map", kMapWithGate);
        // A folder with a map's name can be found but not read as a file, another case than a name
        // that is not there. init() leaves folders, and as this test has no data rows, it is made
        // once.
        QVERIFY(QDir(dir_.path()).mkdir("folder.map"));
        LspSession session;
        // The map is given as a path here and as a URI in the change below; both forms are taken.
        session.Initialize({{"map", Path("other.map").toStdString()}, {"dialect", "extended"}});
        session.Open(Uri("level.ai"), kAi);
        QCOMPARE(Published(session, "level"),
                 CheckerLines(dir_.path(), {"--map", "other.map", "level.ai"}));
        // Two settings that cannot be used as they are: a map that does not exist and a dialect
        // the server does not know. Both have to be logged, and the pair checked without a map.
        // The settings stand under "velmo" here and directly under "settings" in the later
        // messages.
        session.Notify(
            "workspace/didChangeConfiguration",
            {{"settings", {{"velmo", {{"map", UriOf(Path("missing.map"))}, {"dialect", "new"}}}}}});
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
        const QString logs = session.Logs().join('\n');
        QVERIFY2(logs.contains("missing.map") && logs.contains("without one"), qPrintable(logs));
        QVERIFY2(logs.contains("\"dialect\""), qPrintable(logs));
        session.Notify("workspace/didChangeConfiguration",
                       {{"settings", {{"map", Path("folder.map").toStdString()}}}});
        // Null takes the map away again. The check after it also shows that the server went on
        // after the folder it could not read.
        session.Notify("workspace/didChangeConfiguration", {{"settings", {{"map", nullptr}}}});
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
    }

    // The dialect of the settings is the one the checks read the pair in,
    // as velmo-check's --game.
    void dialectOfTheSettings() {
        const QByteArray ai = "player\n{\n\tspawn\n\t{\n\t\tgiveperk perk_quick\n\t}\n}\n";
        WritePair("level", ai, kLevel, kMap);
        LspSession session;
        session.Initialize({{"dialect", "original"}});
        session.Open(Uri("level.ai"), ai);
        const QList<QByteArray> original =
            CheckerLines(dir_.path(), {"--game", "original", "level.ai"});
        QCOMPARE(Published(session, "level"), original);
        // Makes sure that this script does read differently in the two dialects; without such a
        // problem the second comparison would not show that the setting was taken up.
        QVERIFY(original.join().contains("[other-dialect]"));
        // The document is neither changed nor opened again: the new setting alone has to bring new
        // diagnostics.
        session.Notify("workspace/didChangeConfiguration",
                       {{"settings", {{"velmo", {{"dialect", "extended"}}}}}});
        QCOMPARE(Published(session, "level"),
                 CheckerLines(dir_.path(), {"--game", "extended", "level.ai"}));
        QVERIFY(Published(session, "level") != original);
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
        // Null and not an empty array: nothing was published since the last look, where an empty
        // array would be a publication without problems.
        QCOMPARE(session.LastDiagnostics(Uri("level.ai")), Json());
        QVERIFY(session.Logs().join('\n').contains("ends before it starts"));
    }

    // The partner's diagnostics go to its URI written as the client writes
    // the opened file's (here with the colon escaped, as some clients do).
    void partnerUriAsTheClientWritesIt() {
        // A folder whose name holds a colon, which a URI may write as it is or as %3A, so that one
        // path has two spellings.
        QVERIFY(QDir(dir_.path()).mkpath("a:b"));
        WritePair("a:b/level", kAi, kLevel, kMapWithGate);
        const std::string folder = UriOf(Path("a:b"));
        // Drops the last two characters, ":b", and puts the escaped form in their place. This
        // needs a URI that ends in "a:b" with its colon unescaped, which the next line makes sure
        // of.
        const std::string escaped = folder.substr(0, folder.size() - 2) + "%3Ab";
        QVERIFY(folder.ends_with("a:b"));
        LspSession session;
        session.Initialize();
        session.Open(escaped + "/level.ai", kAi);
        session.Sync();
        QVERIFY(!session.LastDiagnostics(escaped + "/level.ai").empty());
        // An empty array, because the missing event is reported in the AI script. What counts is
        // that it came for the escaped spelling.
        QCOMPARE(session.LastDiagnostics(escaped + "/level.script"), Json::array());
        // Nothing may come under the other spelling: a client that compares URIs as text would
        // take it for a second file.
        QCOMPARE(session.LastDiagnostics(folder + "/level.script"), Json());
        // init() removes files and no folders, so the test clears this one away itself.
        QDir(Path("a:b")).removeRecursively();
    }

    // A save that carries its text makes it the document's.
    void savedText() {
        WritePair("level", kAi, kLevel, kMapWithGate);
        LspSession session;
        session.Initialize();
        session.Open(Uri("level.ai"), kAi);
        QVERIFY(Published(session, "level").join().contains("no event"));
        // The text differs from the document the server holds and no change was sent before, so it
        // can come from this message alone. The trigger is gone from it, and the problem with it.
        session.Notify("textDocument/didSave",
                       {{"textDocument", {{"uri", Uri("level.ai")}}}, {"text", "player\n{\n}\n"}});
        // Written for velmo-check, which reads the disk, so that both sides see the saved text.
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
        // The open text has the event and the file on disk does not. That the problem is gone
        // shows that an open document goes before its file.
        session.Open(Uri("level.script"), woken);
        QVERIFY(!Published(session, "level").join().contains("no event"));
        session.Notify("textDocument/didClose", {{"textDocument", {{"uri", Uri("level.script")}}}});
        QCOMPARE(Published(session, "level"), CheckerLines(dir_.path(), {"level.ai"}));
        // Back to the file on disk, which still says "sleep", so the problem has to return without
        // an edit.
        QVERIFY(CheckerLines(dir_.path(), {"level.ai"}).join().contains("no event"));
        session.Notify("textDocument/didClose", {{"textDocument", {{"uri", Uri("level.ai")}}}});
        session.Sync();
        // Empty arrays have to be published, because a client keeps showing the last diagnostics
        // it got for a file until others replace them.
        QCOMPARE(session.LastDiagnostics(Uri("level.ai")), Json::array());
        QCOMPARE(session.LastDiagnostics(Uri("level.script")), Json::array());
    }
};

QTEST_GUILESS_MAIN(ProtocolTest)
#include "ProtocolTest.moc"
