#include "editing/ScriptEditor.h"

#include "editing/Indentation.h"
#include "editing/ScriptLexer.h"
#include "editing/WordChars.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <set>

namespace {

constexpr int kRightMarginColumn = 80;
constexpr int kScrollColumns = 256;

// How changes reach the editor, and why so.
//
// QScintilla's Qt layer, on every notice after an insertion or a deletion
// (SC_MOD_INSERTTEXT, SC_MOD_DELETETEXT), turns the change's byte position
// into a character offset for an accessibility event by counting the
// characters from the start of the document, and on every repaint it does
// the same for the caret whenever an accessible object of its own exists for
// the widget (Qt makes one the first time it asks, on show). Both run whether
// or not anything listens, so each key cost time growing with the text
// before the caret. The library looks at no notice other than those two.
//
// So the editor takes only the notices sent before a change (and changes of
// style, which the lexer watches, and of line marks, which the gutter
// paints): the lexer needs no others, and the editor
// reports each change itself once it is made ("settles" it). A notice before
// a change tells its kind, position and length; the document's length tells
// when the change is made; the line count then tells how many lines it
// added. A change is settled at the first of: the next notice before a
// change, the end of every event the widget or its viewport handles, the end
// of each editing operation of this class (undo, redo, paste, cut, the
// operations of runEditCommand and replaceBytes), the lexer's colouring, and
// a zero-time timer for anything else. So `changed` has fired when an
// operation or an event returns, in the order of the changes, once each.
//
// The mask must hold no flag bit either (SC_PERFORMED_*, SC_STARTACTION, the
// undo-step bits): Scintilla passes a notice when any of its bits is in the
// mask, which would let the notices after a change back in.
//
// While no assistive technology is active, the editors answer accessibility
// queries with a plain interface, so the library's own object, and its count
// at each repaint, is never made. When one becomes active, the plain
// interfaces go and the notices after a change come back: a screen reader
// gets what the library gives it, at the library's cost.
constexpr unsigned long kBeforeChangeNotices =
    QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE |
    QsciScintillaBase::SC_MOD_CHANGESTYLE | QsciScintillaBase::SC_MOD_CHANGEMARKER;
constexpr unsigned long kAfterChangeNotices =
    QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT;

std::set<ScriptEditor*>& LiveEditors() {
    static std::set<ScriptEditor*> editors;
    return editors;
}

// Whether an assistive technology is active: as the platform says, or as it
// last told the observers (a platform may tell them before it answers so).
bool readerActive = false;

bool ReaderActive() {
    return readerActive || QAccessible::isActive();
}

// Asked before the library's factory (the last one installed is asked first,
// and for the most derived class first).
QAccessibleInterface* PlainEditorInterface(const QString&, QObject* object) {
    if (ReaderActive())
        return nullptr;
    auto* const editor = qobject_cast<ScriptEditor*>(object);
    return editor ? new QAccessibleWidget(editor, QAccessible::EditableText) : nullptr;
}

} // namespace

class ReaderWatch : public QAccessible::ActivationObserver {
public:
    static void InstallOnce() {
        static ReaderWatch watch;
        static const bool installed = [] {
            QAccessible::installFactory(PlainEditorInterface);
            QAccessible::installActivationObserver(&watch);
            return true;
        }();
        (void)installed;
    }

    void accessibilityActiveChanged(bool active) override {
        readerActive = active;
        if (!active)
            return;
        for (ScriptEditor* editor : LiveEditors())
            editor->useLibraryAccessibility();
    }
};

// The line numbers, painted beside the text: zero-padded in the AI-script
// editor, plain in a fixed gutter in the level-script editor. The numbers sit
// flush with the gutter's edges.
class LineNumberGutter : public QWidget {
public:
    explicit LineNumberGutter(ScriptEditor* editor) : QWidget(editor), editor_(editor) {
        setFont(ScriptEditor::GutterFont());
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    int digitsShown() const {
        const int lines =
            std::max<long>(1, editor_->SendScintilla(QsciScintilla::SCI_GETLINECOUNT));
        return std::max<int>(QString::number(lines).size(), editor_->settings().paddedDigits);
    }

    int preferredWidth() const {
        if (editor_->settings().fixedGutterWidth > 0)
            return editor_->settings().fixedGutterWidth;
        return digitsShown() * fontMetrics().horizontalAdvance(QLatin1Char('0'));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::WindowText));
        const ScriptEditor& e = *editor_;
        const long lines = e.SendScintilla(QsciScintilla::SCI_GETLINECOUNT);
        const long first = e.SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
        const long shown = e.SendScintilla(QsciScintilla::SCI_LINESONSCREEN) + 1;
        const int padded = e.settings().paddedDigits > 0 ? digitsShown() : 0;
        for (long line = first; line < std::min(lines, first + shown + 1); ++line) {
            const long position = e.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
            const int y =
                int(e.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, position));
            const int height = int(e.SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, line));
            if (!e.gutterMarks_.empty()) {
                const long markers = e.SendScintilla(QsciScintilla::SCI_MARKERGET, line);
                for (const ScriptEditor::GutterMark& mark : e.gutterMarks_) {
                    if (markers & (1L << mark.marker)) {
                        painter.fillRect(QRect(0, y, width(), height), mark.colour);
                        break;
                    }
                }
            }
            painter.drawText(QRect(0, y, width(), height), Qt::AlignRight | Qt::AlignVCenter,
                             ScriptEditor::LineNumberText(int(line + 1), padded));
        }
    }

