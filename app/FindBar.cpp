/*
 * Carries out find and replace on whichever editor target_ returns at the moment of the command,
 * while the marks go to the editors given at construction. The fields and option boxes are the
 * only record of a search: query() reads them afresh each time, so no stored copy has to be kept
 * in step. A command turns the fields into bytes, hands them to EditorSearch, and makes a
 * selection or an edit and a note out of the answer. Opening the bar, typing and the option boxes
 * lead to markMatches, which passes the query to each highlighter; closing the bar passes nullopt.
 */
#include "app/FindBar.h"

#include "editing/EditorSearch.h"
#include "editing/MatchHighlighter.h"
#include "editing/ScriptEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace velmo {

namespace {

using Sci = QsciScintillaBase;

QString NotFoundNote(const QString& text) {
    return QStringLiteral("Cannot find \"%1\"").arg(text);
}

// A selection within one line, as the text the search field shows.
std::optional<QString> SelectedLineText(const ScriptEditor& editor) {
    const long caret = editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long anchor = editor.SendScintilla(Sci::SCI_GETANCHOR);
    if (caret == anchor)
        return std::nullopt;
    // The caret lies before the anchor when the selection was made backwards. Caret 5 with anchor
    // 9 and caret 9 with anchor 5 both give the span 5 to 9.
    const long start = std::min(caret, anchor);
    const long end = std::max(caret, anchor);
    // A selection that ends at the very start of the next line counts as two lines, since its end
    // position belongs to that line.
    if (editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)) !=
        editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)))
        return std::nullopt;
    // The pointer leads into Scintilla's own buffer and does not outlast later calls, so the text
    // is copied into the QString at once. Latin-1 makes one character of each byte, which is why
    // the byte count serves as the length.
    const auto* text = reinterpret_cast<const char*>(editor.SendScintilla(
        Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return QString::fromLatin1(text, end - start);
}

} // namespace

