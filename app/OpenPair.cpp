#include "app/OpenPair.h"

#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Paths.h"
#include "app/Question.h"
#include "core/FileBytes.h"
#include "core/SafeWrite.h"
#include "core/ScriptPair.h"
#include "editing/ScriptEditor.h"

#include <QFileInfo>
#include <QLabel>
#include <QStringList>

#include <exception>
#include <string>

namespace velmo {

namespace {

// One file of the pair as Open finds it: its bytes, or nothing when no file
// stands at its path, or the message of a file that stands there but cannot
// be read.
struct PairFile {
    std::optional<std::string> bytes;
    std::optional<std::string> unread;

    static PairFile Read(const std::string& path) {
        PairFile file;
        try {
            file.bytes = ReadFileBytes(path);
        } catch (const OpenFailure& failure) {
            if (!failure.absent())
                file.unread = failure.what();
        } catch (const std::exception& failure) {
            file.unread = CannotOpenFileMessage(path, failure.what());
        }
        return file;
    }
};

} // namespace

OpenPair::OpenPair(ScriptEditor& left, ScriptEditor& right, QLabel& namePane,
                   QLabel& modifiedMarker)
    : left_(left), right_(right), namePane_(namePane), modifiedMarker_(modifiedMarker) {
    startUntitled();
    markModified(false);
}

void OpenPair::startUntitled() {
    ScriptFileName.clear();
    namePane_.setText(QStringLiteral("Untitled_Script"));
}

void OpenPair::adoptName(const QString& aiPath) {
    ScriptFileName = aiPath;
    namePane_.setText(aiPath);
}

void OpenPair::markModified(bool modified) {
    ScriptModified = modified;
    modifiedMarker_.setText(modified ? QStringLiteral("Modified") : QString());
}

bool OpenPair::open(const QString& chosen) {
    const QString aiPath = AiPathOf(chosen);
    const PairFile ai = PairFile::Read(LocalPath(aiPath));
    if (!ai.bytes) {
        if (ai.unread)
            ShowErrorBox(QString::fromStdString(*ai.unread));
        return false;
    }
    const PairFile script = PairFile::Read(velmo::ScriptPathOf(LocalPath(aiPath)));
    left_.loadFileBytes(*ai.bytes);
    // Without its level script the pair starts with an empty one, never with
    // the previous pair's, which a later save would write under this name.
    if (script.bytes) {
        right_.loadFileBytes(*script.bytes);
    } else {
        right_.clearAll();
        right_.setLineEndStyle(left_.lineEndStyle());
    }
    if (script.unread)
        startUntitled();
    else
        adoptName(aiPath);
    markModified(false);
    if (script.unread)
        ShowErrorBox(QString::fromStdString(*script.unread));
    return true;
}

void OpenPair::write(const QString& aiPath) const {
    const std::string ai = LocalPath(aiPath);
    const std::string leftBytes = left_.fileBytes();
    const std::string rightBytes = right_.fileBytes();
    WritePairSafely({ai, leftBytes}, {velmo::ScriptPathOf(ai), rightBytes});
}

std::optional<QString> OpenPair::writeUnderChosenName(FileDialog& dialog) const {
    if (!dialog.Execute())
        return std::nullopt;
    const QString aiPath = FromLocalPath(AiPathForSaving(LocalPath(dialog.fileName)));
    if (!MayReplace(aiPath))
        return std::nullopt;
    write(aiPath);
    return aiPath;
}

bool OpenPair::MayReplace(const QString& aiPath) {
    QStringList existing;
    for (const QString& path : {aiPath, ScriptPathOf(aiPath)}) {
        // A folder in the way is no file to replace: writing says so.
        const QFileInfo file(path);
        if (file.exists() && !file.isDir())
            existing << path;
    }
    if (existing.isEmpty())
        return true;
    const QString question = existing.size() == 1
                                 ? QStringLiteral("This file already exists:\n%1\nReplace it?")
                                 : QStringLiteral("These files already exist:\n%1\nReplace them?");
    return AskYesNo(question.arg(existing.join(QLatin1Char('\n'))));
}

QString OpenPair::AiPathOf(const QString& name) {
    return FromLocalPath(ReplaceExtension(LocalPath(name), ".ai"));
}

QString OpenPair::ScriptPathOf(const QString& aiPath) {
    return FromLocalPath(velmo::ScriptPathOf(LocalPath(aiPath)));
}

} // namespace velmo