private:
    ScriptEditor* editor_;
};

// Programmatic changes send no modification notices at all: QScintilla's
// own handling of a notice may count the characters from the start of the
// document to the change, so appending line after line would cost time
// growing with the square of the text. Each such change tells the lexer
// which lines it replaces instead. A change of the user's made before is
// reported first.
class ScriptEditor::QuietScope {
public:
    explicit QuietScope(ScriptEditor& editor) : editor_(editor) {
        editor_.settleChanges();
        editor_.pending_.reset();
        ++editor_.quiet_;
        editor_.SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    }
    ~QuietScope() {
        editor_.SendScintilla(SCI_SETMODEVENTMASK, editor_.noticeMask_);
        --editor_.quiet_;
    }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    ScriptEditor& editor_;
};

// An operation or an event of the editor, at whose end the changes it made
// are reported. A change made inside one needs no timer.
class ScriptEditor::SettlingScope {
public:
    explicit SettlingScope(ScriptEditor& editor) : editor_(editor) { ++editor_.settlingDepth_; }
    ~SettlingScope() {
        --editor_.settlingDepth_;
        editor_.settleChanges();
    }
    SettlingScope(const SettlingScope&) = delete;
    SettlingScope& operator=(const SettlingScope&) = delete;

private:
    ScriptEditor& editor_;
};

ScriptEditor::Settings ScriptEditor::AiScriptSettings() {
    Settings s;
    s.paddedDigits = 3;
    s.fixedGutterWidth = 0;
    s.blockIndent = true;
    s.homeToggles = true;
    s.trimTrailingBlanks = true;
    s.scrollPastLastLine = true;
    s.rightMarginColour = QColor(128, 128, 128); // grey
    return s;
}

ScriptEditor::Settings ScriptEditor::LevelScriptSettings() {
    Settings s;
    s.paddedDigits = 0;
    s.fixedGutterWidth = 30;
    s.blockIndent = false;
    s.homeToggles = false;
    s.trimTrailingBlanks = false;
    s.scrollPastLastLine = false;
    s.rightMarginColour = QColor(192, 192, 192); // silver
    return s;
}

QFont ScriptEditor::TextFont() {
    return velmo::ScriptTextFont();
}

QFont ScriptEditor::GutterFont() {
    QFont font = velmo::ScriptTextFont();
    font.setPointSize(8);
    return font;
}

QString ScriptEditor::LineNumberText(int number, int paddedDigits) {
    return QString::number(number).rightJustified(paddedDigits, QLatin1Char('0'));
}

