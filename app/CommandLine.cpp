/*
 * Turns file names given to the program into open commands for the main window. FileArguments
 * picks the names out of the arguments, and PlanOpening checks each against the disk and against
 * the names taken before it, without touching the window. Refusals are collected as text in the
 * plan, so one bad name does not stop the names after it. OpenFiles alone acts on the window.
 */
#include "app/CommandLine.h"

#include "app/ErrorBox.h"
#include "app/OpenPair.h"
#include "app/Paths.h"
#include "app/Unit1.h"
#include "core/FileBytes.h"
#include "core/ScriptPair.h"

#include <QDir>

#include <cerrno>
#include <cstdio>

namespace velmo {

namespace {

enum class Kind { Pair, Map, Other };

Kind KindOf(const QString& path) {
    // The extension is a view, so the string it is taken from needs a name that outlives the
    // comparisons.
    const std::string local = LocalPath(path);
    const std::string_view extension = ExtensionOf(local);
    if (extension == ".ai" || extension == ".script")
        return Kind::Pair;
    if (extension == ".map")
        return Kind::Map;
    return Kind::Other;
}

QString CannotOpen(const QString& path, const std::string& reason) {
    return QString::fromStdString(CannotOpenFileMessage(LocalPath(path), reason));
}

} // namespace

QStringList FileArguments(const QStringList& arguments) {
    QStringList files;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Only the first "--" is consumed; a second one is taken as a file name.
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" counts as a file name. From "velmo -x -- -a.ai" the result is just "-a.ai",
        // with "-x" reported.
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            std::fprintf(stderr, "velmo: unknown option %s ignored (see velmo --help)\n",
                         LocalPath(argument).c_str());
            continue;
        }
        files << argument;
    }
    return files;
}

OpenPlan PlanOpening(const QStringList& files, const QString& folder) {
    OpenPlan plan;
    QString pairAiPath;
    for (const QString& file : files) {
        // Names are compared as text below, so each is made absolute and clean first:
        // "maps/../a.map" and "a.map" become the same path.
        const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(file));
        const Kind kind = KindOf(path);
        if (kind == Kind::Other) {
            plan.errors << CannotOpen(path, "It is no AI script (.ai), level script (.script) "
                                            "or map (.map) file");
            continue;
        }
        // A pair is opened by its ".ai" file.
        const QString needed = kind == Kind::Pair ? OpenPair::AiPathOf(path) : path;
        if (IsFolderAt(needed)) {
            plan.errors << CannotOpen(needed, SystemReason(EISDIR));
            continue;
        }
        if (!ExistsAt(needed)) {
            plan.errors << CannotOpen(needed, SystemReason(ENOENT));
            continue;
        }
        if (kind == Kind::Pair) {
            if (plan.pair.isEmpty()) {
                plan.pair = path;
                // The ".ai" path stands for the pair: after "a.ai", "a.script" leads to the same
                // path and is dropped silently, while "b.ai" gets a message.
                pairAiPath = needed;
            } else if (needed != pairAiPath) {
                plan.errors << CannotOpen(path, "\"" + LocalPath(pairAiPath) +
                                                    "\" is opened, and only one script pair "
                                                    "can be open at a time");
            }
        } else if (plan.map.isEmpty()) {
            plan.map = path;
        } else if (path != plan.map) {
            plan.errors << CannotOpen(path, "\"" + LocalPath(plan.map) +
                                                "\" is opened, and only one map can be open "
                                                "at a time");
        }
    }
    return plan;
}

void OpenFiles(TForm1& window, const QStringList& files, const QString& folder) {
    const OpenPlan plan = PlanOpening(files, folder);
    for (const QString& error : plan.errors)
        ShowErrorBox(error);
    if (!plan.pair.isEmpty())
        window.openScriptNamed(plan.pair);
    if (!plan.map.isEmpty())
        window.openMapNamed(plan.map);
}

} // namespace velmo