FindBar::FindBar(std::function<ScriptEditor*()> target, const std::vector<ScriptEditor*>& editors,
                 QWidget* parent)
    : QFrame(parent), target_(std::move(target)) {
    setObjectName(QStringLiteral("FindBar1"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);

    searchLabel = new QLabel(QStringLiteral("Find:"), this);
    searchField = new QLineEdit(this);
    searchField->setObjectName(QStringLiteral("SearchField"));
    searchLabel->setBuddy(searchField);
    matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    matchCase->setObjectName(QStringLiteral("MatchCase"));
    wholeWord = new QCheckBox(QStringLiteral("&Whole word"), this);
    wholeWord->setObjectName(QStringLiteral("WholeWord"));
    regularExpression = new QCheckBox(QStringLiteral("Regular e&xpression"), this);
    regularExpression->setObjectName(QStringLiteral("RegularExpression"));
    previousButton = new QPushButton(QStringLiteral("Find Previous"), this);
    previousButton->setObjectName(QStringLiteral("FindPreviousButton"));
    previousButton->setToolTip(QStringLiteral("Shift+F3, Shift+Enter"));
    nextButton = new QPushButton(QStringLiteral("Find Next"), this);
    nextButton->setObjectName(QStringLiteral("FindNextButton"));
    nextButton->setToolTip(QStringLiteral("F3, Enter"));
    closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("CloseFindBar"));
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(QStringLiteral("Close (Esc)"));
    closeButton->setAccessibleName(QStringLiteral("Close"));

    replaceLabel = new QLabel(QStringLiteral("Replace with:"), this);
    replaceField = new QLineEdit(this);
    replaceField->setObjectName(QStringLiteral("ReplaceField"));
    replaceLabel->setBuddy(replaceField);
    replaceButton = new QPushButton(QStringLiteral("&Replace"), this);
    replaceButton->setObjectName(QStringLiteral("ReplaceButton"));
    replaceAllButton = new QPushButton(QStringLiteral("Replace &All"), this);
    replaceAllButton->setObjectName(QStringLiteral("ReplaceAllButton"));

    // Enter is dealt with in eventFilter. An auto-default button could be pressed by the same key
    // if the bar stood in a dialog.
    for (QPushButton* button : {previousButton, nextButton, replaceButton, replaceAllButton})
        button->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 3, 3, 3);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->addWidget(searchLabel, 0, 0);
    grid->addWidget(searchField, 0, 1);
    grid->addWidget(matchCase, 0, 2);
    grid->addWidget(wholeWord, 0, 3);
    grid->addWidget(regularExpression, 0, 4);
    grid->addWidget(previousButton, 0, 5);
    grid->addWidget(nextButton, 0, 6);
    grid->addWidget(closeButton, 0, 7, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(replaceField, 1, 1);
    grid->addWidget(replaceButton, 1, 5);
    grid->addWidget(replaceAllButton, 1, 6);
    // Only the column with the two text fields takes up spare width; labels, options and buttons
    // keep their size.
    grid->setColumnStretch(1, 1);

    // Tab goes from the search text to the replacement, then to the options
    // and the commands.
    QWidget* order[] = {searchField,       replaceField,   matchCase,  wholeWord,
                        regularExpression, previousButton, nextButton, replaceButton,
                        replaceAllButton,  closeButton};
    // Each call links one neighbour to the next, so the chain is built from the front: ten widgets
    // take nine calls.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (ScriptEditor* editor : editors)
        highlighters_.push_back(new MatchHighlighter(*editor));

    // The bar sees the keys of both fields before the fields do, which is how eventFilter gets
    // hold of Enter.
    searchField->installEventFilter(this);
    replaceField->installEventFilter(this);
    // The signal goes out last, so its receivers find the marks and the buttons already in line
    // with the new text.
    connect(searchField, &QLineEdit::textChanged, this, [this] {
        markMatches();
        updateButtons();
        emit searchTextChanged();
    });
    // The options change what matches but not whether there is search text, so the buttons need no
    // update here.
    for (QCheckBox* option : {matchCase, wholeWord, regularExpression})
        connect(option, &QCheckBox::toggled, this, &FindBar::markMatches);
    connect(nextButton, &QPushButton::clicked, this, &FindBar::findNext);
    connect(previousButton, &QPushButton::clicked, this, &FindBar::findPrevious);
    connect(replaceButton, &QPushButton::clicked, this, &FindBar::replace);
    connect(replaceAllButton, &QPushButton::clicked, this, &FindBar::replaceAll);
    connect(closeButton, &QToolButton::clicked, this, &FindBar::closeBar);

    // Sets the starting state: no replacement row, commands disabled because the search field is
    // still empty, and the bar hidden until openFind or openReplace.
    setReplaceShown(false);
    updateButtons();
    hide();
}

FindBar::~FindBar() = default;

// Blanks count as text, so a single space can be searched for.
bool FindBar::hasSearchText() const {
    return !searchField->text().isEmpty();
}

// isHidden reads the field's own flag, so the answer also holds while the whole bar is hidden;
// isVisible would be false then.
bool FindBar::replaceShown() const {
    return !replaceField->isHidden();
}

void FindBar::setReplaceShown(bool shown) {
    for (QWidget* control : std::initializer_list<QWidget*>{replaceLabel, replaceField,
                                                            replaceButton, replaceAllButton})
        control->setVisible(shown);
}

void FindBar::open(bool withReplace) {
    // A selection made in the editor becomes the search text; pressed again
    // from the bar, or with a regular expression to search for, the text
    // stays as the user wrote it.
    const bool fromBar = isAncestorOf(QApplication::focusWidget());
    // The editor's selection is read before the focus moves to the search field. When there is
    // none, or it spans several lines, the former search text stays.
    if (ScriptEditor* editor = target_();
        editor != nullptr && !fromBar && !regularExpression->isChecked())
        if (const std::optional<QString> selected = SelectedLineText(*editor))
            searchField->setText(*selected);
    setReplaceShown(withReplace);
    show();
    emit shownChanged();
    searchField->setFocus(Qt::ShortcutFocusReason);
    searchField->selectAll();
    // Has to come after show(), because markMatches marks nothing while the bar is hidden. It is
    // also needed when the search text is the same as before: setText then sends no textChanged,
    // and closeBar has taken the marks away.
    markMatches();
}

