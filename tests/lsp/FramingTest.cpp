// The framing of messages and their reading as JSON-RPC: what a stream
// gives, fed whole and byte by byte, and how a body is told apart.

#include "lsp/Framing.h"
#include "lsp/Message.h"

#include <QtTest>

#include <string>

using velmo::lsp::Frame;
using velmo::lsp::Message;
using velmo::lsp::MessageReader;

namespace {

std::string Framed(const std::string& body) {
    return velmo::lsp::FrameMessage(body);
}

// Both bodies are complete messages, kA a request of 37 bytes and kB a notification of 30. Rows
// put them after damaged input to show that the reader finds its place again.
const std::string kA = R"({"jsonrpc":"2.0","id":1,"method":"a"})";
const std::string kB = R"({"jsonrpc":"2.0","method":"b"})";

// What the reader gives for `input` fed in pieces of `piece` bytes, written
// "M:body" for a message and a letter for each broken piece.
QString Read(const std::string& input, std::size_t piece) {
    // The cap is 1048576 bytes, so in the rows below a length of 400 is allowed and 99999999999 is
    // not.
    MessageReader reader(1 << 20);
    QStringList said;
    const auto take = [&](const Frame& frame) {
        switch (frame.kind) {
        case Frame::Kind::Message:
            said << "M:" + QString::fromStdString(frame.body);
            break;
        case Frame::Kind::BadHeader:
            said << "B";
            break;
        case Frame::Kind::MissingLength:
            said << "L";
            break;
        case Frame::Kind::TooLarge:
            said << "T";
            break;
        case Frame::Kind::CutShort:
            said << "C";
            break;
        case Frame::Kind::Truncated:
            said << "E";
            break;
        }
        // QVERIFY leaves the function it stands in with a bare return, so it can be used in this
        // void lambda but not directly in Read, which returns a QString. A failure is recorded and
        // the reading goes on.
        QVERIFY(frame.kind == Frame::Kind::Message || !frame.detail.empty());
    };
    // `piece` must not be 0, or `at` would never move. The last piece may be shorter, since substr
    // stops at the end of the input.
    for (std::size_t at = 0; at < input.size(); at += piece) {
        reader.Feed(std::string_view(input).substr(at, piece));
        // One piece can complete several frames, so the reader is emptied before the next piece
        // goes in.
        while (std::optional<Frame> frame = reader.Next())
            take(*frame);
    }
    // Only the end of input tells a message cut off from one still arriving, so this comes after
    // the last piece.
    if (std::optional<Frame> rest = reader.Finish())
        take(*rest);
    return said.join('|');
}

} // namespace

