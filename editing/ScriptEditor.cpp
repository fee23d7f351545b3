#include "editing/ScriptEditor.h"

#include "editing/Indentation.h"
#include "editing/ScriptLexer.h"
#include "editing/WordChars.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <functional>

namespace {

constexpr int kRightMarginColumn = 80;
constexpr int kScrollColumns = 256;

} // namespace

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
// own handling of a notice counts the characters from the start of the
// document to the change, so appending line after line would cost time
// growing with the square of the text. Each such change tells the lexer
// which lines it replaces instead.
class ScriptEditor::QuietScope {
public:
    explicit QuietScope(ScriptEditor& editor)
        : editor_(editor), mask_(editor.SendScintilla(SCI_GETMODEVENTMASK)) {
        ++editor_.quiet_;
        editor_.SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    }
    ~QuietScope() {
        editor_.SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask_));
        --editor_.quiet_;
    }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    ScriptEditor& editor_;
    long mask_;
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
    setUtf8(false);
    // Both editors colour the script language with the one shared scheme;
    // each needs a lexer of its own.
    lexer_ = new velmo::ScriptLexer(this);
    setLexer(lexer_);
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
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { gutter_->update(); });
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int value) {
        QToolTip::showText(QCursor::pos(), QStringLiteral("Line %1").arg(value + 1), this);
    });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [] { QToolTip::hideText(); });
    updateGutter();
}

ScriptEditor::~ScriptEditor() = default;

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
    const char* data = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return std::string_view(data + start, std::size_t(end - start));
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
    QuietScope quiet(*this);
    lexer_->linesReplacing(0, SendScintilla(SCI_GETLINECOUNT) - 1, text.size());
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    if (!text.isEmpty())
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.constData());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0UL);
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
    ++verbatim_;
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    SendScintilla(SCI_ENDUNDOACTION);
    --verbatim_;
}

void ScriptEditor::cut() {
    runEditCommand([this] { QsciScintilla::cut(); }, true);
}

void ScriptEditor::paste() {
    runEditCommand([this] { QsciScintilla::paste(); }, true);
}

void ScriptEditor::removeSelectedText() {
    runEditCommand([this] { QsciScintilla::removeSelectedText(); }, true);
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

int ScriptEditor::caretColumn() const {
    return int(SendScintilla(SCI_GETCOLUMN, static_cast<unsigned long>(caretPosition()))) +
           caretVirtualSpace();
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
    const long position =
        SendScintilla(SCI_FINDCOLUMN, static_cast<unsigned long>(line), long(column));
    const int reached = int(SendScintilla(SCI_GETCOLUMN, static_cast<unsigned long>(position)));
    // Only a caret at the line end stands in virtual space; a column inside
    // a tab puts it before the tab.
    const bool atLineEnd =
        position == SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    return {position, atLineEnd ? std::max(0, column - reached) : 0};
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

void ScriptEditor::onModified(int position, int type, const char*, int, int linesAdded, int, int,
                              int, int, int) {
    // The gutter draws the line marks: it learns of new ones by painting.
    if (type & SC_MOD_CHANGEMARKER)
        gutter_->update();
    if (!(type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
        return;
    if (quiet_ > 0)
        return;
    if (type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO)) {
        touchedFirst_ = touchedLast_ = -1;
    } else if (settings_.trimTrailingBlanks && (type & SC_PERFORMED_USER) && verbatim_ == 0) {
        const int line =
            int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
        const int last = line + std::max(0, linesAdded);
        touchedFirst_ = touchedFirst_ < 0 ? line : std::min(touchedFirst_, line);
        touchedLast_ = std::max(touchedLast_, last);
    }
    noLines_ = false;
    if (linesAdded != 0)
        updateGutter();
    emit changed();
}

void ScriptEditor::runEditCommand(const std::function<void()>& command, bool group) {
    if (!settings_.trimTrailingBlanks) {
        command();
        return;
    }
    if (group)
        SendScintilla(SCI_BEGINUNDOACTION);
    command();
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

    // The caret and the anchor keep their lines and columns; trimming only
    // turns the blanks they stood in or after into virtual space.
    const long caret = caretPosition();
    const long anchor = SendScintilla(SCI_GETANCHOR);
    const int caretLineNumber =
        int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
    int caretColumnNumber = caretColumn();
    const int anchorLine =
        int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(anchor)));
    const int anchorColumn = int(SendScintilla(SCI_GETCOLUMN, static_cast<unsigned long>(anchor)) +
                                 SendScintilla(SCI_GETSELECTIONNANCHORVIRTUALSPACE, 0UL));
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
        if (!group && !event->text().isEmpty() && event->text().at(0) >= QChar(' ')) {
            const std::string_view line = lineText(caretLine());
            group = !SendScintilla(SCI_GETSELECTIONEMPTY) ||
                    (!line.empty() && velmo::IsBlank(line.back()));
        }
    }
    runEditCommand([&] { QsciScintilla::keyPressEvent(event); }, group);
}

void ScriptEditor::inputMethodEvent(QInputMethodEvent* event) {
    runEditCommand([&] { QsciScintilla::inputMethodEvent(event); }, true);
}

void ScriptEditor::dropEvent(QDropEvent* event) {
    runEditCommand([&] { QsciScintilla::dropEvent(event); }, true);
}

bool ScriptEditor::handleTab(bool backwards) {
    const bool hasSelection = !SendScintilla(SCI_GETSELECTIONEMPTY);
    if (backwards) {
        if (settings_.blockIndent && hasSelection) {
            SendScintilla(SCI_BACKTAB);
            return true;
        }
        const int line = caretLine();
        applyLineEdit(line, velmo::Unindent(lineText(line), caretColumn(), settings_.blockIndent));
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
            SendScintilla(SCI_TAB);
            return true;
        }
        // Otherwise the selection is replaced by the blanks of one Tab.
        SendScintilla(SCI_REPLACESEL, "");
    }
    const int line = caretLine();
    applyLineEdit(line, velmo::SmartTab(lineSource(), line, lineText(line), caretColumn(),
                                        settings_.trimTrailingBlanks));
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
                                             settings_.trimTrailingBlanks));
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
