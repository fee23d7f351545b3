#pragma once

#include "core/RecoveryFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QLockFile;

namespace velmo {

class BackgroundWriter;
class OpenPair;

// The pair's text as the GUI thread copies it to be kept: the editors' bytes
// once each, in Qt's own arrays; the writer thread makes the record of it.
struct PairText {
    QByteArray pairPath; // the ".ai" path's bytes; empty without a name
    QByteArray left;
    QByteArray right;
    LineEndStyle leftLineEnds = LineEndStyle::CRLF;
    LineEndStyle rightLineEnds = LineEndStyle::CRLF;
    FileFingerprint leftKnown;
    FileFingerprint rightKnown;

    RecoveryRecord record() const;
};

// Keeps the unsaved text of the open pair in a recovery file, so that a
// crash, a kill or a power cut loses at most the last few seconds of work.
//
// A few seconds after the last edit (and at the latest some seconds after
// the first edit not yet kept, for someone who never pauses) the texts are
// copied on the GUI thread and written by a thread of its own; typing never
// waits for the disk. The file lives in the recovery folder under the user's
// data folder, named after this run, beside the run's lock: a file whose
// run no longer holds its lock was left by a run that did not end. The
// user's own files are never touched.
class Recovery : public QObject {
    Q_OBJECT

public:
    // `snapshot` copies what is to be kept; it runs on the GUI thread.
    explicit Recovery(std::function<PairText()> snapshot, QObject* parent = nullptr);
    // The end of the run, which has saved or discarded the changes: the
    // run's file and lock go.
    ~Recovery() override;

    // An edit was made or the pair's name changed while it has unsaved
    // changes: the text is kept after the pause.
    void changed();
    // Nothing is unsaved any more (a save, an open, a discard): the file goes.
    void discard();

    // This run's recovery file, once one has been written.
    QString filePath() const;
    // Returns once every write and removal asked for so far is done.
    void waitUntilWritten();

    // Makes a recovery file left by an ended run this run's own: it is
    // renamed to this run's name, so the text it holds stays kept without a
    // moment in which no file holds it.
    bool adopt(const QString& recoveryFile);

    // The folder of the recovery files: "recovery" in the user's data
    // folder of the program.
    static QString Folder();

    // The pause after the last edit and the longest wait after the first
    // edit not yet kept; tests shorten them.
    static void SetDelays(std::chrono::milliseconds pause, std::chrono::milliseconds longest);

signals:
    // A recovery file was written or removed as asked.
    void written();

private:
    void keep();
    bool startRun();
    void reportFailure(const QString& failure);

    std::function<PairText()> snapshot_;
    QTimer pause_;
    QTimer longest_;
    QString runName_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<BackgroundWriter> writer_;
    bool hasFile_ = false;
    bool failureShown_ = false;
};

// A recovery file of a run that did not end cleanly, with that run's lock,
// now held by this run so no other one offers the same file.
struct LeftWork {
    QString file;
    QDateTime kept;
    std::optional<RecoveryRecord> record; // nothing for a damaged file
    std::shared_ptr<QLockFile> lock;
};

// The recovery files in `folder` whose runs have ended, newest first. The
// files of running editors (their locks are held) are left alone. Locks of
// ended runs that left no file are cleared away.
std::vector<LeftWork> FindLeftWork(const QString& folder);

// What the user decides about left work: restore it into the editors,
// delete it, or leave it for the next start.
enum class RecoveryAnswer { Restore, Discard, Later };
using RecoveryQuestion = std::function<RecoveryAnswer(const QString& text)>;

// The question's text for one file of left work.
QString RecoveryQuestionText(const LeftWork& work);
// The real box: "Restore" (the default), "Discard"; closing it means Later.
RecoveryAnswer AskAboutRecovery(const QString& text);

// At start: offers the left work in the recovery folder, newest first. A
// restored pair comes into the editors, marked modified, named as it was
// (or untitled); once one is restored the rest wait for the next start. A
// damaged file is reported and set aside under another name, never deleted.
// When VELMO_RECOVERY_ANSWER is "restore", "discard" or "later", that is the
// answer and no box shows (for tests that drive the real program).
void OfferLeftWork(OpenPair& pair, const RecoveryQuestion& ask = {});

} // namespace velmo
