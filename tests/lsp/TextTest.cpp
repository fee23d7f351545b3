// The server's texts: the client's characters as the file's bytes, line
// starts kept through edits, the client's changes as byte edits, and file
// URIs.

#include "lsp/Text.h"
#include "lsp/Uri.h"

#include <QtTest>

#include <random>
#include <string>

using velmo::lsp::ClientPosition;
using velmo::lsp::Edit;
using velmo::lsp::Json;
using velmo::lsp::LineIndex;

namespace {

// The position of every offset, counted the slow way.
std::vector<ClientPosition> Positions(const std::string& bytes) {
    std::vector<ClientPosition> positions;
    ClientPosition at;
    // The loop runs one step past the last byte, so the result has size() + 1 entries and the end
    // of the text has a position too.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        positions.push_back(at);
        if (i == bytes.size())
            break;
        // A CR ends a line only when no LF follows, so a CR LF counts as one line end, at its LF.
        // In "a\r\nb" the offsets 0 to 3 stand at (0,0), (0,1), (0,2) and (1,0).
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
            ++at.line;
            at.character = 0;
        } else {
            ++at.character;
        }
    }
    return positions;
}

// Lines and characters count from 0 and the end is exclusive, so equal start and end make a pure
// insertion. The text is UTF-8, as the client sends it.
Json Change(int fromLine, int fromCharacter, int toLine, int toCharacter, const char* text) {
    return Json{{"range",
                 {{"start", {{"line", fromLine}, {"character", fromCharacter}}},
                  {"end", {{"line", toLine}, {"character", toCharacter}}}}},
                {"text", text}};
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data only fills the table for the
// slot it is named after, which then runs once per row and fetches the columns by name.
class TextTest : public QObject {
    Q_OBJECT

private slots:
    void bytesFromClient_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("replaced");
        // clang-format off
        QTest::newRow("ASCII")                  << QByteArray("trigger a b\r\n") << QByteArray("trigger a b\r\n") << 0;
        QTest::newRow("Latin-1 letters")        << QByteArray("caf\xc3\xa9 \xc3\xbf") << QByteArray("caf\xe9 \xff") << 0;
        QTest::newRow("control bytes")          << QByteArray("\x01\xc2\x80\xc2\x9f") << QByteArray("\x01\x80\x9f") << 0;
        // The literal is split before "b" because a hex escape takes in every hex digit that
        // follows, and b is one.
        QTest::newRow("above U+00FF")           << QByteArray("a\xe2\x82\xac" "b") << QByteArray("a?b") << 1;
        // One character outside the 16-bit range is two UTF-16 units for the client, so it becomes
        // two question marks and the "b" stays at character 3. The count is of characters, not of
        // question marks, so it is 1.
        QTest::newRow("beyond U+FFFF: two units") << QByteArray("a\xf0\x9f\x98\x80" "b") << QByteArray("a??b") << 1;
        // clang-format on
    }
    void bytesFromClient() {
        QFETCH(QByteArray, utf8);
        QFETCH(QByteArray, bytes);
        QFETCH(int, replaced);
        std::size_t count = 0;
        QCOMPARE(QByteArray::fromStdString(velmo::lsp::BytesFromClient(utf8.toStdString(), &count)),
                 bytes);
        QCOMPARE(int(count), replaced);
    }

    // Every byte travels to the client and back as itself.
    void everyByteRoundTrips() {
        std::string bytes;
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
        const std::string utf8 = velmo::lsp::BytesToClient(bytes);
        // The 128 ASCII bytes stay one byte each and the upper 128 take two in UTF-8, 384 in all.
        QCOMPARE(utf8.size(), std::size_t(128 + 2 * 128));
        QCOMPARE(velmo::lsp::BytesFromClient(utf8), bytes);
        QCOMPARE(velmo::lsp::BytesToClient("\xe9"), std::string("\xc3\xa9"));
    }

    // Line starts kept edit by edit equal those of the edited text, CR LF
    // pairs split and joined included.
    void lineStartsFollowEdits() {
        // The fixed seed makes a failing round come back on the next run.
        std::mt19937 random(5);
        const char pieces[][4] = {"\r", "\n", "\r\n", "a", "bc", "", "\n\r"};
        std::string text = "a\r\nb\rc\n\nd";
        LineIndex lines(text);
        for (int round = 0; round < 3000; ++round) {
            Edit edit;
            edit.offset = random() % (text.size() + 1);
            // At most four bytes go, and no more than are left after the offset. Removals average
            // two where there is room and insertions about 1.3, so the text stays short and the
            // edits keep hitting its ends and its line ends.
            edit.removed = random() % (std::min<std::size_t>(text.size() - edit.offset, 4) + 1);
            for (int n = random() % 3; n > 0; --n)
                edit.inserted += pieces[random() % std::size(pieces)];
            text.replace(edit.offset, edit.removed, edit.inserted);
            // The index is given the text after the edit, so the replacement has to come first. An
            // LF put behind a lone CR shows why the surrounding bytes matter: the line start moves
            // behind the LF.
            lines.Apply(edit, text);
            const LineIndex fresh(text);
            QCOMPARE(lines.LineCount(), fresh.LineCount());
            for (std::size_t line = 0; line < fresh.LineCount(); ++line)
                QCOMPARE(lines.Start(line), fresh.Start(line));
        }
        // Positions are compared once, on the text that the last round leaves.
        const std::vector<ClientPosition> positions = Positions(text);
        for (std::size_t offset = 0; offset <= text.size(); ++offset) {
            // The slow count gives the place between CR and LF a character of its own, but the
            // index is not held to any answer there.
            if (offset > 0 && text[offset - 1] == '\r' && offset < text.size() &&
                text[offset] == '\n')
                continue; // inside a CR LF
            QCOMPARE(lines.PositionOf(offset), positions[offset]);
            QCOMPARE(lines.OffsetOf(positions[offset], text), offset);
        }
    }

    void changeAsEdit_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("change"); // as JSON
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("clamped");
        const auto row = [](const char* name, const char* text, const Json& change,
                            const char* after, bool clamped) {
            QTest::newRow(name) << QByteArray(text) << QByteArray::fromStdString(change.dump())
                                << QByteArray(after) << clamped;
        };
        // clang-format off
        row("an insertion",             "ab\r\ncd", Change(1, 1, 1, 1, "X"), "ab\r\ncXd", false);
        row("a removal over a CR LF",   "ab\r\ncd", Change(0, 1, 1, 1, ""), "ad", false);
        row("a line end inserted",      "ab\rcd",   Change(1, 0, 1, 0, "\n"), "ab\r\ncd", false);
        row("Latin-1 typed",            "ab",       Change(0, 2, 0, 2, "\xc3\xa9"), "ab\xe9", false);
        row("the whole text",           "ab\ncd",   Json{{"text", "x"}}, "x", false);
        row("a character past the end", "ab\r\ncd", Change(0, 1, 0, 9, "X"), "aX\r\ncd", true);
        row("a line past the last",     "ab\ncd",   Change(1, 1, 7, 0, "X"), "ab\ncX", true);
        // clang-format on
    }
    void changeAsEdit() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, change);
        QFETCH(QByteArray, after);
        QFETCH(bool, clamped);
        std::string bytes = text.toStdString();
        bool outside = false;
        // The edit's offsets count in the bytes as they were before the change, so it is worked
        // out first and applied after.
        const Edit edit = velmo::lsp::EditOfChange(Json::parse(change.toStdString()), bytes,
                                                   LineIndex(bytes), &outside);
        bytes.replace(edit.offset, edit.removed, edit.inserted);
        QCOMPARE(QByteArray::fromStdString(bytes), after);
        QCOMPARE(outside, clamped);
    }

    void changesThatAreNone_data() {
        QTest::addColumn<QByteArray>("change");
        // clang-format off
        QTest::newRow("not an object")        << QByteArray("[]");
        QTest::newRow("no text")              << QByteArray(R"({"range":null})");
        QTest::newRow("a range ending first") << QByteArray::fromStdString(Change(1, 0, 0, 3, "x").dump());
        // A position past the end is clamped, but a negative one is an error.
        QTest::newRow("a negative line")      << QByteArray::fromStdString(Change(-1, 0, 0, 3, "x").dump());
        QTest::newRow("a range of strings")   << QByteArray(R"({"range":{"start":"a","end":"b"},"text":""})");
        // clang-format on
    }
    void changesThatAreNone() {
        QFETCH(QByteArray, change);
        const std::string text = "ab\ncd";
        QVERIFY_THROWS_EXCEPTION(
            velmo::lsp::RpcError,
            velmo::lsp::EditOfChange(Json::parse(change.toStdString()), text, LineIndex(text)));
    }

    void uris_data() {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QByteArray>("path"); // empty: not a file URI
        // clang-format off
        QTest::newRow("plain")            << "file:///home/a/level.ai"           << QByteArray("/home/a/level.ai");
        // Escapes turn into raw bytes with no recoding: %C3%A9 gives two bytes and %e9 a single
        // one, though that is not valid UTF-8.
        QTest::newRow("escaped bytes")    << "file:///a/b%20c%C3%A9%e9.ai"       << QByteArray("/a/b c\xc3\xa9\xe9.ai");
        QTest::newRow("localhost")        << "file://localhost/a.ai"             << QByteArray("/a.ai");
        QTest::newRow("scheme in capitals") << "FILE:///a.ai"                    << QByteArray("/a.ai");
        QTest::newRow("another host")     << "file://server/a.ai"                << QByteArray();
        QTest::newRow("another scheme")   << "untitled:Untitled-1"               << QByteArray();
        QTest::newRow("an escaped NUL")   << "file:///a%00.ai"                   << QByteArray();
        // clang-format on
    }
    void uris() {
        QFETCH(QString, uri);
        QFETCH(QByteArray, path);
        const std::optional<std::string> got = velmo::lsp::PathOfUri(uri.toStdString());
        // An empty expected path stands for no result at all.
        QCOMPARE(got.has_value(), !path.isEmpty());
        if (!got)
            return;
        QCOMPARE(QByteArray::fromStdString(*got), path);
        // The round trip starts from the path, since different URIs can name the same one, as the
        // localhost row does.
        QCOMPARE(velmo::lsp::PathOfUri(velmo::lsp::UriOfPath(*got)), got);
    }
};

QTEST_GUILESS_MAIN(TextTest)
#include "TextTest.moc"
