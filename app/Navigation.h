#pragma once

#include "check/ScriptModel.h"
#include "navigate/PairLookup.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class TForm1;

namespace velmo {

class CompletionList;
class MapNameLists;
class GoToBlock;
class Outline;
class ProblemsView;
class ReferenceList;

// The Navigate menu of the main window and its commands: Go to Definition
// (F12, and Ctrl+click), Find References (Shift+F12), Go to Block
// (Ctrl+Shift+O), Next Problem (F8) and Previous Problem (Shift+F8); and
// context completion in both editors, on Ctrl+Space and by itself after a
// blank typed where an argument that takes names goes. Each command acts on the
// editor that has, or last had, the focus, on the texts as they are on
// screen.
class Navigation : public QObject {
    Q_OBJECT

public:
    // Appends the Navigate menu to the window's menu bar.
    Navigation(TForm1& window, ProblemsView& problems);
    ~Navigation() override;

    QMenu* menu() const { return menu_; }
    QAction* GotoDefinition1 = nullptr;
    QAction* FindReferences1 = nullptr;
    QAction* GotoBlock1 = nullptr;
    QAction* NextProblem1 = nullptr;
    QAction* PreviousProblem1 = nullptr;

    void goToDefinition();
    void findReferences();
    void goToBlock();
    // Shows the references to `name` (as the file writes it) in the list,
    // or says in the status bar that there are none.
    void showReferences(const std::string& name, const std::vector<Reference>& references);

    // Another map goes with the pair: its names are listed anew.
    void mapChanged();

    ReferenceList* referenceList() const { return references_; }
    GoToBlock* blockPopup() const { return blocks_; }
    CompletionList* contextCompletion(ScriptKind file) const;

    // The name a file of the pair is shown with: the file's name, or "AI
    // script" and "level script" while the pair has none.
    QString fileName(ScriptKind file) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The context list is wider than the fixed lists: its entries' details
    // stand beside them.
    static constexpr int kContextWidth = 440;

    // After a blank typed in `file`'s editor: opens the context list where
    // an argument that takes names goes.
    void blankTyped(ScriptKind file);
    void definitionAt(ScriptKind file, long offset);
    // The names of the pair's map for context completion, kept while the
    // map stays; null without a map.
    const MapNameLists* mapNames();
    void moveTo(ScriptKind file, long offset);
    void note(const QString& text);
    long caret(ScriptKind file) const;

    TForm1& window_;
    ProblemsView& problems_;
    QMenu* menu_ = nullptr;
    ReferenceList* references_ = nullptr;
    GoToBlock* blocks_ = nullptr;
    CompletionList* aiContext_ = nullptr;
    CompletionList* levelContext_ = nullptr;
    std::unique_ptr<MapNameLists> mapNames_;
    // The list of blocks of the models it was made of.
    std::shared_ptr<const Outline> outline_;
    std::uint64_t outlineRevision_ = 0;
};

} // namespace velmo
