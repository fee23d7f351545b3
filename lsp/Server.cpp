/*
 * Carries out the server's side of the protocol: messages become changes of the served pairs, and
 * answers, logs and diagnostics go out through send_. Receive sorts messages by kind, and handler
 * tables keyed by method take them from there, as far as state_ lets them: Starting until
 * initialize, then Running, then ShutDown. documents_ leads from a client's URI to one side of a
 * pair that pairs_ owns, and maps_ shares map files among pairs. Edits just mark a pair stale;
 * Publish does the checking, called by the loop or ahead of a request's handler.
 */
#include "lsp/Server.h"

#include "core/ScriptPair.h"
#include "language/Names.h"
#include "lsp/Text.h"
#include "lsp/Uri.h"

#include <filesystem>
#include <new>

namespace velmo::lsp {

namespace {

namespace fs = std::filesystem;

// The requests of the language features and the capability that announces
// each: a capability is announced only for a request the server handles.
constexpr std::pair<const char*, const char*> kFeatures[] = {
    {"textDocument/hover", "hoverProvider"},
    {"textDocument/signatureHelp", "signatureHelpProvider"},
    {"textDocument/completion", "completionProvider"},
    {"textDocument/definition", "definitionProvider"},
    {"textDocument/references", "referencesProvider"},
    {"textDocument/documentSymbol", "documentSymbolProvider"},
    {"workspace/symbol", "workspaceSymbolProvider"},
    {"textDocument/documentHighlight", "documentHighlightProvider"},
    {"textDocument/rename", "renameProvider"},
};

constexpr const char* kWatchRegistration = "velmo-watched-files";
// The protocol's numbers for the type of a logged message.
constexpr int kError = 1, kWarning = 2, kInfo = 3;

// Gives a shared null for a missing field or a value that is no object, so lookups can be nested
// without a test at each level. The result refers into the object and lives no longer than it
// does.
const Json& Field(const Json& object, const char* name) {
    static const Json kNull;
    if (!object.is_object())
        return kNull;
    const auto found = object.find(name);
    return found == object.end() ? kNull : *found;
}

// The reference points into the object, so it is valid only while the message's params are. A
// missing or non-string field becomes an error with kInvalidParams.
const std::string& StringField(const Json& object, const char* name, const char* what) {
    const Json& value = Field(object, name);
    if (!value.is_string())
        throw RpcError(error::kInvalidParams, std::string(what) + " lacks its \"" + name + "\"");
    return value.get_ref<const std::string&>();
}

// Works on the text alone and follows no links: "/a/./b/../c.ai" becomes "/a/c.ai". Paths are
// compared as strings in this form.
std::string Normal(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

// Unlike Normal this follows symbolic links, so two paths that lead to the same file share one
// pair. The file itself need not exist; when resolving fails, the path serves as its own key.
std::string PairKey(const std::string& aiPath) {
    std::error_code ignored;
    const fs::path canonical = fs::weakly_canonical(aiPath, ignored);
    return canonical.empty() ? aiPath : canonical.string();
}

// The JSON text keeps the number 1 and the string "1" apart, which are different ids.
std::string IdKey(const Json& id) {
    return id.dump();
}

} // namespace

Server::Server(Send send) : send_(std::move(send)) {
    // Capabilities looks methods up here, so entering a handler for one of kFeatures also
    // announces it.
    requests_ = {
        {"initialize", &Server::Initialize},
        {"shutdown", &Server::Shutdown},
    };
    notifications_ = {
        {"initialized", &Server::Initialized},
        {"exit", &Server::Exit},
        {"textDocument/didOpen", &Server::DidOpen},
        {"textDocument/didChange", &Server::DidChange},
        {"textDocument/didClose", &Server::DidClose},
        {"textDocument/didSave", &Server::DidSave},
        {"workspace/didChangeConfiguration", &Server::DidChangeConfiguration},
        {"workspace/didChangeWatchedFiles", &Server::DidChangeWatchedFiles},
    };
}

Server::~Server() = default;

void Server::Log(int type, const std::string& text) {
    send_(Notification("window/logMessage", Json{{"type", type}, {"message", text}}));
}

// Cancellations are gathered first, since a request is answered as soon as it is reached and a
// cancellation read after it would come too late. When request 7 and its cancellation are in one
// batch, 7 is answered with kRequestCancelled and its handler does not run. One that arrives in a
// later batch has no effect.
void Server::Receive(std::vector<Message> messages) {
    std::set<std::string> cancelled;
    for (const Message& message : messages)
        if (message.kind == Message::Kind::Notification && message.method == "$/cancelRequest")
            if (const Json& id = Field(message.params, "id"); id.is_string() || id.is_number())
                cancelled.insert(IdKey(id));
    for (Message& message : messages) {
        if (exited_)
            return;
        // Outside Running the request goes on to HandleRequest, whose error about the state is the
        // fitting answer.
        if (message.kind == Message::Kind::Request && state_ == State::Running &&
            cancelled.count(IdKey(message.id))) {
            send_(ErrorResponse(message.id, error::kRequestCancelled,
                                message.method + " was cancelled"));
            continue;
        }
        Receive(std::move(message));
    }
}

void Server::Receive(Message message) {
    if (exited_)
        return;
    switch (message.kind) {
    case Message::Kind::Invalid:
        Log(kError, "A message that cannot be read: " + message.errorText + ".");
        // The id is null when none could be read from the message.
        send_(ErrorResponse(message.id, message.errorCode, message.errorText));
        return;
    case Message::Kind::Request:
        HandleRequest(message);
        return;
    case Message::Kind::Notification:
        HandleNotification(message);
        return;
    case Message::Kind::Response:
        HandleResponse(message);
        return;
    }
}

void Server::ReceiveBroken(const Frame& frame) {
    if (!exited_)
        Log(kError, "Input that is not a message: " + frame.detail + ".");
}

// Answers in all states, with an error where the request cannot be carried out, so that the client
// is not left waiting. A second initialize passes the first test and is refused by its handler.
void Server::HandleRequest(const Message& message) {
    if (state_ == State::Starting && message.method != "initialize") {
        send_(ErrorResponse(message.id, error::kServerNotInitialized,
                            message.method + " before initialize"));
        return;
    }
    if (state_ == State::ShutDown) {
        send_(
            ErrorResponse(message.id, error::kInvalidRequest, message.method + " after shutdown"));
        return;
    }
    // A request answers the text as the edits before it left it, and their
    // problems come before the answer.
    Publish();
    const auto handler = requests_.find(message.method);
    if (handler == requests_.end()) {
        send_(ErrorResponse(message.id, error::kMethodNotFound, "no method " + message.method));
        return;
    }
    try {
        // The specific catches must stand before std::exception, from which the others derive. A
        // Json::exception comes from params of an unexpected shape and is therefore reported as
        // the client's error.
        send_(Response(message.id, (this->*handler->second)(message.params)));
    } catch (const RpcError& failure) {
        send_(ErrorResponse(message.id, failure.code(), failure.what()));
    } catch (const Json::exception& failure) {
        send_(ErrorResponse(message.id, error::kInvalidParams,
                            message.method + ": " + failure.what()));
    } catch (const std::bad_alloc&) {
        send_(ErrorResponse(message.id, error::kInternalError, message.method + ": out of memory"));
    } catch (const std::exception& failure) {
        send_(ErrorResponse(message.id, error::kInternalError,
                            message.method + ": " + failure.what()));
    }
}

void Server::HandleNotification(const Message& message) {
    // Notifications have no answer, so those outside Running are dropped silently. The exit must
    // pass in any state, or the process could not be ended before initialize or after shutdown.
    if (message.method != "exit" && state_ != State::Running)
        return;
    const auto handler = notifications_.find(message.method);
    // Unknown notifications are passed over, and so is $/cancelRequest, which Receive has dealt
    // with already.
    if (handler == notifications_.end())
        return;
    try {
        (this->*handler->second)(message.params);
    } catch (const RpcError& failure) {
        Log(kError, message.method + ": " + failure.what() + ".");
    } catch (const std::bad_alloc&) {
        Log(kError, message.method + ": out of memory.");
    } catch (const std::exception& failure) {
        Log(kError, message.method + ": " + failure.what() + ".");
    }
}

// The registration of file watching is the one request sent from here, so the first error while
// clientWatches_ is set is taken as its refusal. Clearing the flag makes WatchedFolders name the
// folders under the root too, and the loop hands them to its own watch on its next turn.
void Server::HandleResponse(const Message& message) {
    if (message.error.is_null())
        return;
    // An error without a text is logged as its whole JSON.
    const std::string text = Field(message.error, "message").is_string()
                                 ? Field(message.error, "message").get<std::string>()
                                 : message.error.dump();
    if (clientWatches_) {
        clientWatches_ = false;
        Log(kWarning, "The client declined to watch files (" + text +
                          "): the server watches the pairs' folders itself.");
        return;
    }
    Log(kWarning, "The client answered a request with an error: " + text + ".");
}

Json Server::Capabilities() const {
    // The 2 asks for incremental changes: didChange brings ranges with their new text. Characters
    // in positions are counted in UTF-16 units.
    Json capabilities = {
        {"positionEncoding", "utf-16"},
        {"textDocumentSync",
         {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
    };
    for (const auto& [method, capability] : kFeatures)
        if (requests_.count(method))
            capabilities[capability] = true;
    return capabilities;
}

Json Server::Initialize(const Json& params) {
    if (state_ != State::Starting)
        throw RpcError(error::kInvalidRequest, "initialize came twice");
    if (!params.is_object())
        throw RpcError(error::kInvalidParams, "initialize without its params");
    // The first of the three that has the right type decides. A null rootUri falls through to
    // rootPath and then to the first workspace folder, but a string that is no file URI leaves the
    // root empty without trying the others.
    if (const Json& rootUri = Field(params, "rootUri"); rootUri.is_string()) {
        root_ = PathOfUri(rootUri.get<std::string>()).value_or("");
    } else if (const Json& rootPath = Field(params, "rootPath"); rootPath.is_string()) {
        root_ = rootPath.get<std::string>();
    } else if (const Json& folders = Field(params, "workspaceFolders");
               folders.is_array() && !folders.empty() && Field(folders[0], "uri").is_string()) {
        root_ = PathOfUri(Field(folders[0], "uri").get<std::string>()).value_or("");
    }
    if (!root_.empty())
        root_ = Normal(root_);
    const Json& watched =
        Field(Field(Field(params, "capabilities"), "workspace"), "didChangeWatchedFiles");
    // A missing capability reads as null, which does not equal true.
    clientWatches_ = Field(watched, "dynamicRegistration") == true;
    state_ = State::Running;
    // Comes after root_ is set, because a relative map path in the settings is resolved against
    // it.
    ApplySettings(Field(params, "initializationOptions"));
    return Json{{"capabilities", Capabilities()},
                {"serverInfo", {{"name", "velmo-lsp"}, {"version", VELMO_VERSION}}}};
}

// The registration waits for this notification, since the protocol lets a server send such
// requests only once initialize is complete.
void Server::Initialized(const Json&) {
    if (!clientWatches_)
        return;
    const Json watcher = {{"globPattern", "**/*.{ai,script,map}"}};
    send_(Request(
        "velmo-" + std::to_string(nextRequestId_++), "client/registerCapability",
        Json{{"registrations",
              Json::array({{{"id", kWatchRegistration},
                            {"method", "workspace/didChangeWatchedFiles"},
                            {"registerOptions", {{"watchers", Json::array({watcher})}}}}})}}));
}

Json Server::Shutdown(const Json&) {
    // From here HandleRequest refuses requests and HandleNotification lets nothing but exit
    // through.
    state_ = State::ShutDown;
    return nullptr;
}

void Server::Exit(const Json&) {
    exited_ = true;
    // The state still tells whether shutdown came first, which is what makes an exit orderly.
    exitCode_ = state_ == State::ShutDown ? 0 : 1;
}

void Server::InputEnded() {
    // Input that ends without an exit is judged by the same rule, so a client that closes the pipe
    // after shutdown still gets 0.
    exited_ = true;
    exitCode_ = state_ == State::ShutDown ? 0 : 1;
}

// Gives nothing both for a document that was turned away at opening, silently, and for one that
// was not opened, with a warning. Callers just return in either case.
std::optional<Server::Place> Server::OpenDocument(const Json& textDocument) {
    const std::string& uri = StringField(textDocument, "uri", "the text document");
    const auto document = documents_.find(uri);
    if (document != documents_.end())
        return document->second;
    if (!ignored_.count(uri))
        Log(kWarning, "A document that is not open: " + uri + ".");
    return std::nullopt;
}

std::string Server::MapPathOf(const ServedPair& pair) const {
    // Without a map in the settings, "/a/x.ai" goes with "/a/x.map".
    return mapPath_ ? *mapPath_ : ReplaceExtension(pair.Path(ScriptKind::Ai), ".map");
}

void Server::ReportMapFailure(const LoadedMap& map) {
    // A missing map beside the pair is no failure worth a message, but a missing map named in the
    // settings is. With no such setting mapPath_ is empty and equals no path.
    if (!map.failure.empty() && !(map.absent && map.path != mapPath_))
        Log(kError, map.failure + " The pairs that use this map are checked without one.");
}

void Server::ReportReadFailures(const ServedPair& pair) {
    for (const ScriptKind kind : {ScriptKind::Ai, ScriptKind::Level})
        if (!pair.DiskFailure(kind).empty())
            Log(kError, pair.DiskFailure(kind) + " It is checked as an empty file.");
}

void Server::ChooseMap(ServedPair& pair) {
    const std::string path = MapPathOf(pair);
    if (pair.Map() && pair.Map()->path == path)
        return;
    // Asked before Get, which adds the map to the store. The failure is thus logged when the map
    // is first read and not again for the next pair that uses it.
    const bool held = maps_.Holds(path);
    pair.UseMap(maps_.Get(path));
    if (!held)
        ReportMapFailure(*pair.Map());
}

// Makes the pair on first use, with both texts read from disk, the current dialect and its map.
// Pairs are held by pointer, so the address kept in documents_ stays good until DidClose erases
// the pair.
ServedPair& Server::PairOf(const std::string& aiPath) {
    std::unique_ptr<ServedPair>& pair = pairs_[PairKey(aiPath)];
    if (!pair) {
        pair = std::make_unique<ServedPair>(aiPath);
        ReportReadFailures(*pair);
        pair->SetDialect(dialect_);
        ChooseMap(*pair);
    }
    return *pair;
}

void Server::DidOpen(const Json& params) {
    const Json& textDocument = Field(params, "textDocument");
    const std::string& uri = StringField(textDocument, "uri", "the opened document");
    const std::string& text = StringField(textDocument, "text", "the opened document");
    const Json& version = Field(textDocument, "version");
    const std::optional<std::string> path = PathOfUri(uri);
    const std::string_view extension = path ? ExtensionOf(*path) : std::string_view();
    const bool ai = NamesEqual(extension, ".ai");
    if (!path || (!ai && !NamesEqual(extension, ".script"))) {
        // Remembered so that later changes, saves and the closing of this document raise no
        // warnings.
        ignored_.insert(uri);
        Log(kInfo, "Not served: " + uri +
                       (path ? " is neither an AI script (.ai) nor a level script (.script)."
                             : " is not a file."));
        return;
    }
    const std::string normal = Normal(*path);
    const ScriptKind kind = ai ? ScriptKind::Ai : ScriptKind::Level;
    // Must be asked before PairOf, which creates the pair. For a new one nothing has been
    // published, so there are no old diagnostics to clear.
    const bool known = pairs_.count(PairKey(ai ? normal : ReplaceExtension(normal, ".ai"))) > 0;
    ServedPair& pair = PairOf(ai ? normal : ReplaceExtension(normal, ".ai"));
    // The partner's diagnostics go to its URI written as the client writes
    // this one's, so that the client finds them under the name it will use.
    const ScriptKind partner = ai ? ScriptKind::Level : ScriptKind::Ai;
    const std::string partnerUri = ReplaceExtension(uri, ai ? ".script" : ".ai");
    const std::optional<std::string> partnerPath = PathOfUri(partnerUri);
    // The new spelling is taken only while the client does not have the partner open and only when
    // it names the same path. A URI ending in "a.ai" gives one ending in "a.script".
    if (!pair.IsOpen(partner) && partnerPath && Normal(*partnerPath) == pair.Path(partner) &&
        pair.Uri(partner) != partnerUri) {
        // Diagnostics belong to a URI, so those under the old spelling would stay on show beside
        // the new ones.
        if (known)
            ClearDiagnostics(pair.Uri(partner));
        pair.SetUri(partner, partnerUri);
    }
    if (documents_.count(uri))
        Log(kWarning, "A document opened twice: " + uri + "; its new text counts.");
    // A copy, because Open replaces the pair's URI.
    const std::string before = pair.Uri(kind);
    std::size_t replaced = 0;
    pair.Open(kind, uri, version.is_number_integer() ? version.get<std::int64_t>() : 0,
              BytesFromClient(text, &replaced));
    if (replaced > 0)
        Log(kWarning, uri + " holds " + std::to_string(replaced) +
                          " characters that an 8-bit file cannot hold (above U+00FF): the "
                          "server reads each as \"?\".");
    if (known && before != uri)
        ClearDiagnostics(before);
    documents_[uri] = {&pair, kind};
}

void Server::DidChange(const Json& params) {
    const std::optional<Place> place = OpenDocument(Field(params, "textDocument"));
    if (!place)
        return;
    const Json& changes = Field(params, "contentChanges");
    if (!changes.is_array())
        throw RpcError(error::kInvalidParams, "a change without its contentChanges");
    ServedPair& pair = *place->pair;
    const std::string& uri = pair.Uri(place->kind);
    bool clamped = false;
    std::size_t replaced = 0;
    // Each range refers to the text as the changes before it left it, so text and line index are
    // fetched anew for each edit. When one throws, the ones before it stay applied.
    for (const Json& change : changes)
        pair.Change(place->kind, EditOfChange(change, pair.Bytes(place->kind),
                                              pair.Lines(place->kind), &clamped, &replaced));
    // Set after the edits, so that the next diagnostics name the version they were worked out for.
    // Without a number the old version stays.
    if (const Json& version = Field(Field(params, "textDocument"), "version");
        version.is_number_integer())
        pair.SetVersion(place->kind, version.get<std::int64_t>());
    if (clamped)
        Log(kWarning, "A change of " + uri +
                          " at a place outside the document, taken as the end of its line or "
                          "of the document: the client's text and the server's may differ.");
    if (replaced > 0)
        Log(kWarning, "A change of " + uri + " inserts " + std::to_string(replaced) +
                          " characters that an 8-bit file cannot hold (above U+00FF): the "
                          "server reads each as \"?\".");
}

void Server::DidClose(const Json& params) {
    const std::string& uri = StringField(Field(params, "textDocument"), "uri", "the document");
    if (ignored_.erase(uri))
        return;
    const auto document = documents_.find(uri);
    if (document == documents_.end()) {
        Log(kWarning, "A document closed that is not open: " + uri + ".");
        return;
    }
    // Pair and kind are taken out before the entry that holds them is erased.
    ServedPair& pair = *document->second.pair;
    const ScriptKind kind = document->second.kind;
    documents_.erase(document);
    // Goes back to the text on disk, because the partner may still be open and is checked against
    // it.
    pair.Close(kind);
    ReportReadFailures(pair);
    if (pair.AnyOpen())
        return;
    // Nothing will update these files once the pair is gone, so their problems are taken off the
    // client's display now.
    ClearDiagnostics(pair.Uri(ScriptKind::Ai));
    ClearDiagnostics(pair.Uri(ScriptKind::Level));
    pairs_.erase(PairKey(pair.Path(ScriptKind::Ai)));
    // Has to follow the erase: until then the pair still holds its map and Prune would keep it.
    maps_.Prune();
}

void Server::DidSave(const Json& params) {
    const std::optional<Place> place = OpenDocument(Field(params, "textDocument"));
    const Json& text = Field(params, "text");
    if (!place || !text.is_string())
        return;
    ServedPair& pair = *place->pair;
    std::string bytes = BytesFromClient(text.get_ref<const std::string&>());
    // Capabilities asks for no text on saving, but a client that sends it gets the whole text
    // replaced where it differs. An equal text leaves the pair as it is, without a new check.
    if (bytes != pair.Bytes(place->kind))
        pair.Change(place->kind, Edit{0, pair.Bytes(place->kind).size(), std::move(bytes)});
}

std::string Server::ResolvePath(const std::string& pathOrUri) const {
    // A prefix test. A URI that PathOfUri cannot turn into a path is treated as a plain path
    // below.
    if (pathOrUri.rfind("file:", 0) == 0)
        if (const std::optional<std::string> path = PathOfUri(pathOrUri))
            return Normal(*path);
    fs::path path = pathOrUri;
    if (path.is_relative()) {
        std::error_code ignored;
        // With the root "/w", "maps/x.map" becomes "/w/maps/x.map"; without a root the working
        // directory takes its place.
        path = (root_.empty() ? fs::current_path(ignored) : fs::path(root_)) / path;
    }
    return Normal(path.string());
}

void Server::ApplySettings(const Json& settings) {
    if (!settings.is_object()) {
        // Null means that no settings were sent and calls for no warning.
        if (!settings.is_null())
            Log(kWarning, "Settings that are not an object: ignored.");
        return;
    }
    // The settings may stand under "velmo" or directly in the object. A key that is missing leaves
    // its setting as it was.
    const Json& own = Field(settings, "velmo").is_object() ? Field(settings, "velmo") : settings;
    if (own.contains("map")) {
        const Json& map = own["map"];
        if (map.is_null() || map == "")
            mapPath_.reset();
        else if (map.is_string())
            mapPath_ = ResolvePath(map.get<std::string>());
        else
            Log(kWarning, "The setting \"map\" is a path (or null for the map beside each "
                          "pair): ignored.");
    }
    if (own.contains("dialect")) {
        const Json& dialect = own["dialect"];
        if (dialect == "auto")
            dialect_ = DialectSetting::Auto;
        else if (dialect == "original")
            dialect_ = DialectSetting::Original;
        else if (dialect == "extended")
            dialect_ = DialectSetting::Extended;
        else
            Log(kWarning, "The setting \"dialect\" is \"auto\", \"original\" or \"extended\": " +
                              Serialize(dialect) + " ignored.");
    }
    // Pairs already open take the new settings too. Both calls return early when nothing changed
    // for a pair, so sending the same settings again causes no check.
    for (auto& [key, pair] : pairs_) {
        pair->SetDialect(dialect_);
        ChooseMap(*pair);
    }
    // The maps that were just replaced may have no user left.
    maps_.Prune();
}

void Server::DidChangeConfiguration(const Json& params) {
    ApplySettings(Field(params, "settings"));
}

void Server::DidChangeWatchedFiles(const Json& params) {
    const Json& changes = Field(params, "changes");
    if (!changes.is_array())
        throw RpcError(error::kInvalidParams, "watched files without their changes");
    // The kind of change is not looked at, since FileChanged compares the file itself with what
    // was read. Entries without a usable file URI are skipped.
    for (const Json& change : changes)
        if (const Json& uri = Field(change, "uri"); uri.is_string())
            if (const std::optional<std::string> path = PathOfUri(uri.get<std::string>()))
                FileChanged(*path);
}

// Can be called twice for one change, by the client and by the server's own watch. The second call
// then finds the fingerprint up to date and does nothing.
void Server::FileChanged(const std::string& changed) {
    const std::string path = Normal(changed);
    if (maps_.Refresh(path)) {
        // Refresh refills the map in place and the pairs do not notice by themselves, so each one
        // using it is marked.
        for (auto& [key, pair] : pairs_)
            if (pair->Map() && pair->Map()->path == path)
                pair->MarkStale();
        // Stops at the first pair that uses the map, so a failure is logged once however many
        // share it.
        for (auto& [key, pair] : pairs_)
            if (pair->Map() && pair->Map()->path == path) {
                ReportMapFailure(*pair->Map());
                break;
            }
    }
    // RefreshFromDisk leaves a file alone while the client has it open: there the client's text
    // counts.
    for (auto& [key, pair] : pairs_)
        for (const ScriptKind kind : {ScriptKind::Ai, ScriptKind::Level})
            if (pair->Path(kind) == path && pair->RefreshFromDisk(kind))
                ReportReadFailures(*pair);
}

std::set<std::string> Server::WatchedFolders() const {
    std::set<std::string> folders;
    const auto add = [&](const std::string& path) {
        const std::string folder = fs::path(path).parent_path().string();
        // The slash keeps "/work2" from passing as a folder inside "/work".
        const bool inRoot =
            !root_.empty() && (folder == root_ || folder.rfind(root_ + "/", 0) == 0);
        // Folders under the root are left to the client when it watches them; a map or pair
        // elsewhere still needs the server's own watch.
        if (!folder.empty() && !(clientWatches_ && inRoot))
            folders.insert(folder);
    };
    for (const auto& [key, pair] : pairs_) {
        add(pair->Path(ScriptKind::Ai));
        add(pair->Path(ScriptKind::Level));
        add(MapPathOf(*pair));
    }
    return folders;
}

bool Server::HasWork() const {
    for (const auto& [key, pair] : pairs_)
        if (pair->Stale())
            return true;
    return false;
}

void Server::ClearDiagnostics(const std::string& uri) {
    // An empty list replaces whatever the client shows for this URI.
    send_(Notification("textDocument/publishDiagnostics",
                       Json{{"uri", uri}, {"diagnostics", Json::array()}}));
}

void Server::PublishPair(ServedPair& pair) {
    Json diagnostics[2] = {Json::array(), Json::array()};
    for (const ScriptProblem& problem : pair.Problems()) {
        const LineIndex& lines = pair.Lines(problem.file);
        // Offsets are turned into positions with the line index of the problem's own file.
        // Severity 1 is the protocol's error and 2 its warning.
        Json diagnostic = {
            {"range",
             {{"start", WritePosition(lines.PositionOf(problem.offset))},
              {"end", WritePosition(lines.PositionOf(problem.offset + problem.length))}}},
            {"severity", problem.severity == Severity::Error ? 1 : 2},
            {"source", "velmo"},
            {"code", std::string(problem.Code())},
            {"message", BytesToClient(problem.message)},
        };
        // The places it relates to, in the pair or in its map.
        Json related = Json::array();
        for (const RelatedPlace& place : problem.related) {
            std::string uri;
            Json range;
            if (place.file == PlaceFile::Map) {
                // A place in the map cannot be named without a map, so it is left out and the
                // problem itself still goes out.
                if (pair.Map() == nullptr)
                    continue;
                uri = UriOfPath(pair.Map()->path);
                const Json at = {{"line", place.line - 1}, {"character", place.column - 1}};
                range = {{"start", at}, {"end", at}};
            } else {
                const ScriptKind kind =
                    place.file == PlaceFile::Ai ? ScriptKind::Ai : ScriptKind::Level;
                uri = pair.Uri(kind);
                const LineIndex& placeLines = pair.Lines(kind);
                range = {
                    {"start", WritePosition(placeLines.PositionOf(place.offset))},
                    {"end", WritePosition(placeLines.PositionOf(place.offset + place.length))}};
            }
            related.push_back({{"location", {{"uri", uri}, {"range", range}}},
                               {"message", BytesToClient(place.what)}});
        }
        if (!related.empty())
            diagnostic["relatedInformation"] = std::move(related);
        diagnostics[problem.file == ScriptKind::Ai ? 0 : 1].push_back(std::move(diagnostic));
    }
    // Both files are sent even with an empty list, which is how problems that were solved
    // disappear.
    for (const ScriptKind kind : {ScriptKind::Ai, ScriptKind::Level}) {
        Json params = {{"uri", pair.Uri(kind)},
                       {"diagnostics", std::move(diagnostics[kind == ScriptKind::Ai ? 0 : 1])}};
        // A file read from disk has no version the client would know.
        if (const std::optional<std::int64_t> version = pair.Version(kind))
            params["version"] = *version;
        send_(Notification("textDocument/publishDiagnostics", std::move(params)));
    }
}

// Checks the stale pairs and sends their problems; the others cost nothing, so calling this often
// is cheap.
void Server::Publish() {
    for (auto& [key, pair] : pairs_) {
        if (!pair->Stale())
            continue;
        try {
            pair->Check();
            PublishPair(*pair);
        } catch (const std::exception& failure) {
            // Without this the pair would stay stale and the loop, which does not wait while there
            // is work, would repeat the failing check endlessly. The next change makes it stale
            // again, and the other pairs still get their turn.
            pair->MarkChecked();
            Log(kError,
                "The check of " + pair->Path(ScriptKind::Ai) + " failed: " + failure.what() + ".");
        }
    }
}

} // namespace velmo::lsp
