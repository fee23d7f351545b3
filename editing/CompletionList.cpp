/*
 * Runs a completion popup for a script editor: it watches the editor's keys, opens on its shortcut
 * or a while after a typed stop, and puts the chosen entry into the text. CompletionState holds
 * entries, word and selection; the model and the delegate read it by reference, so a change needs
 * just a reset or a repaint. While the list is open, keys go to popupKeyPress, which updates the
 * word and forwards typing to the editor, and the two must stay in step. Lists on the same editor
 * notice each other through the editor's events and the shared register of lists.
 */
#include "editing/CompletionList.h"

#include "editing/ScriptEditor.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace velmo {

namespace {

// Other modifier bits, such as the one Qt sets for keypad keys, are left out, so they do not keep
// a key from matching the shortcut.
constexpr Qt::KeyboardModifiers kModifierMask =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

QFont PopupFont() {
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    // QFontInfo tells which font the system really picked. If that is another family, the general
    // system font is used instead, at the same 8 points.
    if (QFontInfo(font).family().compare(font.family(), Qt::CaseInsensitive) != 0) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPointSize(8);
    }
    return font;
}

// Sent to the editor when a list takes its shortcut's key press, which the
// other lists on the editor then never see: for them it is a command like any
// other key and stops their timers.
const QEvent::Type kShortcutTaken = QEvent::Type(QEvent::registerEventType());

// The lists, to find the other lists of an editor.
std::vector<CompletionList*>& AllLists() {
    // Built at the first call and so ready whenever the first list is made. The pointers are not
    // owned: the constructor adds a list and the destructor takes it out, so none dangles here.
    static std::vector<CompletionList*> lists;
    return lists;
}

constexpr int kDetailRole = Qt::UserRole;

bool IsModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

// The shown entries, as rows of the popup's view.
class CompletionModel : public QAbstractListModel {
public:
    // Keeps references, not copies: both objects must outlive the model, and a view learns of
    // their changes through reset().
    CompletionModel(const CompletionState& state, const std::vector<std::string>& details)
        : state_(state), details_(details) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(state_.shown().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if ((role != Qt::DisplayRole && role != kDetailRole) || !index.isValid() ||
            index.row() >= rowCount())
            return {};
        if (role == kDetailRole) {
            // Details run parallel to all entries, not to the shown rows. With entries 3 and 7
            // shown, row 1 reads details_[7]; details_ may be shorter than the entries, and then
            // the detail is empty.
            const std::size_t entry = state_.shown()[std::size_t(index.row())];
            if (entry >= details_.size())
                return QString();
            return QString::fromLatin1(details_[entry].data(), qsizetype(details_[entry].size()));
        }
        const std::string& item = state_.shownItem(std::size_t(index.row()));
        return QString::fromLatin1(item.data(), qsizetype(item.size()));
    }
    // One changed letter can replace all the rows, so views are told to read everything again
    // instead of being sent single insertions and removals.
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const CompletionState& state_;
    const std::vector<std::string>& details_;
};

namespace {

// Entries as plain text at the list's left margin; the selected one in the
// highlight colours, the others on the window background. An entry's detail
// follows it, greyed and cut to the room left, flush with the right edge.
class EntryDelegate : public QAbstractItemDelegate {
public:
    // The margin is held by reference as well, so a new value from setLeftMargin needs no more
    // than a repaint.
    EntryDelegate(const CompletionState& state, const int& leftMargin, QObject* parent)
        : QAbstractItemDelegate(parent), state_(state), leftMargin_(leftMargin) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The selected row comes from the state, as the view's own selection is switched off in
        // CompletionPopup.
        const bool selected = index.row() == state_.selected();
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect,
                          palette.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        const QString text = index.data().toString();
        const QRect room = option.rect.adjusted(leftMargin_, 0, 0, 0);
        painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        const QString detail = index.data(kDetailRole).toString();
        if (detail.isEmpty())
            return;
        const QFontMetrics metrics(option.font);
        const int gap = 3 * metrics.horizontalAdvance(QLatin1Char(' '));
        // In a room 200 wide, with a text of 80 and a gap of 12, the detail gets the 96 pixels
        // from 92 to 188. Below about three characters' width it is left out rather than cut to
        // nothing useful.
        const QRect rest = room.adjusted(metrics.horizontalAdvance(text) + gap, 0, -gap, 0);
        if (rest.width() < 3 * metrics.averageCharWidth())
            return;
        QColor grey = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        grey.setAlphaF(0.6f);
        painter->setPen(grey);
        painter->drawText(rest, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(detail, Qt::ElideRight, rest.width()));
    }
    // Same height as CompletionPopup::rowHeight, so that kLines rows fill the popup exactly.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {0, QFontMetrics(option.font).height()};
    }

