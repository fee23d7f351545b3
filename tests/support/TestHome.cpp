// Every test program runs with configuration, data, cache, state and runtime
// folders of its own, made for the run and removed after it: the editor's
// settings (its recent files) and its recovery files never reach the user's
// folders, and no test sees what another left. Programs a test starts inherit them.
// Linked into every test and benchmark; it acts before main().

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

namespace {

struct TestHome {
    QTemporaryDir folder;

    TestHome() {
        const struct {
            const char* variable;
            const char* name;
        } places[] = {{"XDG_CONFIG_HOME", "config"},
                      {"XDG_DATA_HOME", "data"},
                      {"XDG_CACHE_HOME", "cache"},
                      {"XDG_STATE_HOME", "state"}};
        for (const auto& place : places) {
            const QString path = folder.filePath(QLatin1String(place.name));
            QDir().mkpath(path);
            qputenv(place.variable, QFile::encodeName(path));
        }
        // The runtime folder must be the user's alone, or Qt warns.
        const QString runtime = folder.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
};

const TestHome home;

} // namespace
