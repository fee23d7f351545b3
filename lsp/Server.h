#pragma once

#include "lsp/Framing.h"
#include "lsp/Maps.h"
#include "lsp/Message.h"
#include "lsp/ServedPair.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmo::lsp {

// The language server's protocol, without its input and output: messages
// come in through Receive, what it sends goes to the function it is given.
//
// It serves the script pairs of the ".ai" and ".script" documents the client
// opens, each with its partner file and its map, and publishes the problems
// of both files of a pair after every change of either.
class Server {
public:
    using Send = std::function<void(const Json& message)>;
    explicit Server(Send send);
    ~Server();

    // Messages in the order they came. A request that a $/cancelRequest
    // among them cancels is answered as cancelled, unhandled.
    void Receive(std::vector<Message> messages);
    void Receive(Message message);
    // A piece of the stream that is no message: logged.
    void ReceiveBroken(const Frame& frame);

    // Checks the pairs changed since the last call and publishes their
    // problems. The input loop calls it once no more input is waiting, so
    // a burst of edits is checked once.
    void Publish();
    bool HasWork() const;

    // A file changed on disk (the server's own watch): re-reads the maps and
    // the files of pairs not open in the client that it is.
    void FileChanged(const std::string& path);
    // The folders the server's own watch is to watch: those of the served
    // pairs and of their maps, while the client does not watch files for it.
    std::set<std::string> WatchedFolders() const;

    // The input ended without an exit notification.
    void InputEnded();
    bool Exited() const { return exited_; }
    int ExitCode() const { return exitCode_; }

    // Sends window/logMessage (1 error, 2 warning, 3 info, 4 log).
    void Log(int type, const std::string& text);

private:
    using RequestHandler = Json (Server::*)(const Json& params);
    using NotificationHandler = void (Server::*)(const Json& params);

    void HandleRequest(const Message& message);
    void HandleNotification(const Message& message);
    void HandleResponse(const Message& message);

    Json Initialize(const Json& params);
    Json Shutdown(const Json& params);
    void Initialized(const Json& params);
    void Exit(const Json& params);
    void DidOpen(const Json& params);
    void DidChange(const Json& params);
    void DidClose(const Json& params);
    void DidSave(const Json& params);
    void DidChangeConfiguration(const Json& params);
    void DidChangeWatchedFiles(const Json& params);
    Json Capabilities() const;

    // The document `uri` names, or nothing (logged) when the server does not
    // serve it.
    struct Place {
        ServedPair* pair = nullptr;
        ScriptKind kind = ScriptKind::Ai;
    };
    std::optional<Place> OpenDocument(const Json& textDocument);
    ServedPair& PairOf(const std::string& aiPath);
    void ChooseMap(ServedPair& pair);
    std::string MapPathOf(const ServedPair& pair) const;
    void ApplySettings(const Json& settings);
    std::string ResolvePath(const std::string& pathOrUri) const;
    void PublishPair(ServedPair& pair);
    void ClearDiagnostics(const std::string& uri);
    void ReportReadFailures(const ServedPair& pair);
    void ReportMapFailure(const LoadedMap& map);

    Send send_;
    enum class State { Starting, Running, ShutDown } state_ = State::Starting;
    bool exited_ = false;
    int exitCode_ = 1;
    std::map<std::string, RequestHandler, std::less<>> requests_;
    std::map<std::string, NotificationHandler, std::less<>> notifications_;

    std::string root_;                   // the workspace's folder, for relative map paths
    std::optional<std::string> mapPath_; // the map every pair uses, when one is set
    DialectSetting dialect_ = DialectSetting::Auto;
    bool clientWatches_ = false; // the client watches files for the server
    std::int64_t nextRequestId_ = 1;

    MapStore maps_;
    // Pairs by the normalised path of their ".ai" file; documents by URI.
    std::map<std::string, std::unique_ptr<ServedPair>> pairs_;
    std::map<std::string, Place> documents_;
    // Documents the client opened that the server does not serve: their
    // changes and closing pass in silence.
    std::set<std::string> ignored_;
};

} // namespace velmo::lsp