private:
    const CompletionState& state_;
    const int& leftMargin_;
};

} // namespace

// The popup window: a frameless list on top of all others. It takes every
// key while it is shown and closes when another window becomes active.
class CompletionPopup : public QListView {
public:
    explicit CompletionPopup(CompletionList& list) : QListView(nullptr), list_(list) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setFont(PopupFont());
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFocusPolicy(Qt::StrongFocus);
    }

    ScriptEditor* editor() const { return list_.editor(); }
    int rowHeight() const { return QFontMetrics(font()).height(); }
    // The height leaves room for kLines full rows plus the frame at top and bottom, however few
    // entries are shown.
    QSize popupSize() const {
        return {list_.width_, CompletionList::kLines * rowHeight() + 2 * frameWidth()};
    }

protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
        // Accepting this makes Qt deliver the key as a plain key press instead of firing a menu
        // shortcut bound to it.
        case QEvent::ShortcutOverride:
            event->accept();
            return true;
        case QEvent::KeyPress:
            // Here rather than in keyPressEvent, so that Tab never moves
            // the focus.
            list_.popupKeyPress(static_cast<QKeyEvent*>(event));
            return true;
        case QEvent::WindowDeactivate:
            list_.popupDeactivated();
            break;
        default:
            break;
        }
        return QListView::event(event);
    }

private:
    CompletionList& list_;
};

CompletionList::CompletionList(ScriptEditor* editor, const QKeySequence& shortcut, QObject* parent,
                               CompletionChars chars)
    : QObject(parent), editor_(editor), shortcut_(shortcut), chars_(std::move(chars)),
      applicationActive_(
          [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }),
      timer_(new QTimer(this)), model_(std::make_unique<CompletionModel>(state_, details_)),
      popup_(std::make_unique<CompletionPopup>(*this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(kTimerInterval);
    connect(timer_, &QTimer::timeout, this, &CompletionList::timerExpired);

    popup_->setModel(model_.get());
    // A view does not take ownership of its delegate, so the popup is made its parent and deletes
    // it.
    popup_->setItemDelegate(new EntryDelegate(state_, leftMargin_, popup_.get()));
    popup_->resize(popup_->popupSize());
    // A press only moves the selection; completing takes a double click or a key. The row has to
    // go into the state, because the delegate and complete() look there.
    connect(popup_.get(), &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        state_.select(index.row());
        showSelection();
    });
    connect(popup_.get(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) {
                state_.select(index.row());
                complete(ReplaceTo::WordEnd);
            });

    if (editor_) {
        watched_ = editor;
        editor_->installEventFilter(this);
        connect(editor_, &QObject::destroyed, this, [this] { hidePopup(); });
    }
    AllLists().push_back(this);
}

CompletionList::~CompletionList() {
    // Leaving the register first keeps the other lists from finding this one in popupKeyPress
    // while it is being taken apart.
    std::vector<CompletionList*>& lists = AllLists();
    lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
    if (editor_)
        editor_->removeEventFilter(this);
    // The view goes before the model it shows.
    popup_.reset();
}

// ---------------------------------------------------------------- entries

void CompletionList::setItems(std::vector<std::string> items) {
    // Details belong to entries by index, so the old ones would end up beside the wrong new
    // entries.
    details_.clear();
    state_.setItems(std::move(items));
    shownChanged();
}

void CompletionList::clearItems() {
    details_.clear();
    state_.clearItems();
    shownChanged();
}

const std::vector<std::string>& CompletionList::items() const {
    return state_.items();
}

std::vector<std::string> CompletionList::shownItems() const {
    std::vector<std::string> shown;
    shown.reserve(state_.shown().size());
    for (std::size_t row = 0; row < state_.shown().size(); ++row)
        shown.push_back(state_.shownItem(row));
    return shown;
}

