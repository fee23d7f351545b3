/*
 * Turns menu commands, Ctrl+clicks and typed blanks in the two script editors into jumps, lists
 * and completion. A command takes the focused editor and the pair's models from the problems view,
 * hands them with the caret's offset to the lookups of navigate/, and shows the outcome as a caret
 * move, a popup or a status note. Rows chosen in the reference list and the block popup come back
 * through moveTo. Two results are kept between calls: the map's names, until mapChanged drops them
 * or another map is found, and the outline of blocks, until the models' revision moves on.
 */
#include "app/Navigation.h"

#include "app/Globals.h"
#include "app/GoToBlock.h"
#include "app/OpenPair.h"
#include "app/ProblemsView.h"
#include "app/ReferenceList.h"
#include "app/Unit1.h"
#include "check/Words.h"
#include "editing/CompletionList.h"
#include "editing/Places.h"
#include "editing/ScriptEditor.h"
#include "editing/Search.h"
#include "navigate/ContextEntries.h"
#include "navigate/Outline.h"
#include "navigate/PairLookup.h"
#include "navigate/Position.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace velmo {

namespace {

// The menu owns the action it makes, so the caller keeps a plain pointer and must not delete it.
QAction* Item(QMenu* menu, const QString& caption, const char* name, const QKeySequence& keys) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    return action;
}

} // namespace