ScriptEditor::ScriptEditor(const Settings& settings, QWidget* parent)
    : QsciScintilla(parent), settings_(settings) {
    // Before any text comes in: the first notice after a change would make
    // the library's accessible object already.
    ReaderWatch::InstallOnce();
    LiveEditors().insert(this);
    noticeMask_ = kBeforeChangeNotices | (ReaderActive() ? kAfterChangeNotices : 0);
    SendScintilla(SCI_SETMODEVENTMASK, noticeMask_);
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(0);
    connect(&settleTimer_, &QTimer::timeout, this, &ScriptEditor::settleChanges);

    setUtf8(false);
    // Both editors colour the script language with the one shared scheme;
    // each needs a lexer of its own.
    lexer_ = new velmo::ScriptLexer(this);
    setLexer(lexer_);
    lexer_->setBeforeColouring([this] { settleChanges(); });
    connect(lexer_, &velmo::ScriptLexer::slowLongLine, this, [this](long line, long length) {
        emit statusNote(QStringLiteral("Line %1 is too long to edit quickly (%2 bytes)")
                            .arg(line + 1)
                            .arg(length));
    });
    SendScintilla(SCI_SETWORDCHARS, 0UL, velmo::WordChars().c_str());

    // Scintilla's own margins are not used: the gutter widget draws the numbers.
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    gutter_ = new LineNumberGutter(this);

    setTabWidth(velmo::kTabWidth);
    setIndentationWidth(0); // indent by the tab width
    setIndentationsUseTabs(false);
    // Indentation of a new line is done here (the nearest non-blank line
    // above counts), so QScintilla's own is off.
    setAutoIndent(false);
    setTabIndents(true);
    setBackspaceUnindents(false);

    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS,
                  static_cast<unsigned long>(SCVS_USERACCESSIBLE | SCVS_RECTANGULARSELECTION));
    SendScintilla(SCI_SETENDATLASTLINE, static_cast<unsigned long>(!settings_.scrollPastLastLine));
    setEdgeMode(EdgeLine);
    setEdgeColumn(kRightMarginColumn);
    setEdgeColor(settings_.rightMarginColour);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setScrollWidth(kScrollColumns * QFontMetrics(TextFont()).horizontalAdvance(QLatin1Char('W')));
    // Lines longer than the range still stay reachable.
    setScrollWidthTracking(true);

    setEolMode(EolWindows);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &ScriptEditor::onModified);
    // The numbers shown change when the view scrolls or zooms, and when lines
    // come or go (updateGutter); painting them at every key would cost more
    // than the key.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & SC_UPDATE_V_SCROLL)
            gutter_->update();
    });
    connect(this, &QsciScintillaBase::SCN_ZOOM, this, [this] { updateGutter(); });
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int value) {
        QToolTip::showText(QCursor::pos(), QStringLiteral("Line %1").arg(value + 1), this);
    });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [] { QToolTip::hideText(); });
    updateGutter();
}

ScriptEditor::~ScriptEditor() {
    LiveEditors().erase(this);
}

void ScriptEditor::useLibraryAccessibility() {
    // The plain interface goes; the next query makes the library's own.
    if (QAccessibleInterface* current = QAccessible::queryAccessibleInterface(this);
        current && !current->textInterface())
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    noticeMask_ = kBeforeChangeNotices | kAfterChangeNotices;
    if (quiet_ == 0)
        SendScintilla(SCI_SETMODEVENTMASK, noticeMask_);
}

// ---------------------------------------------------------------- gutter

void ScriptEditor::updateGutter() {
    const int width = gutter_->preferredWidth();
    if (viewportMargins().left() != width)
        setViewportMargins(width, 0, 0, 0);
    const QRect area = contentsRect();
    gutter_->setGeometry(area.left(), area.top(), width, viewport()->height());
    gutter_->update();
}

int ScriptEditor::gutterWidth() const {
    return viewportMargins().left();
}

void ScriptEditor::setGutterMarks(std::vector<GutterMark> marks) {
    gutterMarks_ = std::move(marks);
    gutter_->update();
}

void ScriptEditor::resizeEvent(QResizeEvent* event) {
    QsciScintilla::resizeEvent(event);
    updateGutter();
}

// ---------------------------------------------------------------- text access

QByteArray ScriptEditor::bytes() const {
    const long length = SendScintilla(SCI_GETLENGTH);
    const char* data = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return QByteArray(data, length);
}

std::vector<std::string> ScriptEditor::lineList() const {
    const QByteArray text = bytes();
    return velmo::SplitScriptLines(std::string_view(text.constData(), text.size()));
}

std::string ScriptEditor::fileBytes() const {
    const QByteArray text = bytes();
    return velmo::NormaliseLineEnds(std::string_view(text.constData(), text.size()), lineEndStyle_);
}

std::string_view ScriptEditor::lineText(int line) const {
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
    if (end <= start)
        return {};
    // The document keeps a gap where it was last edited, usually at the
    // caret. A pointer to the whole text (SCI_GETCHARACTERPOINTER) moves the
    // gap to the end of the document, which costs time growing with the text
    // after the caret at every key; a pointer to the line moves it at most
    // to the line's start. Lines read one after another stay valid: once the
    // gap is at a line start, no whole line spans it.
    const char* data = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return std::string_view(data, std::size_t(end - start));
}

bool ScriptEditor::lineEndsInBlank(int line) const {
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
    return end > start &&
           velmo::IsBlank(char(SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(end - 1))));
}

std::function<std::string_view(int)> ScriptEditor::lineSource() const {
    return [this](int line) { return lineText(line); };
}

void ScriptEditor::setLineEndStyle(velmo::LineEndStyle style) {
    lineEndStyle_ = style;
    switch (style) {
    case velmo::LineEndStyle::CRLF:
        setEolMode(EolWindows);
        break;
    case velmo::LineEndStyle::LF:
        setEolMode(EolUnix);
        break;
    case velmo::LineEndStyle::CR:
        setEolMode(EolMac);
        break;
    }
}