std::vector<std::string> CompletionList::shownDetails() const {
    std::vector<std::string> shown;
    shown.reserve(state_.shown().size());
    // An entry without a detail gives an empty string, which keeps the result in line with
    // shownItems() row by row.
    for (const std::size_t entry : state_.shown())
        shown.push_back(entry < details_.size() ? details_[entry] : std::string());
    return shown;
}

int CompletionList::selectedIndex() const {
    return state_.selected();
}

std::string CompletionList::currentWord() const {
    return state_.word();
}

void CompletionList::setLeftMargin(int pixels) {
    leftMargin_ = pixels;
    popup_->viewport()->update();
}

void CompletionList::setPopupWidth(int pixels) {
    width_ = pixels;
    popup_->resize(popup_->popupSize());
}

void CompletionList::setTyping(const Typing& typing) {
    typing_ = typing;
    // Takes effect at the next match; the row selected now stays.
    state_.setSelectsEqual(typing.selectsEqualEntry);
}

QListView* CompletionList::popup() const {
    return popup_.get();
}

ScriptEditor* CompletionList::editor() const {
    return editor_;
}

// ---------------------------------------------------------------- timer

void CompletionList::setEntrySource(EntrySource source) {
    source_ = std::move(source);
}

void CompletionList::setTimerInterval(int milliseconds) {
    timer_->setInterval(milliseconds);
}

int CompletionList::timerInterval() const {
    return timer_->interval();
}

bool CompletionList::isTimerActive() const {
    return timer_->isActive();
}

void CompletionList::setApplicationActiveCheck(std::function<bool()> check) {
    applicationActive_ = std::move(check);
}

void CompletionList::timerExpired() {
    // Much can change while the timer runs, so everything is checked again here: a popup must not
    // come up over another application or take the keyboard from another widget.
    if (!open_ && applicationActive_() && editorHasKeyboard())
        open();
}

bool CompletionList::editorHasKeyboard() const {
    if (!editor_)
        return false;
    if (editor_->hasFocus())
        return true;
    // Another list's popup on the same editor has taken the keyboard from it
    // for typing that still goes to the editor.
    const auto* popup = dynamic_cast<const CompletionPopup*>(QApplication::focusWidget());
    return popup && popup->editor() == editor_;
}

// ---------------------------------------------------------------- editor access

CompletionList::CaretLine CompletionList::caretLine() const {
    // The caret offset counts virtual space, the columns beyond the line end. For a line that
    // starts at position 100 and holds "foo", a caret at 103 with 2 virtual columns gives offset
    // 5, which is more than the text's size; users of the offset have to allow for that.
    CaretLine result;
    const long position = editor_->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    result.line = int(editor_->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION,
                                             static_cast<unsigned long>(position)));
    result.lineStart = editor_->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE,
                                              static_cast<unsigned long>(result.line));
    result.text = editor_->lineText(result.line);
    const long virtualSpace =
        editor_->SendScintilla(QsciScintilla::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
    result.caret = std::size_t(position - result.lineStart + virtualSpace);
    return result;
}

void CompletionList::setCaretOffset(const CaretLine& line, std::size_t offset) {
    // The reverse of caretLine(): offset 5 on the 3-byte line at 100 becomes position 103 plus 2
    // virtual columns. Caret and anchor get the same virtual space, as otherwise the columns
    // between them would be selected.
    const std::size_t real = std::min(offset, line.text.size());
    editor_->SendScintilla(QsciScintilla::SCI_SETEMPTYSELECTION,
                           static_cast<unsigned long>(line.lineStart + long(real)));
    const long virtualSpace = long(offset - real);
    editor_->SendScintilla(QsciScintilla::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0UL, virtualSpace);
    editor_->SendScintilla(QsciScintilla::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, virtualSpace);
}

void CompletionList::sendToEditor(const QKeyEvent& event) {
    if (!editor_)
        return;
    // Carries the modifiers and the text along, so the editor treats the key as if it had been
    // typed there.
    QKeyEvent copy(QEvent::KeyPress, event.key(), event.modifiers(), event.text(),
                   event.isAutoRepeat(), ushort(event.count()));
    // The other lists on this editor see the key as typing; this one does not.
    QScopedValueRollback<bool> forwarding(forwarding_, true);
    QCoreApplication::sendEvent(editor_, &copy);
}

