/*
 * Writes the unsaved texts to a file per run and finds the files that ended runs left. Edits call
 * changed(), whose two timers lead to keep(); that copies the texts, has startRun() set up the
 * lock and the writer the first time, and queues the write. A file's state is read from its lock:
 * held means the run is alive, free means its work may be offered. At start OfferLeftWork() walks
 * what FindLeftWork() claimed and, on restore, has adopt() rename the file to this run's name.
 */
#include "app/Recovery.h"

#include "app/ErrorBox.h"
#include "app/OpenPair.h"
#include "app/Paths.h"
#include "app/Placement.h"
#include "core/BackgroundWriter.h"
#include "core/FileBytes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace velmo {

namespace {

std::chrono::milliseconds gPause{2000};
std::chrono::milliseconds gLongest{10000};

const QString kFileSuffix = QStringLiteral(".recovery");
const QString kLockSuffix = QStringLiteral(".lock");
const QString kDamagedSuffix = QStringLiteral(".damaged");

std::unique_ptr<QLockFile> LockOf(const QString& folder, const QString& run) {
    auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + run + kLockSuffix);
    // A lock counts as left behind only when its process is gone, however
    // long a running editor has held it.
    lock->setStaleLockTime(0);
    return lock;
}

// A named pair with both texts empty is still kept, since emptying its files is a change too; only
// an untitled empty pair is not.
bool NothingToKeep(const PairText& text) {
    return text.pairPath.isEmpty() && text.left.isEmpty() && text.right.isEmpty();
}

RecoveryQuestion AnswerFromEnvironment() {
    const QByteArray answer = qgetenv("VELMO_RECOVERY_ANSWER");
    if (answer == "restore")
        return [](const QString&) { return RecoveryAnswer::Restore; };
    if (answer == "discard")
        return [](const QString&) { return RecoveryAnswer::Discard; };
    if (answer == "later")
        return [](const QString&) { return RecoveryAnswer::Later; };
    return {};
}

} // namespace

RecoveryRecord PairText::record() const {
    RecoveryRecord record;
    record.pairPath = pairPath.toStdString();
    record.left = {left.toStdString(), leftLineEnds};
    record.right = {right.toStdString(), rightLineEnds};
    record.leftKnown = leftKnown;
    record.rightKnown = rightKnown;
    return record;
}

Recovery::Recovery(std::function<PairText()> snapshot, QObject* parent)
    : QObject(parent), snapshot_(std::move(snapshot)) {
    pause_.setSingleShot(true);
    longest_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, &Recovery::keep);
    connect(&longest_, &QTimer::timeout, this, &Recovery::keep);
}

Recovery::~Recovery() {
    // The file goes before the lock: freed earlier, the lock would let a starting editor take the
    // file for left work.
    if (writer_) {
        writer_->remove();
        // Waits for the removal.
        writer_.reset();
    }
    if (lock_)
        lock_->unlock();
}

void Recovery::SetDelays(std::chrono::milliseconds pause, std::chrono::milliseconds longest) {
    gPause = pause;
    gLongest = longest;
}

QString Recovery::Folder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/recovery");
}

// Names the path as soon as startRun() has made the writer, whether or not a file lies there at
// the moment.
QString Recovery::filePath() const {
    if (!writer_)
        return {};
    return FromLocalPath(writer_->path());
}

void Recovery::changed() {
    // Each edit restarts the pause, but the longest wait keeps counting from the first. With 2 and
    // 10 seconds and a key every second, the pause never runs out and keep() runs at 10 seconds.
    pause_.start(gPause);
    if (!longest_.isActive())
        longest_.start(gLongest);
}

void Recovery::discard() {
    pause_.stop();
    longest_.stop();
    if (writer_ && hasFile_) {
        writer_->remove();
        hasFile_ = false;
    }
}

void Recovery::waitUntilWritten() {
    if (writer_)
        writer_->waitUntilIdle();
}

void Recovery::keep() {
    pause_.stop();
    longest_.stop();
    // The copy is made here, on the GUI thread, and is all that typing waits
    // for; the encoding and the disk are the writer thread's.
    PairText text = snapshot_();
    if (NothingToKeep(text)) {
        discard();
        return;
    }
    if (!startRun())
        return;
    writer_->write([text = std::move(text)] { return EncodeRecovery(text.record()); });
    // Set when the write is queued, not when it is done, so a discard() right after still asks for
    // the removal.
    hasFile_ = true;
}

// The members are set only once the folder and the lock are there, so after a failure the next
// keep() starts over with a new run name.
bool Recovery::startRun() {
    if (writer_)
        return true;
    const QString folder = Folder();
    if (!QDir().mkpath(folder)) {
        reportFailure(QString::fromStdString(
            CannotCreateFileMessage(LocalPath(folder), "The folder cannot be created")));
        return false;
    }
    // The texts are the user's work: only the user reads them.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A process id can come back after its process ended; the time in milliseconds keeps the names
    // apart.
    const QString run = QStringLiteral("%1-%2")
                            .arg(QCoreApplication::applicationPid())
                            .arg(QDateTime::currentMSecsSinceEpoch());
    // Taken before a recovery file can exist, so no other editor finds this run's file with a free
    // lock.
    std::unique_ptr<QLockFile> lock = LockOf(folder, run);
    if (!lock->tryLock(0)) {
        reportFailure(QString::fromStdString(CannotCreateFileMessage(
            LocalPath(folder + QLatin1Char('/') + run + kLockSuffix), "The lock cannot be taken")));
        return false;
    }
    lock_ = std::move(lock);
    runName_ = run;
    writer_ = std::make_unique<BackgroundWriter>(
        LocalPath(folder + QLatin1Char('/') + run + kFileSuffix),
        [this](const std::string& failure) {
            // The report may come on the writer's thread; the queued call brings it to this
            // object's thread, where a box may show and signals go out. An empty text means
            // success.
            QMetaObject::invokeMethod(
                this,
                [this, failure = QString::fromStdString(failure)] {
                    if (failure.isEmpty()) {
                        failureShown_ = false;
                        emit written();
                    } else {
                        reportFailure(failure);
                    }
                },
                Qt::QueuedConnection);
        });
    return true;
}