// ---------------------------------------------------------------- editor operations

void ScriptEditor::setDocumentBytes(const QByteArray& text) {
    endRun();
    QuietScope quiet(*this);
    lexer_->linesReplacing(0, SendScintilla(SCI_GETLINECOUNT) - 1, text.size());
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    if (!text.isEmpty())
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.constData());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    // The caret to the start and the view to the top, without the caret's
    // scrolling into view that GOTOPOS does: that lays out the first line
    // before it is coloured, and a line of megabytes takes seconds to lay
    // out.
    SendScintilla(SCI_SETEMPTYSELECTION, 0UL);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, 0UL);
    SendScintilla(SCI_SETXOFFSET, 0UL);
    touchedFirst_ = touchedLast_ = -1;
    noLines_ = text.isEmpty();
    updateGutter();
    emit replaced();
}

void ScriptEditor::loadFileBytes(std::string_view content) {
    setDocumentBytes(QByteArray(content.data(), qsizetype(content.size())));
    setLineEndStyle(velmo::DetectLineEndStyle(content));
}

void ScriptEditor::addLine(const QByteArray& line) {
    addLines({std::string(line.constData(), std::size_t(line.size()))});
}

void ScriptEditor::addLines(const std::vector<std::string>& lines) {
    endRun();
    if (lines.empty())
        return;
    QuietScope quiet(*this);
    const std::string_view lineEnd = velmo::LineEndBytes(lineEndStyle_);
    std::string text;
    for (const std::string& line : lines) {
        if (!noLines_)
            text += lineEnd;
        noLines_ = false;
        text += line;
    }
    // The last line takes the first new one's bytes (or a line end).
    const long lastLine = SendScintilla(SCI_GETLINECOUNT) - 1;
    lexer_->linesReplacing(lastLine, lastLine,
                           SendScintilla(SCI_GETLENGTH) + static_cast<long>(text.size()));
    // No undo step: the history could not be replayed over lines it never saw.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    if (!text.empty())
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.data());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    updateGutter();
    emit replaced();
}

void ScriptEditor::clearAll() {
    setDocumentBytes(QByteArray());
    SendScintilla(SCI_MARKERDELETEALL, static_cast<unsigned long>(-1));
}

void ScriptEditor::replaceSelectionText(const QByteArray& text) {
    endRun();
    runEditCommand(
        [&] {
            const long caret = SendScintilla(SCI_GETCURRENTPOS);
            const long anchor = SendScintilla(SCI_GETANCHOR);
            if (caret != anchor) {
                const long start = std::min(caret, anchor);
                SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(start),
                              std::max(caret, anchor));
                SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(text.size()),
                              text.constData());
                SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(start + text.size()));
            } else {
                insertAtCaret(text);
            }
        },
        true);
}

void ScriptEditor::replaceBytes(long from, long to, const QByteArray& bytes) {
    endRun();
    SettlingScope settling(*this);
    ++verbatim_;
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    SendScintilla(SCI_ENDUNDOACTION);
    --verbatim_;
}

void ScriptEditor::cut() {
    endRun();
    runEditCommand([this] { QsciScintilla::cut(); }, true);
}

void ScriptEditor::paste() {
    endRun();
    runEditCommand([this] { QsciScintilla::paste(); }, true);
}

void ScriptEditor::removeSelectedText() {
    endRun();
    runEditCommand([this] { QsciScintilla::removeSelectedText(); }, true);
}

void ScriptEditor::undo() {
    endRun();
    SettlingScope settling(*this);
    QsciScintilla::undo();
}

void ScriptEditor::redo() {
    endRun();
    SettlingScope settling(*this);
    QsciScintilla::redo();
}

void ScriptEditor::insert(const QString& text) {
    endRun();
    SettlingScope settling(*this);
    QsciScintilla::insert(text);
}

void ScriptEditor::replaceSelectedText(const QString& text) {
    endRun();
    SettlingScope settling(*this);
    QsciScintilla::replaceSelectedText(text);
}

// ---------------------------------------------------------------- caret

long ScriptEditor::caretPosition() const {
    return SendScintilla(SCI_GETCURRENTPOS);
}

int ScriptEditor::caretVirtualSpace() const {
    return int(SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL));
}

int ScriptEditor::caretLine() const {
    return int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caretPosition())));
}

int ScriptEditor::columnOf(long position) const {
    // Counted here from the line's bytes: the library counts its columns a
    // byte at a time through the document, far slower on a line of
    // megabytes, where every key may ask.
    const int line = int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    return velmo::ColumnAt(lineText(line), std::size_t(position - start));
}

