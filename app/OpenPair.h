#pragma once

#include "core/RecoveryFile.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class ScriptEditor;

namespace velmo {

class DiskWatch;
class FileDialog;
class Recovery;
struct PairPrints;
struct PairText;

// The open script pair: the texts of its two editors, its name and its
// modified state, with the main window's panes that show them. Nothing else
// writes ScriptFileName, ScriptModified, the file-name pane, the modified
// marker or the pair's files.
//
// It also watches the pair's files for other programs' changes (asking
// whether to reload), refuses to save silently over such a change, keeps the
// unsaved text for recovery after a crash, and remembers each pair it names
// among the recent files.
class OpenPair {
public:
    // Starts untitled and unmodified.
    OpenPair(ScriptEditor& left, ScriptEditor& right, QLabel& namePane, QLabel& modifiedMarker);
    ~OpenPair();
    OpenPair(const OpenPair&) = delete;
    OpenPair& operator=(const OpenPair&) = delete;

    // The pair has no name: ScriptFileName is empty, the pane reads
    // "Untitled_Script", and the first Save asks for a name.
    void startUntitled();
    // The pair is named by `aiPath` from now on.
    void adoptName(const QString& aiPath);
    // Sets ScriptModified and the marker ("Modified" or empty) together.
    void markModified(bool modified);

    // Opens the pair that the name chosen in the open dialog stands for: its
    // ".ai" into the left editor, its ".script" into the right one, named by
    // the ".ai" path and unmodified; false when nothing was opened. A missing
    // ".ai" (or a folder in its place) changes nothing and says nothing; a
    // missing ".script" gives an empty right editor. A file that stands
    // there but cannot be read (no permission, not a regular file) is shown
    // in the error box; an unreadable ".ai" changes nothing, and beside an
    // unreadable ".script" the pair opens without a name, so that no Save
    // replaces the file the user never saw. The left editor gets the focus.
    bool open(const QString& chosen);

    // Writes both editors' texts as the pair named by `aiPath`, both files or
    // neither. Throws Failure.
    void write(const QString& aiPath);

    // Writes the pair under its own name (ScriptFileName, which must be set).
    // When another program has changed a file of the pair since it was
    // opened, reloaded or saved, asks first; false when the user declines
    // and nothing is written. Throws Failure when writing fails.
    bool save();

    // Puts the text kept by a recovery file into the editors, marked
    // modified, named as the pair was (untitled when it had no name); the
    // left editor gets the focus.
    void restore(const RecoveryRecord& record);

    // Runs whenever the pair takes another name or none.
    void setNameChanged(std::function<void()> changed) { nameChanged_ = std::move(changed); }

    // The watch on the pair's files and the keeper of its unsaved text.
    DiskWatch& diskWatch() { return *watch_; }
    Recovery& recovery() { return *recovery_; }

    // Runs the save dialog and writes the pair under the name chosen, by the
    // save naming rule, once the user agrees to replace what exists. Returns
    // the ".ai" path written; nothing when the user cancels the dialog or
    // answers No. Throws Failure when writing fails.
    std::optional<QString> writeUnderChosenName(FileDialog& dialog);

    // Asks once before the files of the pair named by `aiPath` are replaced,
    // naming each one that exists; true when none exists or the user agrees.
    static bool MayReplace(const QString& aiPath);

    // The pair's paths by the naming rule: a name's ".ai" path, and the
    // ".script" path of the pair named by `aiPath`.
    static QString AiPathOf(const QString& name);
    static QString ScriptPathOf(const QString& aiPath);

private:
    // Takes `aiPath` as the pair's name, its files being as `known` says.
    void name(const QString& aiPath, const PairPrints& known);
    // Asks about files another program changed or removed, and reloads what
    // the user wants reloaded.
    void onDiskChange();
    PairText snapshot() const;
    // Whether the file at `path` now holds the bytes its editor last matched
    // (`digest`, empty when unknown): a file rewritten with the same bytes is
    // no change to ask about.
    static bool HoldsKnownBytes(const QString& path, const QByteArray& digest);

    // Digests of the bytes of the pair's files as the editors last matched
    // them (at open, reload and save), for the pair named `digestPath_`;
    // empty when not known.
    QString digestPath_;
    QByteArray aiDigest_;
    QByteArray scriptDigest_;

    ScriptEditor& left_;
    ScriptEditor& right_;
    QLabel& namePane_;
    QLabel& modifiedMarker_;
    std::unique_ptr<DiskWatch> watch_;
    std::unique_ptr<Recovery> recovery_;
    bool askingAboutDisk_ = false;
    std::function<void()> nameChanged_;
};

} // namespace velmo
