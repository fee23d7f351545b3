#include "app/OpenPair.h"

#include "app/DiskWatch.h"
#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Paths.h"
#include "app/Question.h"
#include "app/Recent.h"
#include "app/Recovery.h"
#include "app/SingleRun.h"
#include "core/FileBytes.h"
#include "core/SafeWrite.h"
#include "core/ScriptPair.h"
#include "editing/ScriptEditor.h"

#include <QCryptographicHash>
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

QByteArray Digest(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Sha256);
}

// The pair's files as they are now.
PairPrints PrintsOf(const QString& aiPath) {
    const std::string ai = LocalPath(aiPath);
    return {TakeFingerprint(ai), TakeFingerprint(velmo::ScriptPathOf(ai))};
}

} // namespace

OpenPair::OpenPair(ScriptEditor& left, ScriptEditor& right, QLabel& namePane,
                   QLabel& modifiedMarker)
    : left_(left), right_(right), namePane_(namePane), modifiedMarker_(modifiedMarker),
      watch_(std::make_unique<DiskWatch>()),
      recovery_(std::make_unique<Recovery>([this] { return snapshot(); })) {
    QObject::connect(watch_.get(), &DiskWatch::changedOnDisk, watch_.get(),
                     [this] { onDiskChange(); });
    startUntitled();
    markModified(false);
}

OpenPair::~OpenPair() = default;

void OpenPair::startUntitled() {
    ScriptFileName.clear();
    namePane_.setText(QStringLiteral("Untitled_Script"));
    watch_->untrack();
    if (ScriptModified)
        recovery_->changed();
    if (nameChanged_)
        nameChanged_();
}

void OpenPair::adoptName(const QString& aiPath) {
    name(aiPath, PrintsOf(aiPath));
}

void OpenPair::name(const QString& aiPath, const PairPrints& known) {
    if (digestPath_ != aiPath) {
        aiDigest_.clear();
        scriptDigest_.clear();
    }
    ScriptFileName = aiPath;
    namePane_.setText(aiPath);
    watch_->track(aiPath, ScriptPathOf(aiPath), known);
    RecentFiles::Remember(aiPath);
    if (ScriptModified)
        recovery_->changed();
    if (nameChanged_)
        nameChanged_();
}

void OpenPair::markModified(bool modified) {
    ScriptModified = modified;
    modifiedMarker_.setText(modified ? QStringLiteral("Modified") : QString());
    if (modified)
        recovery_->changed();
    else
        recovery_->discard();
}

bool OpenPair::open(const QString& chosen) {
    const QString aiPath = AiPathOf(chosen);
    // Taken before reading: a change made while the files are read shows as
    // a change afterwards, never passes unnoticed.
    const PairPrints known = PrintsOf(aiPath);
    const PairFile ai = PairFile::Read(LocalPath(aiPath));
    if (!ai.bytes) {
        if (ai.unread)
            ShowErrorBox(QString::fromStdString(*ai.unread));
        return false;
    }
    const PairFile script = PairFile::Read(velmo::ScriptPathOf(LocalPath(aiPath)));
    // What a killed save of this pair left beside it goes.
    RemoveSaveLeftovers(LocalPath(aiPath));
    RemoveSaveLeftovers(velmo::ScriptPathOf(LocalPath(aiPath)));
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
        name(aiPath, known);
    digestPath_ = aiPath;
    aiDigest_ = Digest(*ai.bytes);
    scriptDigest_ = script.bytes ? Digest(*script.bytes) : QByteArray();
    markModified(false);
    // Whatever road opened the pair, the keys go to its AI script.
    left_.setFocus(Qt::OtherFocusReason);
    if (script.unread)
        ShowErrorBox(QString::fromStdString(*script.unread));
    return true;
}

void OpenPair::write(const QString& aiPath) {
    const std::string ai = LocalPath(aiPath);
    const std::string leftBytes = left_.fileBytes();
    const std::string rightBytes = right_.fileBytes();
    WritePairSafely({ai, leftBytes}, {velmo::ScriptPathOf(ai), rightBytes});
    digestPath_ = aiPath;
    aiDigest_ = Digest(leftBytes);
    scriptDigest_ = Digest(rightBytes);
    // The pair's own files now hold what the editors hold; the watch takes
    // the new files as known before it hears of the writing.
    if (watch_->tracking() && watch_->aiPath() == aiPath) {
        const PairPrints now = watch_->current();
        watch_->setKnown(now);
        watch_->setAnswered(now);
    }
}