int ScriptEditor::caretColumn() const {
    return columnOf(caretPosition()) + caretVirtualSpace();
}

void ScriptEditor::setCaretPosition(long position, int virtualSpace, bool keepAnchor) {
    if (keepAnchor) {
        const long anchor = SendScintilla(SCI_GETANCHOR);
        const long anchorVirtual = SendScintilla(SCI_GETSELECTIONNANCHORVIRTUALSPACE, 0UL);
        SendScintilla(SCI_SETSELECTION, static_cast<unsigned long>(position), anchor);
        SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, anchorVirtual);
    } else {
        SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
    }
    SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0UL, virtualSpace);
    if (!keepAnchor)
        SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, virtualSpace);
    SendScintilla(SCI_SCROLLCARET);
    // Up and Down keep to the column the caret has been put at.
    SendScintilla(SCI_CHOOSECARETX);
}

ScriptEditor::Place ScriptEditor::placeAt(int line, int column) const {
    const std::string_view text = lineText(line);
    const std::size_t offset = velmo::OffsetAtColumn(text, column);
    const long position = SendScintilla(SCI_POSITIONFROMLINE, line) + long(offset);
    // Only a caret at the line end stands in virtual space; a column inside
    // a tab puts it before the tab.
    const bool atLineEnd = offset == text.size();
    return {position, atLineEnd ? std::max(0, column - velmo::ColumnAt(text, offset)) : 0};
}

void ScriptEditor::setCaret(int line, int column) {
    const Place place = placeAt(line, column);
    setCaretPosition(place.position, place.virtualSpace, false);
}

void ScriptEditor::applyLineEdit(int line, const velmo::LineEdit& edit) {
    if (edit.changesBytes()) {
        const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
        const long from = start + long(edit.from);
        const long to = start + long(edit.to);
        if (edit.insert.empty()) {
            // A plain deletion, so that consecutive Backspaces undo as one step.
            SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(from), to - from);
        } else {
            SendScintilla(SCI_BEGINUNDOACTION);
            SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
            SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(edit.insert.size()),
                          edit.insert.data());
            SendScintilla(SCI_ENDUNDOACTION);
        }
    }
    setCaret(line, edit.caretColumn);
}

void ScriptEditor::insertAtCaret(const QByteArray& text) {
    SendScintilla(SCI_BEGINUNDOACTION);
    long position = caretPosition();
    const int virtualSpace = caretVirtualSpace();
    QByteArray insertion(virtualSpace, ' ');
    insertion += text;
    if (!insertion.isEmpty()) {
        SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(position), position);
        SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(insertion.size()),
                      insertion.constData());
    }
    position += insertion.size();
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(position));
    SendScintilla(SCI_ENDUNDOACTION);
}

// ---------------------------------------------------------------- change tracking

void ScriptEditor::onModified(int position, int type, const char*, int length, int, int, int, int,
                              int, int) {
    // The gutter draws the line marks: it learns of new ones by painting.
    if (type & SC_MOD_CHANGEMARKER)
        gutter_->update();
    if (type & kAfterChangeNotices) {
        // Only while an assistive technology is active: the change is made.
        settleChanges();
        return;
    }
    if (!(type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    // The change told before this one is made by now.
    settleChanges();
    if (quiet_ > 0)
        return;
    const bool insertion = type & SC_MOD_BEFOREINSERT;
    PendingChange pending;
    pending.change.insertion = insertion;
    pending.change.performed = type & (SC_PERFORMED_USER | SC_PERFORMED_UNDO | SC_PERFORMED_REDO);
    pending.change.position = position;
    pending.change.length = length;
    pending.linesBefore = SendScintilla(SCI_GETLINECOUNT);
    pending.lengthAfter = SendScintilla(SCI_GETLENGTH) + (insertion ? length : -length);
    pending.touchesLines =
        settings_.trimTrailingBlanks && (type & SC_PERFORMED_USER) && verbatim_ == 0;
    pending_ = pending;
    if (settlingDepth_ == 0 && !settleTimer_.isActive())
        settleTimer_.start();
}

void ScriptEditor::settleChanges() {
    // Not between a notice and its change (a request for styles or a paint
    // from inside the library), and each change once.
    if (!pending_ || settling_ || SendScintilla(SCI_GETLENGTH) != pending_->lengthAfter)
        return;
    const PendingChange pending = *pending_;
    pending_.reset();
    settling_ = true;
    Change change = pending.change;
    change.linesAdded = SendScintilla(SCI_GETLINECOUNT) - pending.linesBefore;
    if (change.performed & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO)) {
        touchedFirst_ = touchedLast_ = -1;
    } else if (pending.touchesLines) {
        const int line =
            int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(change.position)));
        const int last = line + int(std::max(0L, change.linesAdded));
        touchedFirst_ = touchedFirst_ < 0 ? line : std::min(touchedFirst_, line);
        touchedLast_ = std::max(touchedLast_, last);
    }
    noLines_ = false;
    if (change.linesAdded != 0)
        updateGutter();
    settling_ = false;
    emit changeMade(change);
    emit changed();
}

