/*
 * Finds out when the open pair's files no longer match the editors, and words and asks the
 * question about it. Notices from the watcher and from polling only start a timer; settle() then
 * compares fingerprints, so a notice without a real change stays silent. The caller moves the two
 * remembered states with setKnown() and setAnswered(), and puts the question itself through the
 * free functions at the end.
 */
#include "app/DiskWatch.h"

#include "app/ErrorBox.h"
#include "app/Paths.h"
#include "app/Placement.h"
#include "core/PathText.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace velmo {

namespace {

// Writers often touch a file several times in a row (truncate, write,
// rename): the files are looked at once they have been quiet this long.
constexpr int kSettleMs = 150;
// How often a question held back by an open dialog or menu is tried again.
constexpr int kRetryMs = 500;
// How often files that the library cannot watch are looked at.
constexpr int kPollMs = 1000;

// Built on first use, so it is ready whatever the order in which other static objects are set up.
// While it is empty, the real box is shown.
DiskQuestionSeam& Seam() {
    static DiskQuestionSeam seam;
    return seam;
}

QString Listed(const QStringList& paths) {
    return paths.join(QLatin1Char('\n'));
}

} // namespace

DiskWatch::DiskWatch(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    // Each notice restarts the timer: notices at 0, 50 and 100 ms lead to one look, at 250 ms.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this,
            [this] { settle_.start(kSettleMs); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            [this] { settle_.start(kSettleMs); });
    connect(&settle_, &QTimer::timeout, this, &DiskWatch::settle);
    connect(&poll_, &QTimer::timeout, this, [this] {
        // Compared with the last poll and not with the known state, so a lasting difference starts
        // the timer once and not at every tick.
        const PairPrints now = current();
        if (now == polled_)
            return;
        polled_ = now;
        settle_.start(kSettleMs);
    });
}

// The old pair's watches and timers go first, so no pending look is made for it. Both states start
// equal, as nothing has been asked yet. The arguments must not refer to this object's own members,
// which untrack() clears before they are copied.
void DiskWatch::track(const QString& aiPath, const QString& scriptPath, const PairPrints& known) {
    untrack();
    aiPath_ = aiPath;
    scriptPath_ = scriptPath;
    known_ = known;
    answered_ = known;
    rewatch();
}

void DiskWatch::untrack() {
    settle_.stop();
    poll_.stop();
    // The library prints a warning when it is given an empty list, hence the tests.
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    aiPath_.clear();
    scriptPath_.clear();
    known_ = answered_ = {};
}

PairPrints DiskWatch::current() const {
    if (!tracking())
        return {};
    return {TakeFingerprint(LocalPath(aiPath_)), TakeFingerprint(LocalPath(scriptPath_))};
}

// A save may have replaced the files and so ended their watches; they are renewed along with the
// state.
void DiskWatch::setKnown(const PairPrints& known) {
    known_ = known;
    rewatch();
}

void DiskWatch::setAnswered(const PairPrints& answered) {
    answered_ = answered;
    rewatch();
}

void DiskWatch::rewatch() {
    if (!tracking())
        return;
    QStringList wanted;
    bool unwatchable = false;
    for (const QString& path : {aiPath_, scriptPath_}) {
        if (!IsUtf8(LocalPath(path))) {
            unwatchable = true;
            continue;
        }
        const QString folder = QFileInfo(path).absolutePath();
        // Both files usually share a folder, which is then listed twice until the duplicates are
        // removed below.
        if (!watcher_.directories().contains(folder) && IsFolderAt(folder))
            wanted << folder;
        // A file replaced by a rename is a new file: its old watch went with
        // the old one.
        if (ExistsAt(path) && !watcher_.files().contains(path))
            wanted << path;
    }
    if (unwatchable && !poll_.isActive()) {
        // The first tick compares against this state, so what is on disk already does not count as
        // a change.
        polled_ = current();
        poll_.start(kPollMs);
    }
    wanted.removeDuplicates();
    if (!wanted.isEmpty())
        watcher_.addPaths(wanted);
}

void DiskWatch::settle() {
    if (!tracking())
        return;
    // The watches are renewed before the files are read, so a write that comes after the reading
    // still raises a notice.
    rewatch();
    const PairPrints now = current();
    // With known state A and answered state B, files in state A or B stay silent and a new state C
    // is signalled. Both files count together, so a change in either one is enough.
    if (now == known_ || now == answered_)
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        // The retry runs this whole method again: files that have gone back to a known state by
        // then raise no question.
        settle_.start(kRetryMs);
        return;
    }
    // Neither state is changed here. Until the receiver sets one of them to what is on disk, the
    // next notice signals the same difference again.
    emit changedOnDisk();
}

// Builds up to three paragraphs: the changed files, the vanished ones, and the question, which
// comes only when something changed. One changed and one vanished file give all three.
QString DiskChangeText(const QStringList& changed, const QStringList& vanished) {
    QStringList parts;
    if (!changed.isEmpty())
        parts << (changed.size() == 1
                      ? QStringLiteral("This file has been changed on disk by another program:\n%1")
                      : QStringLiteral(
                            "These files have been changed on disk by another program:\n%1"))
                     .arg(Listed(changed));
    if (!vanished.isEmpty())
        parts << (vanished.size() == 1
                      ? QStringLiteral("This file has been deleted or moved on disk:\n%1\nThe "
                                       "editor keeps its text; Save writes the file again.")
                      : QStringLiteral("These files have been deleted or moved on disk:\n%1\nThe "
                                       "editor keeps their texts; Save writes the files again."))
                     .arg(Listed(vanished));
    if (!changed.isEmpty())
        parts << (changed.size() == 1 ? QStringLiteral("Reload it, or keep the editor's text?")
                                      : QStringLiteral("Reload them, or keep the editor's texts?"));
    return parts.join(QStringLiteral("\n\n"));
}

DiskAnswer AskAboutDiskChange(const QString& text, bool canReload) {
    if (Seam())
        return Seam()(text, canReload);
    CentredDialog<QMessageBox> box(QMessageBox::Warning, ApplicationTitle(), text,
                                   QMessageBox::NoButton, QApplication::activeWindow());
    if (!canReload) {
        box.addButton(QMessageBox::Ok);
        box.exec();
        return DiskAnswer::Keep;
    }
    QPushButton* reload = box.addButton(QStringLiteral("&Reload"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(QStringLiteral("&Keep my text"), QMessageBox::RejectRole);
    // Keeping loses nothing, so it is what Enter and Escape choose.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    // Anything but a click on Reload counts as keeping the text.
    return box.clickedButton() == reload ? DiskAnswer::Reload : DiskAnswer::Keep;
}

void SetDiskQuestionSeam(DiskQuestionSeam seam) {
    Seam() = std::move(seam);
}

} // namespace velmo
