#pragma once

// A client of velmo-lsp for the tests: the server started as a program of
// its own, spoken to over its standard input and output.

#include "lsp/Framing.h"
#include "lsp/Message.h"
#include "lsp/Text.h"
#include "lsp/Uri.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmo::test {

using lsp::Json;

class LspSession {
public:
    LspSession() {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral(VELMO_LSP_PROGRAM), QStringList());
        started_ = process_.waitForStarted(10000);
    }
    ~LspSession() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool Started() const { return started_; }

    void SendRaw(const QByteArray& bytes) {
        process_.write(bytes);
        process_.waitForBytesWritten(10000);
    }
    void Send(const Json& message) {
        SendRaw(QByteArray::fromStdString(lsp::FrameMessage(message.dump())));
    }
    void Notify(const std::string& method, const Json& params) {
        Send(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    // Sends a request and waits for its answer (null when none comes).
    Json Ask(const std::string& method, const Json& params = Json::object()) {
        const int id = nextId_++;
        Send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        return Answer(id);
    }
    Json Answer(const Json& id) {
        return WaitFor([&](const Json& m) {
                   return m.contains("id") && m["id"] == id && !m.contains("method");
               })
            .value_or(Json());
    }

    // The first message not taken yet that `wanted` accepts, taken; waits
    // for it up to `ms`.
    std::optional<Json> WaitFor(const std::function<bool(const Json&)>& wanted, int ms = 10000) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            for (std::size_t i = 0; i < received_.size(); ++i)
                if (!taken_[i] && wanted(received_[i])) {
                    taken_[i] = true;
                    return received_[i];
                }
            if (timer.elapsed() > ms || process_.state() == QProcess::NotRunning)
                return std::nullopt;
            process_.waitForReadyRead(50);
            ReadOutput();
        }
    }

    // All publishes so far are in once the answer to a request after them
    // has come: the server publishes pending problems before it answers.
    void Sync() { Ask("velmo/sync"); }

    // The last diagnostics published for `uri` so far (after Sync), every
    // earlier publish for it taken too; null when there was none.
    Json LastDiagnostics(const std::string& uri) {
        Json last;
        while (std::optional<Json> m = WaitFor([&](const Json& m) { return IsPublish(m, uri); }, 0))
            last = (*m)["params"]["diagnostics"];
        return last;
    }
    // Waits for the next publish for `uri`.
    Json NextDiagnostics(const std::string& uri, int ms = 10000) {
        const std::optional<Json> m = WaitFor([&](const Json& m) { return IsPublish(m, uri); }, ms);
        return m ? (*m)["params"]["diagnostics"] : Json();
    }
    // The log messages not taken yet.
    QStringList Logs() {
        QStringList logs;
        while (std::optional<Json> m = WaitFor(
                   [](const Json& m) { return m.value("method", "") == "window/logMessage"; }, 0))
            logs << QString::fromStdString((*m)["params"]["message"].get<std::string>());
        return logs;
    }

    Json Initialize(const Json& options = nullptr, const Json& capabilities = Json::object()) {
        Json params = {{"processId", nullptr},
                       {"rootUri", nullptr},
                       {"capabilities", capabilities},
                       {"initializationOptions", options}};
        const Json answer = Ask("initialize", params);
        Notify("initialized", Json::object());
        return answer;
    }
    void Open(const std::string& uri, const QByteArray& bytes, int version = 1) {
        Notify("textDocument/didOpen", {{"textDocument",
                                         {{"uri", uri},
                                          {"languageId", "velmo"},
                                          {"version", version},
                                          {"text", lsp::BytesToClient(bytes.toStdString())}}}});
    }
    void Change(const std::string& uri, int version, const Json& changes) {
        Notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                          {"contentChanges", changes}});
    }

    // Closes the input and waits for the server to end; its exit code, or
    // -1 when it does not end by itself.
    int Finish(int ms = 10000) {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            process_.waitForFinished(ms);
        }
        if (process_.state() != QProcess::NotRunning ||
            process_.exitStatus() != QProcess::NormalExit)
            return -1;
        ReadOutput();
        return process_.exitCode();
    }
    // Whether the server ends by itself within `ms`.
    bool Ended(int ms = 5000) {
        return process_.waitForFinished(ms) && process_.exitStatus() == QProcess::NormalExit;
    }
    QByteArray StandardError() { return process_.readAllStandardError(); }

    static bool IsPublish(const Json& m, const std::string& uri) {
        return m.value("method", "") == "textDocument/publishDiagnostics" &&
               m["params"]["uri"] == uri;
    }

private:
    void ReadOutput() {
        reader_.Feed(process_.readAllStandardOutput().toStdString());
        while (std::optional<lsp::Frame> frame = reader_.Next()) {
            QVERIFY2(frame->kind == lsp::Frame::Kind::Message, frame->detail.c_str());
            if (qEnvironmentVariableIsSet("VELMO_LSP_TRACE"))
                qDebug("velmo-lsp: %s", frame->body.c_str());
            received_.push_back(Json::parse(frame->body));
            taken_.push_back(false);
        }
    }

    QProcess process_;
    bool started_ = false;
    lsp::MessageReader reader_;
    std::vector<Json> received_;
    std::vector<bool> taken_;
    int nextId_ = 1;
};

// A file's URI as a client gives it.
inline std::string UriOf(const QString& path) {
    return lsp::UriOfPath(path.toStdString());
}

} // namespace velmo::test