void Recovery::reportFailure(const QString& failure) {
    // Once until keeping works again, not at every pause in typing.
    if (failureShown_)
        return;
    failureShown_ = true;
    ShowErrorBox(QStringLiteral("The unsaved text cannot be kept for recovery after a crash.\n") +
                 failure);
}

bool Recovery::adopt(const QString& recoveryFile) {
    if (!startRun())
        return false;
    // A write still queued would otherwise land on the adopted file after the rename.
    writer_->waitUntilIdle();
    if (std::rename(LocalPath(recoveryFile).c_str(), writer_->path().c_str()) != 0)
        return false;
    hasFile_ = true;
    return true;
}

std::vector<LeftWork> FindLeftWork(const QString& folder) {
    std::vector<LeftWork> found;
    const QDir dir(folder);
    if (!dir.exists())
        return found;
    for (const QFileInfo& file : dir.entryInfoList({QLatin1Char('*') + kFileSuffix}, QDir::Files)) {
        const QString run = file.fileName().chopped(kFileSuffix.size());
        std::shared_ptr<QLockFile> lock = LockOf(folder, run);
        // A running editor holds its lock; the file of a run that ended
        // without removing it has a lock nobody holds, or none at all.
        if (!lock->tryLock(0))
            continue;
        LeftWork work{file.filePath(), file.lastModified(), std::nullopt, lock};
        // A file that cannot be read or decoded stays in the list with an empty record, so that
        // OfferLeftWork() can report it.
        try {
            work.record = DecodeRecovery(ReadFileBytes(LocalPath(file.filePath())));
        } catch (const std::exception&) {
        }
        found.push_back(std::move(work));
    }
    // Locks of ended runs that kept nothing.
    for (const QFileInfo& file : dir.entryInfoList({QLatin1Char('*') + kLockSuffix}, QDir::Files)) {
        const QString run = file.fileName().chopped(kLockSuffix.size());
        if (QFileInfo::exists(folder + QLatin1Char('/') + run + kFileSuffix))
            continue;
        std::unique_ptr<QLockFile> lock = LockOf(folder, run);
        // Taking the lock shows that its run has ended, and unlocking deletes the lock file. A
        // running editor that has not written yet keeps its own.
        if (lock->tryLock(0))
            lock->unlock();
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const LeftWork& a, const LeftWork& b) { return a.kept > b.kept; });
    return found;
}

QString RecoveryQuestionText(const LeftWork& work) {
    const QString name = work.record && !work.record->pairPath.empty()
                             ? FromLocalPath(work.record->pairPath)
                             : QStringLiteral("Untitled_Script");
    // Both values go in through one arg() call, so a "%2" inside a path stays as it is.
    return QStringLiteral("An earlier run of the editor did not end normally and left unsaved "
                          "work:\n%1\nkept %2.\n\nRestore it into the editors, or discard it?")
        .arg(name, QLocale().toString(work.kept, QLocale::ShortFormat));
}

RecoveryAnswer AskAboutRecovery(const QString& text) {
    CentredDialog<QMessageBox> box(QMessageBox::Question, ApplicationTitle(), text,
                                   QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* restore = box.addButton(QStringLiteral("&Restore"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    box.setDefaultButton(restore);
    box.exec();
    if (box.clickedButton() == restore)
        return RecoveryAnswer::Restore;
    if (box.clickedButton() == discard)
        return RecoveryAnswer::Discard;
    return RecoveryAnswer::Later;
}

void OfferLeftWork(OpenPair& pair, const RecoveryQuestion& ask) {
    // An answer given by the caller comes first, then the environment's, then the real box.
    RecoveryQuestion answer = ask ? ask : AnswerFromEnvironment();
    if (!answer)
        answer = AskAboutRecovery;
    // The list lives until the loop ends, and with it the locks, so no other editor offers a file
    // while its question is open.
    for (LeftWork& work : FindLeftWork(Recovery::Folder())) {
        if (!work.record) {
            // The new suffix does not match the search in FindLeftWork(), so "12-34.recovery", now
            // "12-34.damaged", is not offered again.
            const QString aside = work.file.chopped(kFileSuffix.size()) + kDamagedSuffix;
            // QFile::rename() does not replace an existing file, so an older one of that name has
            // to go first.
            QFile::remove(aside);
            QFile::rename(work.file, aside);
            ShowErrorBox(QStringLiteral("The unsaved work kept in \"%1\" cannot be read: the "
                                        "file is damaged. It is kept as \"%2\".")
                             .arg(work.file, aside));
            continue;
        }
        switch (answer(RecoveryQuestionText(work))) {
        case RecoveryAnswer::Restore:
            pair.restore(*work.record);
            pair.recovery().adopt(work.file);
            // One pair is open at a time: the rest wait for the next start.
            return;
        case RecoveryAnswer::Discard:
            QFile::remove(work.file);
            break;
        case RecoveryAnswer::Later:
            break;
        }
    }
}

} // namespace velmo