bool ScriptEditor::event(QEvent* event) {
    // The editor is gone once a deferred delete is handled.
    if (event->type() == QEvent::DeferredDelete)
        return QsciScintilla::event(event);
    SettlingScope settling(*this);
    return QsciScintilla::event(event);
}

bool ScriptEditor::viewportEvent(QEvent* event) {
    SettlingScope settling(*this);
    return QsciScintilla::viewportEvent(event);
}

void ScriptEditor::runEditCommand(const std::function<void()>& command, bool group) {
    SettlingScope settling(*this);
    if (!settings_.trimTrailingBlanks) {
        command();
        return;
    }
    if (group)
        SendScintilla(SCI_BEGINUNDOACTION);
    command();
    // The lines to trim include those of the command's last change.
    settleChanges();
    trimTouchedLines();
    if (group)
        SendScintilla(SCI_ENDUNDOACTION);
}

void ScriptEditor::trimTouchedLines() {
    if (touchedFirst_ < 0)
        return;
    const int lines = int(SendScintilla(SCI_GETLINECOUNT));
    const int first = std::min(touchedFirst_, lines - 1);
    const int last = std::min(touchedLast_, lines - 1);
    touchedFirst_ = touchedLast_ = -1;
    // Columns cost time growing with the line: none are counted when no
    // line has blanks to trim.
    bool blanksAtAnEnd = false;
    for (int line = first; line <= last && !blanksAtAnEnd; ++line)
        blanksAtAnEnd = lineEndsInBlank(line);
    if (!blanksAtAnEnd)
        return;

    // The caret and the anchor keep their lines and columns; trimming only
    // turns the blanks they stood in or after into virtual space.
    const long caret = caretPosition();
    const long anchor = SendScintilla(SCI_GETANCHOR);
    const int caretLineNumber =
        int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
    int caretColumnNumber = caretColumn();
    const int anchorLine =
        int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(anchor)));
    const int anchorColumn =
        columnOf(anchor) + int(SendScintilla(SCI_GETSELECTIONNANCHORVIRTUALSPACE, 0UL));
    bool trimmed = false;

    for (int line = last; line >= first; --line) {
        const velmo::LineEdit edit = velmo::TrimTrailingBlanks(
            lineText(line), line == caretLineNumber ? caretColumnNumber : 0);
        if (!edit.changesBytes())
            continue;
        const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
        SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(start + long(edit.from)),
                      long(edit.to - edit.from));
        if (line == caretLineNumber)
            caretColumnNumber = edit.caretColumn;
        trimmed = true;
    }
    if (!trimmed)
        return;
    if (anchor == caret) {
        setCaret(caretLineNumber, caretColumnNumber);
        return;
    }
    const Place caretPlace = placeAt(caretLineNumber, caretColumnNumber);
    const Place anchorPlace = placeAt(anchorLine, anchorColumn);
    SendScintilla(SCI_SETSELECTION, static_cast<unsigned long>(caretPlace.position),
                  anchorPlace.position);
    SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0UL, caretPlace.virtualSpace);
    SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, anchorPlace.virtualSpace);
}

// ---------------------------------------------------------------- keys

void ScriptEditor::contextMenuEvent(QContextMenuEvent* event) {
    if (contextMenu_ != nullptr && !contextMenu_->isEmpty())
        contextMenu_->popup(event->globalPos());
    event->accept();
}

bool ScriptEditor::focusNextPrevChild(bool) {
    // Tab is the editor's key; it never moves the focus.
    return false;
}

namespace {

bool TextMayLeaveTrailingBlanks(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    case Qt::Key_Insert:
        return event->modifiers() & Qt::ShiftModifier; // paste
    default:
        break;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // Undo and redo are not edits of lines; everything else that Ctrl
        // does to the text (paste, cut, line commands) may be.
        return event->key() != Qt::Key_Z && event->key() != Qt::Key_Y &&
               event->key() != Qt::Key_C && event->key() != Qt::Key_A;
    }
    return false;
}

} // namespace