void CompletionList::sendToEditor(int key) {
    sendToEditor(QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

void CompletionList::focusEditor() {
    if (!editor_)
        return;
    editor_->activateWindow();
    editor_->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- opening and closing

bool CompletionList::open() {
    // A waiting timer has no purpose once opening is tried by any route. From here on `opens`
    // falls to false at the first thing missing: a writable editor, entries, or a match for the
    // word.
    timer_->stop();
    bool opens = editor_ && !editor_->isReadOnly();
    CaretLine line;
    CurrentWord word;
    if (opens) {
        line = caretLine();
        word = FindCurrentWord(line.text, line.caret, chars_);
    }
    if (opens && source_) {
        // The source gets a document position, which cannot lie in virtual space, so a start
        // beyond the line end is cut back and reported by the flag. For a line at 100 with 3
        // bytes, a start of 5 becomes 103 and true.
        CompletionEntries entries =
            source_(line.lineStart + long(std::min(word.start, line.text.size())),
                    word.start > line.text.size());
        details_ = std::move(entries.details);
        state_.setItems(std::move(entries.texts), word.text);
    }
    opens = opens && !state_.items().empty();
    if (opens) {
        // Kept until the completion: typing moves the caret, but the text to replace still begins
        // here.
        start_ = word.start;
        if (!source_)
            state_.setWord(word.text);
        opens = !state_.shown().empty();
    }
    if (!opens) {
        // An open list that finds nothing on a second call closes and hands the keyboard back,
        // rather than showing stale rows.
        if (open_)
            close();
        return false;
    }
    // Set before the popup shows, because keys can reach the editor until the popup has the focus,
    // and eventFilter sends them on by this flag.
    open_ = true;
    model_->reset();
    placePopup();
    popup_->show();
    popup_->activateWindow();
    popup_->setFocus(Qt::PopupFocusReason);
    showSelection();
    return true;
}

void CompletionList::placePopup() {
    const long position = editor_->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    const long virtualSpace =
        editor_->SendScintilla(QsciScintilla::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
    const long line = editor_->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION,
                                             static_cast<unsigned long>(position));
    const int blankWidth = int(
        editor_->SendScintilla(QsciScintilla::SCI_TEXTWIDTH, QsciScintilla::STYLE_DEFAULT, " "));
    // Scintilla gives the point of the real position, so virtual columns are added as blanks: a
    // point at 40 with 3 columns of 8 pixels gives 64.
    const int x =
        int(editor_->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, position)) +
        int(virtualSpace) * blankWidth;
    const int y = int(editor_->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, position));
    const int height = int(
        editor_->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    // The popup is a window of its own and is placed in screen coordinates, while Scintilla's
    // points count from the viewport.
    const QPoint topLeft = editor_->viewport()->mapToGlobal(QPoint(x, y));
    const QSize size = popup_->popupSize();
    QScreen* screen = editor_->screen() ? editor_->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(topLeft, size);
    popup_->setGeometry(
        QRect(PopupPosition(QRect(topLeft, QSize(1, height)), size, desktop), size));
}

void CompletionList::hidePopup() {
    // Cleared before hiding: hiding can deactivate the popup, and popupDeactivated() must then
    // find the list closed already.
    open_ = false;
    popup_->hide();
}

void CompletionList::close() {
    if (!open_)
        return;
    // Unlike a bare hidePopup(), this also returns the focus, so it is meant for closing by the
    // user's keys and not for a switch to another window.
    hidePopup();
    focusEditor();
}

void CompletionList::popupDeactivated() {
    // Another window is active now: it keeps the focus.
    if (open_)
        hidePopup();
}

void CompletionList::shownChanged() {
    if (!open_)
        return;
    model_->reset();
    showSelection();
}

void CompletionList::showSelection() {
    // With no row selected there is nothing to scroll to, but the repaint is still needed, since
    // the delegate draws the highlight from the state.
    if (state_.selected() >= 0)
        popup_->scrollTo(model_->index(state_.selected()));
    popup_->viewport()->update();
}

// ---------------------------------------------------------------- completing

void CompletionList::complete(ReplaceTo to, bool keepPopup) {
    // The entry is copied, so a change of the items during the edit cannot pull it away. Without a
    // selected entry the text stays as it is and the list still closes. With `keepPopup` the
    // window stays up although the list counts as closed; the caller has to reopen or hide it.
    if (const std::string* entry = state_.selectedItem(); entry && editor_)
        replaceSpan(std::string(*entry), to);
    open_ = false;
    if (!keepPopup) {
        popup_->hide();
        focusEditor();
    }
}

void CompletionList::replaceSpan(const std::string& entry, ReplaceTo to) {
    const CaretLine line = caretLine();
    // A caret that has come to stand left of start_ becomes the start itself, so the span does not
    // begin beyond the caret.
    const Span span =
        SpanToReplace(line.text, std::min(start_, line.caret), line.caret, to, chars_);
    const std::size_t length = line.text.size();
    const std::size_t realEnd = std::min(span.end, length);
    // The text already reads as the entry, so the caret just moves to its end and no undo step
    // arises. The comparison minds letter case: "FOO" is still replaced by "foo". A span reaching
    // into virtual space has no bytes to compare and goes on to the edit.
    if (span.start <= length && span.end <= length &&
        std::string_view(line.text).substr(span.start, span.end - span.start) == entry) {
        setCaretOffset(line, span.start + entry.size());
        return;
    }
    editor_->endRun();
    // Groups the removal and the insertion, so that one undo brings the typed word back.
    editor_->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
    if (span.start < realEnd) {
        editor_->SendScintilla(QsciScintilla::SCI_SETSEL,
                               static_cast<unsigned long>(line.lineStart + long(span.start)),
                               line.lineStart + long(realEnd));
    } else {
        // No real bytes lie in the span, as with an empty word or a start in virtual space, so the
        // entry goes in at a bare caret.
        setCaretOffset(line, span.start);
    }
    editor_->replaceSelectionText(QByteArray(entry.data(), qsizetype(entry.size())));
    editor_->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
}

// ---------------------------------------------------------------- keys

bool CompletionList::isShortcut(const QKeyEvent* event) const {
    if (shortcut_.isEmpty())
        return false;
    // Only the first key combination of the sequence counts; an empty sequence has none and was
    // turned away above.
    const QKeyCombination combination = shortcut_[0];
    return event->key() == combination.key() &&
           (event->modifiers() & kModifierMask) ==
               (combination.keyboardModifiers() & kModifierMask);
}

bool CompletionList::eventFilter(QObject* watched, QEvent* event) {
    // Keys that this list sends itself pass through to the editor; without the flag an open list
    // would catch them again without end.
    if (watched != watched_ || forwarding_)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Claims the shortcut, and any key while open, before a menu action can take it; the key
        // then comes back as a key press and is handled below.
        if (!isShortcut(key) && !open_)
            return false;
        key->accept();
        return true;
    }
    // Returns false so that the filters of the remaining lists get the event too.
    if (event->type() == kShortcutTaken) {
        timer_->stop();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Open, the list takes the keys also before its popup has the focus (the
    // window system gives it on its own time).
    if (open_) {
        // A modifier pressed alone is swallowed without effect, so holding Ctrl for Ctrl+Down
        // leaves the list open.
        if (!IsModifierKey(key->key()))
            popupKeyPress(key);
        return true;
    }
    if (isShortcut(key)) {
        // Goes out before opening, since the key press itself is consumed here and may not reach
        // the other lists.
        QEvent taken(kShortcutTaken);
        QCoreApplication::sendEvent(editor_, &taken);
        open();
        return true; // consumed also when nothing opens
    }
    // A modifier alone does not stop the timer: pressing Shift for a capital after the stop must
    // not cancel the list.
    if (IsModifierKey(key->key()))
        return false;
    // Shift is allowed, for keyboard layouts that have the stop on a shifted key.
    const bool typedStop =
        key->text() == QLatin1String(".") &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Lists with an entry source do not open by the timer. A second stop starts the wait afresh;
    // any other key ends it.
    if (typedStop && !open_ && !source_)
        timer_->start();
    else
        timer_->stop();
    return false;
}

void CompletionList::popupKeyPress(QKeyEvent* event) {
    if (!open_)
        return;
    if (typing_.yieldsToOtherLists)
        for (const CompletionList* other : AllLists())
            if (other != this && other->editor_ == editor_ && other->isShortcut(event)) {
                close();
                sendToEditor(*event);
                return;
            }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        complete(ReplaceTo::WordEnd);
        return;
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Left: {
        const int key = event->key();
        // With the word used up, the key carries the caret left of the completion start, where the
        // list no longer applies.
        if (state_.word().empty()) {
            sendToEditor(key);
            close();
            return;
        }
        // Both keys shorten the word by one: with "fo", Backspace deletes the "o" and Left steps
        // over it, leaving "f". The key is sent without modifiers, so Ctrl+Left also moves by one
        // character and the word keeps matching the caret.
        state_.dropLastOfWord();
        sendToEditor(key);
        shownChanged();
        return;
    }
    case Qt::Key_Right: {
        // Read before the key is sent, because the character the caret steps over joins the word:
        // from "fo" in "foobar", Right makes it "foo". The size test comes first and keeps the
        // index within the line, also for a caret in virtual space.
        const CaretLine line = caretLine();
        const bool wordEnds = line.caret >= line.text.size() || line.text[line.caret] == ' ' ||
                              line.text[line.caret] == '\t' ||
                              chars_.isEndChar(static_cast<unsigned char>(line.text[line.caret]));
        sendToEditor(Qt::Key_Right);
        if (wordEnds) {
            close();
            return;
        }
        state_.appendToWord(line.text[line.caret]);
        shownChanged();
        closeWithoutMatch();
        return;
    }
    case Qt::Key_Up:
        ctrl ? state_.selectFirst() : state_.moveSelection(-1);
        showSelection();
        return;
    case Qt::Key_Down:
        ctrl ? state_.selectLast() : state_.moveSelection(1);
        showSelection();
        return;
    case Qt::Key_Home:
        state_.selectFirst();
        showSelection();
        return;
    case Qt::Key_End:
        state_.selectLast();
        showSelection();
        return;
    case Qt::Key_PageUp:
        state_.moveSelection(-kLines);
        showSelection();
        return;
    case Qt::Key_PageDown:
        state_.moveSelection(kLines);
        showSelection();
        return;
    case Qt::Key_Delete:
        // Deletes to the right of the caret, so the word and the matches stay as they are.
        sendToEditor(Qt::Key_Delete);
        return;
    default:
        break;
    }

    const QString text = event->text();
    // Keys without text, and those giving a control character, as Ctrl with a letter does, end
    // here: they are not forwarded and the list stays open.
    if (text.size() != 1 || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
        return;
    const char16_t code = text.at(0).unicode();
    if (code > 'z') {
        // Braces, the vertical bar, the tilde and beyond: typed, no completion.
        sendToEditor(*event);
        close();
        return;
    }
    // Codes above 'z' have been dealt with, so the value fits a char unchanged.
    const char c = char(code);
    if (chars_.isEndChar(static_cast<unsigned char>(c)) && !typing_.endCharacterCompletes) {
        close();
        sendToEditor(*event);
        return;
    }
    if (chars_.isEndChar(static_cast<unsigned char>(c))) {
        // After a stop the list tries to open again for what follows: with "foo" typed and
        // "foobar" selected, the stop gives "foobar." and a new list with an empty word. The entry
        // must be in the text before the character is sent, or the character would fall into the
        // replaced span.
        const bool reopen = c == '.';
        complete(c == ' ' ? ReplaceTo::WordEnd : ReplaceTo::Caret, reopen);
        sendToEditor(*event);
        if (reopen && !open()) {
            // complete() has already marked the list as closed, so close() inside open() did
            // nothing, and the window it left up is hidden here.
            popup_->hide();
            focusEditor();
        }
        return;
    }
    // The word and the editor's text grow together. Later keys rely on that, as they change the
    // word without reading it from the line again.
    state_.appendToWord(c);
    sendToEditor(*event);
    shownChanged();
    closeWithoutMatch();
}

void CompletionList::closeWithoutMatch() {
    // Without this setting the list stays open with no rows, and Backspace can bring matches back.
    if (typing_.closesWithoutMatch && state_.shown().empty())
        close();
}

} // namespace velmo