bool OpenPair::save() {
    if (watch_->tracking() && watch_->aiPath() == ScriptFileName) {
        const PairPrints now = watch_->current();
        const PairPrints& known = watch_->known();
        QStringList changed;
        // A file that is gone is written again: nothing of anyone's is lost;
        // nor is anything of one rewritten with the bytes the editor matched.
        if (now.ai.exists && now.ai != known.ai && !HoldsKnownBytes(watch_->aiPath(), aiDigest_))
            changed << watch_->aiPath();
        if (now.script.exists && now.script != known.script &&
            !HoldsKnownBytes(watch_->scriptPath(), scriptDigest_))
            changed << watch_->scriptPath();
        if (!changed.isEmpty()) {
            const QString question =
                changed.size() == 1
                    ? QStringLiteral("This file has been changed on disk by another program since "
                                     "it was opened or saved:\n%1\nReplace it with the "
                                     "editor's text?")
                    : QStringLiteral("These files have been changed on disk by another program "
                                     "since they were opened or saved:\n%1\nReplace them with "
                                     "the editors' texts?");
            if (!AskYesNo(question.arg(changed.join(QLatin1Char('\n')))))
                return false;
        }
    }
    write(ScriptFileName);
    return true;
}

void OpenPair::restore(const RecoveryRecord& record) {
    // What the files held when that run read them is not known here.
    digestPath_.clear();
    left_.loadFileBytes(record.left.bytes);
    left_.setLineEndStyle(record.left.lineEnds);
    right_.loadFileBytes(record.right.bytes);
    right_.setLineEndStyle(record.right.lineEnds);
    if (record.pairPath.empty()) {
        startUntitled();
    } else {
        // The restored texts grew from the files as that run knew them; a
        // save asks when they have changed since, and the watch does not
        // ask again about what stands on disk now.
        const QString aiPath = FromLocalPath(record.pairPath);
        name(aiPath, {record.leftKnown, record.rightKnown});
        watch_->setAnswered(watch_->current());
    }
    markModified(true);
    left_.setFocus(Qt::OtherFocusReason);
}

bool OpenPair::HoldsKnownBytes(const QString& path, const QByteArray& digest) {
    if (digest.isEmpty())
        return false;
    try {
        return Digest(ReadFileBytes(LocalPath(path))) == digest;
    } catch (const std::exception&) {
        return false;
    }
}

PairText OpenPair::snapshot() const {
    PairText text;
    text.pairPath = QByteArray::fromStdString(LocalPath(ScriptFileName));
    text.left = left_.bytes();
    text.right = right_.bytes();
    text.leftLineEnds = left_.lineEndStyle();
    text.rightLineEnds = right_.lineEndStyle();
    if (watch_->tracking()) {
        text.leftKnown = watch_->known().ai;
        text.rightKnown = watch_->known().script;
    }
    return text;
}

void OpenPair::onDiskChange() {
    // The question pumps messages; the watch may signal again meanwhile.
    const SingleRun run(askingAboutDisk_);
    if (!run.entered() || !watch_->tracking())
        return;
    const PairPrints now = watch_->current();
    PairPrints known = watch_->known();
    const PairPrints answered = watch_->answered();
    watch_->setAnswered(now);

    struct File {
        ScriptEditor& editor;
        QString path;
        FileFingerprint now, known, answered;
        FileFingerprint& newKnown;
        QByteArray& digest;
        bool changed = false;
    };
    File files[] = {
        {left_, watch_->aiPath(), now.ai, known.ai, answered.ai, known.ai, aiDigest_},
        {right_, watch_->scriptPath(), now.script, known.script, answered.script, known.script,
         scriptDigest_},
    };
    // A file is news when it differs both from what its editor matched and
    // from what the user was last asked about, and holds other bytes than
    // those its editor matched (another instance that saves the pair
    // rewrites an unchanged file with the same bytes).
    QStringList changed;
    QStringList vanished;
    bool sameBytes = false;
    for (File& file : files) {
        if (file.now == file.known || file.now == file.answered)
            continue;
        if (file.now.exists && HoldsKnownBytes(file.path, file.digest)) {
            file.newKnown = file.now;
            sameBytes = true;
            continue;
        }
        file.changed = file.now.exists;
        (file.now.exists ? changed : vanished) << file.path;
    }
    if (changed.isEmpty() && vanished.isEmpty()) {
        if (sameBytes)
            watch_->setKnown(known);
        return;
    }

    const DiskAnswer answer =
        AskAboutDiskChange(DiskChangeText(changed, vanished), !changed.isEmpty());
    // A deleted file's text stays, and so does a changed one's unless reloaded.
    bool kept = !vanished.isEmpty() || answer == DiskAnswer::Keep;
    if (answer == DiskAnswer::Reload)
        for (File& file : files) {
            if (!file.changed)
                continue;
            // The fingerprint first: a change during the reading shows later.
            const std::string path = LocalPath(file.path);
            const FileFingerprint before = TakeFingerprint(path);
            try {
                const std::string bytes = ReadFileBytes(path);
                file.editor.loadFileBytes(bytes);
                file.newKnown = before;
                file.digest = Digest(bytes);
            } catch (const std::exception& failure) {
                ShowErrorBox(QString::fromUtf8(failure.what()));
                kept = true;
            }
        }
    watch_->setKnown(known);
    // What the editors hold differs from the disk now: it is unsaved work.
    if (kept)
        markModified(true);
}

std::optional<QString> OpenPair::writeUnderChosenName(FileDialog& dialog) {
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
        if (ExistsAt(path) && !IsFolderAt(path))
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