void ScriptEditor::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool shiftOnly = modifiers == Qt::ShiftModifier;
    const bool none = modifiers == Qt::NoModifier;
    const int key = event->key();
    continueRun(RunOf(event));
    // Where the key leaves the caret, for the run's next key.
    struct RunCaret {
        ScriptEditor& editor;
        ~RunCaret() {
            if (editor.run_ == Run::None)
                return;
            editor.runCaret_ = editor.caretPosition();
            editor.runVirtualSpace_ = editor.caretVirtualSpace();
        }
    } runCaret{*this};

    bool handled = false;
    if (key == Qt::Key_Tab && none) {
        runEditCommand([&] { handled = handleTab(false); }, true);
    } else if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && shiftOnly)) {
        runEditCommand([&] { handled = handleTab(true); }, true);
    } else if (key == Qt::Key_Backspace && none) {
        runEditCommand([&] { handled = handleBackspace(); }, backspaceMayLeaveTrailingBlanks());
    } else if (key == Qt::Key_Home && (none || shiftOnly)) {
        handled = handleHome(shiftOnly);
    } else if (key == Qt::Key_End && (none || shiftOnly)) {
        handled = handleEnd(shiftOnly);
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (none || shiftOnly)) {
        runEditCommand([&] { handleNewLine(); }, true);
        handled = true;
    } else if (key == Qt::Key_Space && (none || shiftOnly) && settings_.trimTrailingBlanks) {
        handled = moveCaretBeyondText(caretColumn() + 1);
    }
    if (handled) {
        event->accept();
        return;
    }

    bool group = false;
    if (settings_.trimTrailingBlanks) {
        group = TextMayLeaveTrailingBlanks(event);
        if (!group && !event->text().isEmpty() && event->text().at(0) >= QChar(' '))
            group = !SendScintilla(SCI_GETSELECTIONEMPTY) || lineEndsInBlank(caretLine());
    }
    runEditCommand(
        [&] {
            if (RunOf(event) == Run::Typing)
                fillVirtualSpaceWithTabs();
            QsciScintilla::keyPressEvent(event);
        },
        group);
}

ScriptEditor::Run ScriptEditor::RunOf(const QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Backspace)
        return Run::Backspace;
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Delete)
        return Run::Delete;
    if ((modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && !event->text().isEmpty() &&
        event->text().at(0) >= QChar(' ') && event->text().at(0) != QChar(0x7f))
        return Run::Typing;
    return Run::None;
}

void ScriptEditor::continueRun(Run kind) {
    if (kind != Run::None && kind == run_ && caretPosition() == runCaret_ &&
        caretVirtualSpace() == runVirtualSpace_)
        return;
    endRun();
    if (kind == Run::None || isReadOnly())
        return;
    SendScintilla(SCI_BEGINUNDOACTION);
    run_ = kind;
}

void ScriptEditor::endRun() {
    if (run_ == Run::None)
        return;
    run_ = Run::None;
    runCaret_ = -1;
    SendScintilla(SCI_ENDUNDOACTION);
}

void ScriptEditor::mousePressEvent(QMouseEvent* event) {
    endRun();
    QsciScintilla::mousePressEvent(event);
}

void ScriptEditor::focusOutEvent(QFocusEvent* event) {
    endRun();
    QsciScintilla::focusOutEvent(event);
}

void ScriptEditor::inputMethodEvent(QInputMethodEvent* event) {
    endRun();
    runEditCommand([&] { QsciScintilla::inputMethodEvent(event); }, true);
}

void ScriptEditor::dropEvent(QDropEvent* event) {
    endRun();
    runEditCommand([&] { QsciScintilla::dropEvent(event); }, true);
}

void ScriptEditor::setIndentWithTabs(bool on) {
    indentWith_ = on ? velmo::IndentWith::Tabs : velmo::IndentWith::Spaces;
}

void ScriptEditor::indentBlock(bool backwards) {
    const long caret = caretPosition();
    const long anchor = SendScintilla(SCI_GETANCHOR);
    const long start = std::min(caret, anchor);
    const long end = std::max(caret, anchor);
    const int first = int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));
    int last = int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
    // A selection that ends at a line's start does not take that line.
    if (last > first && SendScintilla(SCI_POSITIONFROMLINE, last) == end)
        --last;
    SendScintilla(SCI_BEGINUNDOACTION);
    for (int line = last; line >= first; --line) {
        const velmo::LineEdit edit = backwards ? velmo::UnindentLine(lineText(line))
                                               : velmo::IndentLine(lineText(line), indentWith_);
        if (!edit.changesBytes())
            continue;
        const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
        SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(lineStart + long(edit.from)),
                      lineStart + long(edit.to));
        SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(edit.insert.size()),
                      edit.insert.data());
    }
    SendScintilla(SCI_ENDUNDOACTION);
    // The whole lines stay selected, the caret on the side it was.
    const long blockStart = SendScintilla(SCI_POSITIONFROMLINE, first);
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    const long blockEnd = last + 1 < lines ? SendScintilla(SCI_POSITIONFROMLINE, last + 1)
                                           : SendScintilla(SCI_GETLENGTH);
    if (caret < anchor)
        SendScintilla(SCI_SETSELECTION, static_cast<unsigned long>(blockStart), blockEnd);
    else
        SendScintilla(SCI_SETSELECTION, static_cast<unsigned long>(blockEnd), blockStart);
}