void FindBar::openFind() {
    open(false);
}

void FindBar::openReplace() {
    open(true);
}

// Search text and options are kept, so findNext and findPrevious can go on with them. The bar is
// hidden before shownChanged goes out, so that a receiver sees the new state.
void FindBar::closeBar() {
    hide();
    for (MatchHighlighter* highlighter : highlighters_)
        highlighter->setQuery(std::nullopt);
    emit shownChanged();
    if (ScriptEditor* editor = target_())
        editor->setFocus(Qt::OtherFocusReason);
}

// An empty field is not sorted out here; the commands ask hasSearchText before they ask for a
// query.
std::optional<SearchQuery> FindBar::query() const {
    const std::optional<QByteArray> text = DocumentBytes(searchField->text());
    if (!text)
        return std::nullopt;
    SearchQuery result;
    result.text = *text;
    result.options.matchCase = matchCase->isChecked();
    result.options.wholeWord = wholeWord->isChecked();
    result.options.regularExpression = regularExpression->isChecked();
    return result;
}

// For commands only. markMatches calls the silent query() instead, since it runs on each change of
// the text and would otherwise send the note again and again while the user types.
std::optional<SearchQuery> FindBar::queryOrNote() {
    std::optional<SearchQuery> result = query();
    if (!result)
        emit note(QStringLiteral("The search text holds characters that a script cannot hold"));
    return result;
}

// nullopt means that the text cannot be turned into bytes. It is kept apart from an empty array,
// which is a real replacement: it deletes the match.
std::optional<QByteArray> FindBar::replacementOrNote() {
    std::optional<QByteArray> result = DocumentBytes(replaceField->text());
    if (!result)
        emit note(QStringLiteral("The replacement holds characters that a script cannot hold"));
    return result;
}

void FindBar::markMatches() {
    // A hidden bar marks nothing, although its query can still be used by the find commands.
    std::optional<SearchQuery> marked = isHidden() ? std::nullopt : query();
    for (MatchHighlighter* highlighter : highlighters_)
        highlighter->setQuery(marked);
}

void FindBar::updateButtons() {
    const bool searchable = hasSearchText();
    for (QPushButton* button : {previousButton, nextButton, replaceButton, replaceAllButton})
        button->setEnabled(searchable);
}

void FindBar::Select(ScriptEditor& editor, const TextRange& match) {
    // SCI_SETSEL takes the anchor first, so the caret ends up at match.end.
    editor.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(match.start), match.end);
    // SCI_SCROLLRANGE takes the less important position first: when a match is too long for the
    // view, its start is the part that stays visible.
    editor.SendScintilla(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(match.end), match.start);
}

// Serves both directions. With no editor or no search text it returns false silently; search text
// that cannot become bytes also gives false, but with a note from queryOrNote.
bool FindBar::find(bool forward) {
    ScriptEditor* editor = target_();
    if (editor == nullptr || !hasSearchText())
        return false;
    const std::optional<SearchQuery> search = queryOrNote();
    if (!search)
        return false;
    // result.match is used for Found and Wrapped only; the other outcomes leave the selection as
    // it is.
    const EditorSearch::Result result = EditorSearch(*editor, *search).next(forward);
    switch (result.outcome) {
    case EditorSearch::Outcome::Found:
        Select(*editor, result.match);
        // The empty note takes the place of an earlier one, such as the one about wrapping around.
        emit note(QString());
        return true;
    case EditorSearch::Outcome::Wrapped:
        Select(*editor, result.match);
        emit note(forward ? QStringLiteral("Passed the end of the text; went on from the top")
                          : QStringLiteral("Passed the start of the text; went on from the end"));
        return true;
    case EditorSearch::Outcome::NotFound:
        emit note(NotFoundNote(searchField->text()));
        return false;
    case EditorSearch::Outcome::InvalidPattern:
        emit note(QStringLiteral("Not a valid regular expression: %1").arg(searchField->text()));
        return false;
    }
    // Reached only by an outcome outside the four cases, as each of them returns.
    return false;
}