// Qt Test runs each private slot as a test. A slot named with `_data` fills the table for the slot
// of the same name, which then runs once per row.
class FramingTest : public QObject {
    Q_OBJECT

private slots:
    void stream_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        const QString a = "M:" + QString::fromStdString(kA);
        const QString b = "M:" + QString::fromStdString(kB);
        const auto row = [](const char* name, const std::string& input, const QString& expected) {
            QTest::newRow(name) << QByteArray::fromStdString(input) << expected;
        };
        // clang-format off
        row("one message",                  Framed(kA), a);
        row("two in one piece",             Framed(kA) + Framed(kB), a + "|" + b);
        row("bare LF after the headers",    "Content-Length: 2\n\n{}" + Framed(kA), "M:{}|" + a);
        row("other headers, any case",      "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n"
                                            "CONTENT-length:2\r\n\r\n{}", "M:{}");
        row("blank lines between messages", "\r\n" + Framed(kA) + "\r\n\r\n" + Framed(kB), a + "|" + b);
        // The line ends inside the body count towards its length, 11 bytes here, and must come
        // back unchanged.
        row("a body with raw line ends",    Framed("{\r\n\"a\": 1\n}"), "M:{\r\n\"a\": 1\n}");
        // A length of 0 still gives a message, with an empty body; it is not skipped as blank
        // lines are.
        row("an empty body",                "Content-Length: 0\r\n\r\n" + Framed(kA), "M:|" + a);
        row("a line of garbage first",      "hello world\r\n" + Framed(kA), "B|" + a);
        // The good header starts in the middle of a line, so looking for it at line starts alone
        // would lose kA.
        row("garbage glued to the header",  "xyz" + Framed(kA), "B|" + a);
        // The explicit length keeps the leading zero byte, which would otherwise end the string at
        // once. It takes 11 bytes, up to the second line end, and leaves out the last CR.
        row("binary garbage first",         std::string("\0\xff\x01{}[]\r\n\r\n\r", 11) + Framed(kA), "B|" + a);
        row("no blank line after headers",  "Content-Length: 2\r\n{}" + Framed(kA), "B|" + a);
        row("no Content-Length",            "Content-Type: x\r\n\r\n{}" + Framed(kA), "L|" + a);
        row("a length that is no number",   "Content-Length: 1x\r\n\r\n{}" + Framed(kA), "B|" + a);
        row("a CR inside a header line",    "Content-Length: 2\rx: 3\r\n\r\n{}" + Framed(kA), "B|" + a);
        row("two different lengths",        "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}" + Framed(kA), "B|" + a);
        // Three bytes give the body `{"a`. The remaining `":1}` is then read as headers and
        // reported once as broken before kA is found.
        row("a length too short",           "Content-Length: 3\r\n\r\n{\"a\":1}" + Framed(kA), "M:{\"a|B|" + a);
        // Far fewer than 400 bytes follow, yet both messages are expected whole: the reader must
        // give up the body when it meets the next header in it.
        row("a length too long",            "Content-Length: 400\r\n\r\n{}" + Framed(kA) + Framed(kB), "C|" + a + "|" + b);
        row("a length over the cap",        "Content-Length: 99999999999\r\n\r\n{}" + Framed(kA), "T|" + a);
        // The number does not fit in 64 bits; it must count as too large, not as a malformed
        // header.
        row("a length beyond any number",   "Content-Length: 999999999999999999999999999\r\n\r\n{}" + Framed(kA), "T|" + a);
        // The long header is well formed and a valid length follows it, so the broken piece
        // expected here comes from a limit on the size of headers.
        row("headers without an end",       "X-Long: " + std::string(9000, 'a') + "\r\n" + Framed(kA), "B|" + a);
        row("a line without its end",       "X-Long: " + std::string(9000, 'a') + Framed(kA), "B|" + a);
        // Ten bytes are announced and four arrive, so the rest is reported by Finish.
        row("cut in the body at the end",   Framed(kA) + "Content-Length: 10\r\n\r\n{\"a\"", a + "|E");
        row("cut in the headers at the end", Framed(kA) + "Content-Len", a + "|E");
        // In the raw string `\r\n` is four plain characters, as JSON escapes it. Header text
        // inside a body must not be taken for a new message, unlike in the row with a length too
        // long.
        row("a header in a JSON string",    Framed(R"({"text":"Content-Length: 5\r\n"})"),
                                            QString("M:") + R"({"text":"Content-Length: 5\r\n"})");
        // clang-format on
    }
    void stream() {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        // The size plus one gives the whole input as one piece and is never 0. Single bytes and
        // sevens then split headers, line ends and bodies at other places; the result must be the
        // same.
        QCOMPARE(Read(input.toStdString(), input.size() + 1), expected);
        QCOMPARE(Read(input.toStdString(), 1), expected);
        QCOMPARE(Read(input.toStdString(), 7), expected);
    }

    // A body past the cap is passed over without being held.
    void largeBodyPassedOver() {
        MessageReader reader(1000);
        reader.Feed("Content-Length: 5000000\r\n\r\n");
        // The frame is due as soon as the headers are in, before any byte of the body.
        std::optional<Frame> frame = reader.Next();
        QVERIFY(frame && frame->kind == Frame::Kind::TooLarge);
        const std::string block(65536, 'x');
        for (int i = 0; i < 76; ++i) {
            reader.Feed(block);
            QVERIFY(!reader.Next());
        }
        // 76 blocks of 65536 make 4980736 bytes, so 19264 are left. kA follows in the same piece,
        // and one byte skipped too many or too few would spoil it.
        reader.Feed(std::string(5000000 - 76 * 65536, 'x') + Framed(kA));
        frame = reader.Next();
        QVERIFY(frame && frame->kind == Frame::Kind::Message);
        QCOMPARE(frame->body, kA);
    }

    void message_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<QByteArray>("id"); // as JSON
        const int request = int(Message::Kind::Request),
                  notification = int(Message::Kind::Notification),
                  response = int(Message::Kind::Response), invalid = int(Message::Kind::Invalid);
        const int parse = velmo::lsp::error::kParseError,
                  shape = velmo::lsp::error::kInvalidRequest;
        // The brackets balance, so this is well-formed JSON nested 100 deep, and the error
        // expected is an invalid request, not a parse error.
        const QByteArray deep = QByteArray(100, '[') + QByteArray(100, ']');
        // This makes 1048577 zeros; the last stands alone so that no comma trails.
        const QByteArray many = "[" + QByteArray("0,").repeated(1 << 20) + "0]";
        // clang-format off
        QTest::newRow("request")              << QByteArray(R"({"jsonrpc":"2.0","id":1,"method":"m","params":{}})") << request << 0 << QByteArray("1");
        QTest::newRow("string id")            << QByteArray(R"({"jsonrpc":"2.0","id":"x","method":"m"})") << request << 0 << QByteArray("\"x\"");
        QTest::newRow("notification")         << QByteArray(R"({"jsonrpc":"2.0","method":"m","params":[]})") << notification << 0 << QByteArray("null");
        // A null result still makes a response: the key's presence counts, not its value.
        QTest::newRow("response")             << QByteArray(R"({"jsonrpc":"2.0","id":4,"result":null})") << response << 0 << QByteArray("4");
        QTest::newRow("failed response")      << QByteArray(R"({"jsonrpc":"2.0","id":4,"error":{"code":1}})") << response << 0 << QByteArray("4");
        QTest::newRow("answer to no request") << QByteArray(R"({"jsonrpc":"2.0","id":null,"error":{"code":1}})") << response << 0 << QByteArray("null");
        // A null id is refused in a request, though the row above accepts it in a response. Nor
        // does it make a notification, which has no id at all.
        QTest::newRow("request of null id")   << QByteArray(R"({"jsonrpc":"2.0","id":null,"method":"m"})") << invalid << shape << QByteArray("null");
        QTest::newRow("not JSON")             << QByteArray(R"({"jsonrpc":"2.0",)") << invalid << parse << QByteArray("null");
        QTest::newRow("not UTF-8")            << QByteArray("{\"jsonrpc\":\"2.0\",\"method\":\"\xe9\"}") << invalid << parse << QByteArray("null");
        QTest::newRow("an array")             << QByteArray(R"([{"jsonrpc":"2.0","method":"m"}])") << invalid << shape << QByteArray("null");
        QTest::newRow("a number")             << QByteArray("12") << invalid << shape << QByteArray("null");
        // An invalid message keeps its id when that is usable, as 2 here; a fractional or object
        // id is given as null.
        QTest::newRow("no jsonrpc")           << QByteArray(R"({"id":2,"method":"m"})") << invalid << shape << QByteArray("2");
        QTest::newRow("another version")      << QByteArray(R"({"jsonrpc":"1.0","id":2,"method":"m"})") << invalid << shape << QByteArray("2");
        QTest::newRow("a fractional id")      << QByteArray(R"({"jsonrpc":"2.0","id":2.5,"method":"m"})") << invalid << shape << QByteArray("null");
        QTest::newRow("an object id")         << QByteArray(R"({"jsonrpc":"2.0","id":{},"method":"m"})") << invalid << shape << QByteArray("null");
        QTest::newRow("a method not a string") << QByteArray(R"({"jsonrpc":"2.0","id":3,"method":7})") << invalid << shape << QByteArray("3");
        QTest::newRow("params a string")      << QByteArray(R"({"jsonrpc":"2.0","id":3,"method":"m","params":"p"})") << invalid << shape << QByteArray("3");
        QTest::newRow("neither kind")         << QByteArray(R"({"jsonrpc":"2.0","id":3})") << invalid << shape << QByteArray("3");
        QTest::newRow("nested too deep")      << deep << invalid << shape << QByteArray("null");
        QTest::newRow("too many values")      << many << invalid << shape << QByteArray("null");
        // clang-format on
    }
    void message() {
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(int, errorCode);
        QFETCH(QByteArray, id);
        const Message message = velmo::lsp::ReadMessage(body.toStdString());
        QCOMPARE(int(message.kind), kind);
        QCOMPARE(message.errorCode, errorCode);
        // Comparing the dumped JSON keeps the string id `"x"`, quotes included, apart from a
        // number or null.
        QCOMPARE(QByteArray::fromStdString(message.id.dump()), id);
        QCOMPARE(message.errorText.empty(), errorCode == 0);
    }
};

// The guiless main needs no display. As the class is declared in a source file, its moc output has
// to be included after it.
QTEST_GUILESS_MAIN(FramingTest)
#include "FramingTest.moc"