void ScriptEditor::fillVirtualSpaceWithTabs() {
    const int virtualSpace = caretVirtualSpace();
    if (indentWith_ != velmo::IndentWith::Tabs || virtualSpace == 0 ||
        !SendScintilla(SCI_GETSELECTIONEMPTY))
        return;
    const int line = caretLine();
    const int width = velmo::LineWidth(lineText(line));
    const std::string fill = velmo::IndentationBytes(width, width + virtualSpace, indentWith_);
    const long position = caretPosition();
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(position), position);
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(fill.size()), fill.data());
    setCaret(line, width + virtualSpace);
}

bool ScriptEditor::handleTab(bool backwards) {
    const bool hasSelection = !SendScintilla(SCI_GETSELECTIONEMPTY);
    if (backwards) {
        if (settings_.blockIndent && hasSelection) {
            indentBlock(true);
            return true;
        }
        const int line = caretLine();
        applyLineEdit(line, velmo::Unindent(lineText(line), caretColumn(), settings_.blockIndent,
                                            indentWith_));
        return true;
    }
    if (hasSelection) {
        const long caret = caretPosition();
        const long anchor = SendScintilla(SCI_GETANCHOR);
        const long firstLine = SendScintilla(SCI_LINEFROMPOSITION,
                                             static_cast<unsigned long>(std::min(caret, anchor)));
        const long lastLine = SendScintilla(SCI_LINEFROMPOSITION,
                                            static_cast<unsigned long>(std::max(caret, anchor)));
        if (settings_.blockIndent && firstLine != lastLine) {
            indentBlock(false);
            return true;
        }
        // Otherwise the selection is replaced by the blanks of one Tab.
        SendScintilla(SCI_REPLACESEL, "");
    }
    const int line = caretLine();
    applyLineEdit(line, velmo::SmartTab(lineSource(), line, lineText(line), caretColumn(),
                                        settings_.trimTrailingBlanks, indentWith_));
    return true;
}

bool ScriptEditor::handleBackspace() {
    if (!SendScintilla(SCI_GETSELECTIONEMPTY))
        return false;
    const int line = caretLine();
    const std::optional<velmo::LineEdit> edit =
        velmo::SmartBackspace(lineSource(), line, lineText(line), caretColumn());
    if (!edit)
        return false;
    applyLineEdit(line, *edit);
    return true;
}

bool ScriptEditor::handleHome(bool extend) {
    if (settings_.homeToggles)
        return false; // QScintilla's Home already toggles (first non-blank, column 1)
    SendScintilla(extend ? SCI_HOMEEXTEND : SCI_HOME);
    return true;
}

bool ScriptEditor::handleEnd(bool extend) {
    const int line = caretLine();
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
    const std::string_view text = lineText(line);
    const long lastNonBlank = lineStart + long(velmo::TextEnd(text));
    const long lineEnd = lineStart + long(text.size());
    const bool atLastNonBlank = caretPosition() == lastNonBlank && caretVirtualSpace() == 0;
    setCaretPosition(atLastNonBlank ? lineEnd : lastNonBlank, 0, extend);
    return true;
}

void ScriptEditor::handleNewLine() {
    SendScintilla(SCI_NEWLINE);
    const int line = caretLine();
    applyLineEdit(line, velmo::IndentNewLine(lineSource(), line, lineText(line),
                                             settings_.trimTrailingBlanks, indentWith_));
}

bool ScriptEditor::moveCaretBeyondText(int column) {
    if (!SendScintilla(SCI_GETSELECTIONEMPTY))
        return false;
    const int line = caretLine();
    const std::optional<velmo::LineEdit> edit =
        velmo::CaretBeyondText(lineText(line), caretColumn(), column);
    if (!edit)
        return false;
    applyLineEdit(line, *edit);
    return true;
}

bool ScriptEditor::backspaceMayLeaveTrailingBlanks() const {
    if (!settings_.trimTrailingBlanks)
        return false;
    const int line = caretLine();
    const long offset = caretPosition() - SendScintilla(SCI_POSITIONFROMLINE, line);
    return velmo::BackspaceMayLeaveTrailingBlanks(lineText(line), std::size_t(offset),
                                                  !SendScintilla(SCI_GETSELECTIONEMPTY));
}