bool FindBar::findNext() {
    return find(true);
}

bool FindBar::findPrevious() {
    return find(false);
}

// A selection that is no match is left alone and the call merely searches. So the first press
// usually selects a match, and the next one replaces it and moves on.
void FindBar::replace() {
    ScriptEditor* editor = target_();
    if (editor == nullptr || !hasSearchText())
        return;
    const std::optional<SearchQuery> search = queryOrNote();
    // The replacement is converted only when the search text could be, so one press sends at most
    // one of the two notes about characters.
    const std::optional<QByteArray> replacement = search ? replacementOrNote() : std::nullopt;
    if (!replacement)
        return;
    const long caret = editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long anchor = editor->SendScintilla(Sci::SCI_GETANCHOR);
    const long start = std::min(caret, anchor);
    const long end = std::max(caret, anchor);
    const EditorSearch searcher(*editor, *search);
    if (searcher.matchesExactly(start, end)) {
        // replacementFor gets no positions, so it is asked on the same searcher that has just
        // tested start to end, and before the edit changes the document.
        const QByteArray bytes = searcher.replacementFor(*replacement);
        editor->replaceBytes(start, end, bytes);
        // The caret goes behind the new text so that the search does not begin inside it.
        // Replacing "a" at 10 to 11 with "aa" puts it at 10 + 2 = 12, and findNext goes on from
        // there instead of matching the letters just inserted.
        editor->SendScintilla(Sci::SCI_SETEMPTYSELECTION,
                              static_cast<unsigned long>(start + bytes.size()));
    }
    findNext();
}

int FindBar::replaceAll() {
    ScriptEditor* editor = target_();
    if (editor == nullptr || !hasSearchText())
        return 0;
    const std::optional<SearchQuery> search = queryOrNote();
    const std::optional<QByteArray> replacement = search ? replacementOrNote() : std::nullopt;
    if (!replacement)
        return 0;
    const EditorSearch searcher(*editor, *search);
    const EditorSearch::Plan plan = searcher.planReplaceAll(*replacement);
    // No replacements can mean two things, no match or a pattern that is not valid, so the
    // searcher is asked which one to report. The document has not been touched.
    if (plan.count == 0) {
        emit note(
            searcher.invalidPattern()
                ? QStringLiteral("Not a valid regular expression: %1").arg(searchField->text())
                : NotFoundNote(searchField->text()));
        return 0;
    }
    // One replacement of the whole span: one undo step, and one change
    // notice however many matches there are.
    const long caret = editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long anchor = editor->SendScintilla(Sci::SCI_GETANCHOR);
    const long firstLine = editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    editor->replaceBytes(plan.from, plan.to, plan.bytes);
    // caret and anchor were read before the edit, and plan.moved turns such old positions into new
    // ones. SCI_SETSELECTION takes the caret first, the reverse of SCI_SETSEL, so a selection made
    // backwards stays that way.
    editor->SendScintilla(Sci::SCI_SETSELECTION, static_cast<unsigned long>(plan.moved(caret)),
                          plan.moved(anchor));
    // Done last, so that neither the edit nor the new selection decides what is in view. It
    // restores a line number: if replacements above it add or remove lines, other text stands at
    // the top.
    editor->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(firstLine));
    emit note(plan.count == 1 ? QStringLiteral("Replaced 1 match")
                              : QStringLiteral("Replaced %1 matches").arg(plan.count));
    return plan.count;
}

// Returning false lets the field handle the event as usual; only Enter, from the main keys or the
// keypad, is taken.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != searchField && watched != replaceField))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Shift is tested first, so Shift+Enter searches backwards from the replacement field too.
    // Other modifiers are not looked at: Ctrl+Enter acts like Enter.
    if (key->modifiers() & Qt::ShiftModifier)
        findPrevious();
    else if (watched == replaceField)
        replace();
    else
        findNext();
    return true;
}

// Keys that the focused control ignores come up to its parent, so Esc pressed in a text field
// closes the bar. With a modifier held, Esc goes on to the base class.
void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeBar();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace velmo
