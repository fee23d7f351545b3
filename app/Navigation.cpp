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

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace velmo {

namespace {

QAction* Item(QMenu* menu, const QString& caption, const char* name, const QKeySequence& keys) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    return action;
}

} // namespace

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
        const ScriptKind file = editor == window.SynEdit1 ? ScriptKind::Ai : ScriptKind::Level;
        list->setEntrySource([this, file](long wordStart, bool pastLineEnd) {
            std::vector<std::string> texts;
            for (ContextEntry& entry : ContextEntries(problems_.models(), window_.mapEntities(),
                                                      window_.workspace().dialect(), file,
                                                      std::size_t(wordStart), pastLineEnd))
                texts.push_back(std::move(entry.text));
            return texts;
        });
        (editor == window.SynEdit1 ? aiContext_ : levelContext_) = list;
        editor->viewport()->installEventFilter(this);
        // A text loaded anew leaves the places of the references behind.
        connect(editor, &ScriptEditor::replaced, references_, &QWidget::hide);
    }
}

Navigation::~Navigation() = default;

CompletionList* Navigation::contextCompletion(ScriptKind file) const {
    return file == ScriptKind::Ai ? aiContext_ : levelContext_;
}

QString Navigation::fileName(ScriptKind file) const {
    if (ScriptFileName.isEmpty())
        return file == ScriptKind::Ai ? QStringLiteral("AI script")
                                      : QStringLiteral("level script");
    const QString path =
        file == ScriptKind::Ai ? ScriptFileName : OpenPair::ScriptPathOf(ScriptFileName);
    return QFileInfo(path).fileName();
}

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
    const PairModels models = problems_.models();
    const QString aiName = fileName(ScriptKind::Ai);
    const QString levelName = fileName(ScriptKind::Level);
    std::vector<ReferenceList::Row> rows;
    rows.reserve(references.size());
    for (const Reference& reference : references) {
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
    if (!outline_ || outlineRevision_ != problems_.modelsRevision()) {
        outline_ = std::make_shared<const Outline>(Outline::Build(models));
        outlineRevision_ = problems_.modelsRevision();
    }
    blocks_->open(outline_, fileName(ScriptKind::Ai), fileName(ScriptKind::Level),
                  window_.RzPanel1);
}

bool Navigation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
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
        if (position < 0)
            return false;
        // Ctrl+click puts the caret where it clicks, then goes to the
        // definition of what it clicked on.
        editor.setFocus(Qt::MouseFocusReason);
        editor.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION,
                             static_cast<unsigned long>(position));
        definitionAt(file, position);
        return true;
    }
    return false;
}

} // namespace velmo
