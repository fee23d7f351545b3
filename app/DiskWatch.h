#pragma once

#include "core/Fingerprint.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace velmo {

// The two files of the open pair, each as a fingerprint.
struct PairPrints {
    FileFingerprint ai;
    FileFingerprint script;

    friend bool operator==(const PairPrints&, const PairPrints&) = default;
};

// Watches the files of the open pair for changes that other programs make.
// It keeps two states of the files: the one the editors last matched (taken
// at open, reload and save) and the one the user was last asked about, and
// signals when the files on disk differ from both. The folder is watched
// too: a file replaced by a rename (as careful writers, this program among
// them, replace files) loses its own watch, and a file may appear that was
// not there before.
class DiskWatch : public QObject {
    Q_OBJECT

public:
    explicit DiskWatch(QObject* parent = nullptr);

    // Watches the pair of these paths from now on; `known` is what the files
    // were when the editors got their texts.
    void track(const QString& aiPath, const QString& scriptPath, const PairPrints& known);
    // Watches nothing.
    void untrack();
    bool tracking() const { return !aiPath_.isEmpty(); }
    const QString& aiPath() const { return aiPath_; }
    const QString& scriptPath() const { return scriptPath_; }

    // The pair's files as they are on disk now.
    PairPrints current() const;
    // What the editors last matched.
    const PairPrints& known() const { return known_; }
    void setKnown(const PairPrints& known);
    // What the user was last asked about.
    const PairPrints& answered() const { return answered_; }
    void setAnswered(const PairPrints& answered);

signals:
    // The files differ from what the editors matched and from what the user
    // was last asked about. Sent from the event loop a moment after the last
    // change, and never while a modal dialog or a menu is open: the question
    // waits until it closes.
    void changedOnDisk();

private:
    void rewatch();
    void settle();

    QFileSystemWatcher watcher_;
    QTimer settle_;
    // The library's watch decodes names as UTF-8: a path whose bytes are
    // none is looked at every so often instead.
    QTimer poll_;
    PairPrints polled_;
    QString aiPath_;
    QString scriptPath_;
    PairPrints known_;
    PairPrints answered_;
};

// What the user decides about a file another program changed: read it again
// into its editor, or keep the editor's text.
enum class DiskAnswer { Reload, Keep };

// The question about files changed (`changed`) or deleted (`vanished`) by
// another program. Only a changed file can be reloaded; of a deleted one the
// editor keeps the text, and the box only says so.
QString DiskChangeText(const QStringList& changed, const QStringList& vanished);

// Asks it: Reload or Keep when something can be reloaded, a box to
// acknowledge otherwise (the answer is then Keep). Goes through the seam
// when one is set.
DiskAnswer AskAboutDiskChange(const QString& text, bool canReload);

// Tests answer the question through this seam. An empty function restores
// the real box.
using DiskQuestionSeam = std::function<DiskAnswer(const QString& text, bool canReload)>;
void SetDiskQuestionSeam(DiskQuestionSeam seam);

} // namespace velmo