// The window becomes the QObject parent and deletes this object. Its menu bar and both editors are
// used at once, so they must exist before this runs.
Navigation::Navigation(TForm1& window, ProblemsView& problems)
    : QObject(&window), window_(window), problems_(problems) {
    // At the end of the menu bar: after File, and after the menus that
    // follow File.
    menu_ = window.MainMenu1->addMenu(QStringLiteral("&Navigate"));
    menu_->setObjectName(QStringLiteral("Navigate1"));
    GotoDefinition1 = Item(menu_, QStringLiteral("Go to &Definition"), "GotoDefinition1",
                           QKeySequence(Qt::Key_F12));
    FindReferences1 = Item(menu_, QStringLiteral("Find &References"), "FindReferences1",
                           QKeySequence(Qt::SHIFT | Qt::Key_F12));
    GotoBlock1 = Item(menu_, QStringLiteral("Go to &Block..."), "GotoBlock1",
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    menu_->addSeparator()->setObjectName(QStringLiteral("NavigateN1"));
    NextProblem1 =
        Item(menu_, QStringLiteral("&Next Problem"), "NextProblem1", QKeySequence(Qt::Key_F8));
    PreviousProblem1 = Item(menu_, QStringLiteral("&Previous Problem"), "PreviousProblem1",
                            QKeySequence(Qt::SHIFT | Qt::Key_F8));
    connect(GotoDefinition1, &QAction::triggered, this, &Navigation::goToDefinition);
    connect(FindReferences1, &QAction::triggered, this, &Navigation::findReferences);
    connect(GotoBlock1, &QAction::triggered, this, &Navigation::goToBlock);
    connect(NextProblem1, &QAction::triggered, &problems_, &ProblemsView::nextProblem);
    connect(PreviousProblem1, &QAction::triggered, &problems_, &ProblemsView::previousProblem);

    references_ = new ReferenceList(&window);
    connect(references_, &ReferenceList::chosen, this, &Navigation::moveTo);
    blocks_ = new GoToBlock(&window);
    connect(blocks_, &GoToBlock::chosen, this, &Navigation::moveTo);

    for (ScriptEditor* editor : {window.SynEdit1, window.SynEdit2}) {
        auto* list = new CompletionList(editor, QKeySequence(Qt::CTRL | Qt::Key_Space), this);
        list->setObjectName(QStringLiteral("ContextCompletion"));
        list->setLeftMargin(2);
        list->setPopupWidth(kContextWidth);
        // It also opens by itself while the user types arguments: typing on
        // past it leaves the text as typed.
        CompletionList::Typing typing;
        typing.endCharacterCompletes = false;
        typing.closesWithoutMatch = true;
        typing.selectsEqualEntry = true;
        typing.yieldsToOtherLists = true;
        list->setTyping(typing);
        // Fixed for each editor and captured by value, so that a list asks about its own script
        // whichever editor has the focus.
        const ScriptKind file = editor == window.SynEdit1 ? ScriptKind::Ai : ScriptKind::Level;
        // Models, dialect and map names are fetched anew at each call. Capturing them here would
        // leave the list answering from the texts and the map of the time the window was built.
        list->setEntrySource([this, file](long wordStart, bool pastLineEnd) {
            CompletionEntries entries;
            const PairModels models = problems_.models();
            const Dialect dialect = window_.workspace().dialect();
            const MapNameLists* names = mapNames();
            // Without a map the pointer is null, so it is tested before it is dereferenced.
            std::vector<ContextEntry> found =
                names ? ContextEntries(models, *names, dialect, file, std::size_t(wordStart),
                                       pastLineEnd)
                      : ContextEntries(models, nullptr, dialect, file, std::size_t(wordStart),
                                       pastLineEnd);
            entries.texts.reserve(found.size());
            entries.details.reserve(found.size());
            // The two lists run in parallel: the detail at an index belongs to the text at the
            // same index, so both are appended together.
            for (ContextEntry& entry : found) {
                entries.texts.push_back(std::move(entry.text));
                entries.details.push_back(std::move(entry.detail));
            }
            return entries;
        });
        (editor == window.SynEdit1 ? aiContext_ : levelContext_) = list;
        // Mouse presses reach the viewport and key presses the editor itself, so the filter goes
        // on both; eventFilter tells them apart by the watched object.
        editor->viewport()->installEventFilter(this);
        editor->installEventFilter(this);
        // A text loaded anew leaves the places of the references behind.
        connect(editor, &ScriptEditor::replaced, references_, &QWidget::hide);
    }
}

// Defined here because the header only declares MapNameLists, and the unique_ptr needs the whole
// type to delete it.
Navigation::~Navigation() = default;

// Needed even when the new map stands at the address of the old one: mapNames() compares addresses
// only and would go on serving the old names. The lists are made again at the next request.
void Navigation::mapChanged() {
    mapNames_.reset();
}

// The pointer returned is good until the next call of this or of mapChanged, either of which may
// free the lists.
const MapNameLists* Navigation::mapNames() {
    const EntityIndex* map = window_.mapEntities();
    if (map == nullptr)
        mapNames_.reset();
    else if (!mapNames_ || &mapNames_->Map() != map)
        mapNames_ = std::make_unique<MapNameLists>(*map);
    return mapNames_.get();
}

CompletionList* Navigation::contextCompletion(ScriptKind file) const {
    return file == ScriptKind::Ai ? aiContext_ : levelContext_;
}

QString Navigation::fileName(ScriptKind file) const {
    if (ScriptFileName.isEmpty())
        return file == ScriptKind::Ai ? QStringLiteral("AI script")
                                      : QStringLiteral("level script");
    // The pair is known by the path of its AI script alone; the level script's path is derived
    // from it.
    const QString path =
        file == ScriptKind::Ai ? ScriptFileName : OpenPair::ScriptPathOf(ScriptFileName);
    return QFileInfo(path).fileName();
}

// A byte offset into the editor's document, not a count of characters, which is how Scintilla
// gives positions.
long Navigation::caret(ScriptKind file) const {
    return problems_.editor(file).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
}

void Navigation::note(const QString& text) {
    window_.showStatusNote(text);
}

void Navigation::moveTo(ScriptKind file, long offset) {
    MoveToPlace(problems_.editor(file), offset);
}

void Navigation::goToDefinition() {
    const ScriptKind file = problems_.focusedFile();
    definitionAt(file, caret(file));
}

// Serves both the menu command, with the caret's offset, and Ctrl+click, with the offset clicked
// on. The map's entities may be null, when the pair has no map.
void Navigation::definitionAt(ScriptKind file, long offset) {
    const Definition definition =
        FindDefinition(problems_.models(), window_.mapEntities(), window_.workspace().dialect(),
                       file, std::size_t(offset));
    switch (definition.outcome) {
    case Definition::Outcome::None:
        note(QStringLiteral("No definition here: Go to Definition follows the names that "
                            "actions give (a block, an event, an entity of the map)"));
        return;
    case Definition::Outcome::Event:
    case Definition::Outcome::Block:
        moveTo(definition.place.file, long(definition.place.offset));
        note(FromBytes(definition.message));
        return;
    // Neither outcome has a place in the scripts to go to, so the caret stays and the message
    // alone answers.
    case Definition::Outcome::MissingBlock:
    case Definition::Outcome::MapEntity:
        note(FromBytes(definition.message));
        return;
    }
}

void Navigation::findReferences() {
    const ScriptKind file = problems_.focusedFile();
    const References found = FindReferences(problems_.models(), window_.workspace().dialect(), file,
                                            std::size_t(caret(file)));
    // With no name at the caret nothing is said; a name that is found but has no references gets a
    // note from showReferences.
    if (found.name.empty())
        return;
    showReferences(found.name, found.references);
}

void Navigation::showReferences(const std::string& name, const std::vector<Reference>& references) {
    const QString quoted = FromBytes(Quote(name));
    if (references.empty()) {
        note(QStringLiteral("No references to %1").arg(quoted));
        return;
    }
    // The line shown in a row is cut out of these models at the reference's offset, so the
    // references passed in must have been found in the same texts.
    const PairModels models = problems_.models();
    const QString aiName = fileName(ScriptKind::Ai);
    const QString levelName = fileName(ScriptKind::Level);
    std::vector<ReferenceList::Row> rows;
    rows.reserve(references.size());
    for (const Reference& reference : references) {
        // The line's text is simplified for the row: outer blanks go and inner runs become one
        // space, so a tab, "a", two spaces and "b" show as "a b". The offset kept beside it still
        // refers to the text as written.
        const ScriptPlace& place = reference.place;
        QString text =
            FromBytes(LineAround(models.Of(place.file).bytes, place.offset)).simplified();
        rows.push_back({place.file, long(place.offset),
                        place.file == ScriptKind::Ai ? aiName : levelName, int(place.line),
                        std::move(text)});
    }
    references_->showReferences(quoted, std::move(rows));
}

void Navigation::goToBlock() {
    const PairModels models = problems_.models();
    // The null test is needed beside the revision, which starts at 0 here and could equal the
    // models' own before an outline was made. A rebuild makes a new object, so an outline already
    // handed to the popup stays as it was.
    if (!outline_ || outlineRevision_ != problems_.modelsRevision()) {
        outline_ = std::make_shared<const Outline>(Outline::Build(models));
        outlineRevision_ = problems_.modelsRevision();
    }
    // The block and event at the caret come chosen.
    const ScriptKind file = problems_.focusedFile();
    const Position position =
        PositionAt(models.Of(file), window_.workspace().dialect(), std::size_t(caret(file)));
    blocks_->open(outline_, fileName(ScriptKind::Ai), fileName(ScriptKind::Level), window_.RzPanel1,
                  outline_->IndexOf(file, position.block, position.event));
}

// Runs from the event loop some time after the key press, so the state of the window, the editor
// and the text is checked afresh instead of being taken from the event.
void Navigation::blankTyped(ScriptKind file) {
    ScriptEditor& editor = problems_.editor(file);
    // A dialog over the window has the keys by now.
    if (!editor.isVisible() || editor.isReadOnly() || QApplication::activeModalWidget() != nullptr)
        return;
    // The blank is still the last thing before the caret (in the text, or
    // as virtual space past the line's end).
    const long position = editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long virtualSpace =
        editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
    // A blank in virtual space is not in the text: with the line ending at offset 5, the position
    // stays 5 while the virtual space becomes 1, and the character before the caret says nothing
    // about it. Testing the position first keeps the read from going to offset -1 at the start of
    // the text.
    const bool blankBefore =
        virtualSpace > 0 ||
        (position > 0 &&
         (editor.SendScintilla(QsciScintillaBase::SCI_GETCHARAT, position - 1) == ' ' ||
          editor.SendScintilla(QsciScintillaBase::SCI_GETCHARAT, position - 1) == '\t'));
    if (!blankBefore)
        return;
    const PairModels models = problems_.models();
    if (CompletesByItself(models.Of(file), window_.workspace().dialect(), std::size_t(position),
                          virtualSpace > 0))
        contextCompletion(file)->open();
}

// Returning false lets the editor handle the event as usual; only a Ctrl+click that hits text is
// kept from it.
bool Navigation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // A blank typed at an argument that takes names opens the context
        // list, once the editor has taken the key.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift is left out of the mask, since Shift with the space bar still types a blank.
        const bool plain =
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
            Qt::NoModifier;
        // The filter sees the key before the editor does, so a direct call would look at a text
        // without the blank. The queued call captures the file and not the event, which is gone by
        // the time it runs.
        for (const ScriptKind file : {ScriptKind::Ai, ScriptKind::Level})
            if (watched == &problems_.editor(file) && plain && key->text() == QLatin1String(" "))
                QMetaObject::invokeMethod(
                    this, [this, file] { blankTyped(file); }, Qt::QueuedConnection);
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Control must be the only one of the four modifiers held: Ctrl+Shift+click leaves two bits
    // set, differs from Control alone and goes to the editor.
    if (mouse->button() != Qt::LeftButton ||
        (mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                               Qt::MetaModifier)) != Qt::ControlModifier)
        return false;
    for (const ScriptKind file : {ScriptKind::Ai, ScriptKind::Level}) {
        ScriptEditor& editor = problems_.editor(file);
        if (watched != editor.viewport())
            continue;
        const QPoint point = mouse->position().toPoint();
        const long position =
            editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE,
                                 static_cast<unsigned long>(point.x()), long(point.y()));
        // Scintilla answers -1 when no character is close to the point, so a click in empty space
        // stays an ordinary one.
        if (position < 0)
            return false;
        // Ctrl+click puts the caret where it clicks, then goes to the
        // definition of what it clicked on.
        editor.setFocus(Qt::MouseFocusReason);
        editor.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION,
                             static_cast<unsigned long>(position));
        // Uses the file and offset of the click itself, so the answer does not hang on which
        // editor the problems view counts as focused.
        definitionAt(file, position);
        return true;
    }
    return false;
}

} // namespace velmo
