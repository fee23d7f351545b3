/*
 * Turns the editor's colouring requests into styled bytes while keeping a record of line states in
 * step with the text. A notice before a change, or linesReplacing(), leaves a pending change in
 * coming_; the next call that finds the document at the promised length passes it on to lines_.
 * styleText() first brings that record into step, then narrows the request if the view has jumped,
 * and colourLines() walks the lines that lines_ hands out, tokenizes them and sends their styles
 * in batches. Lines skipped by a jump are coloured from eventFilter() before a paint, or by
 * colourWaitingLines(). The editor's end-styled position is shared by all these paths, so each
 * must leave it where the next request should start.
 */
#include "editing/ScriptLexer.h"

#include "core/Lines.h"
#include "editing/TwinStyles.h"
#include "editing/WordChars.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace velmo {

namespace {

using Sci = QsciScintillaBase;

long Send(const QsciScintilla* editor, unsigned int message, long wParam = 0, long lParam = 0) {
    return editor->SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

// Bytes fetched from the editor at a time, and styles handed over at a time.
constexpr long TextPiece = 64 * 1024;
constexpr std::size_t StylePiece = 1024 * 1024;

// A shown view that asks for more lines than this above its first line has
// jumped; those lines wait.
constexpr long JumpLines = 1000;
// The pass over the line heads copies this many lines of text at a time.
constexpr long PassLines = 64 * 1024;

} // namespace

QFont ScriptTextFont() {
    if (QFontDatabase::hasFamily(QStringLiteral("Courier New")))
        return QFont(QStringLiteral("Courier New"), 10);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}

ScriptLexer::ScriptLexer(QObject* parent)
    : ScriptLexer(ScriptTokenizer::builtIn(), BuiltInColourScheme(), ScriptTextFont(),
                  QGuiApplication::palette(), parent) {}

ScriptLexer::ScriptLexer(const ScriptTokenizer& tokenizer, const ColourScheme& scheme,
                         const QFont& baseFont, const QPalette& palette, QObject* parent)
    : QsciLexerCustom(parent), tokenizer_(tokenizer), scheme_(scheme), baseFont_(baseFont),
      palette_(palette), lines_(tokenizer) {
    setDefaultFont(baseFont_);
    setDefaultColor(colour(scheme_.defaultStyle.foreground));
    setDefaultPaper(colour(scheme_.defaultStyle.background));
}

const char* ScriptLexer::language() const {
    return scheme_.name.c_str();
}

// An empty string tells the editor that a style number is not in use, so a new style needs a name
// here to be set up at all.
QString ScriptLexer::description(int style) const {
    // A twin is described as its style, so that the editor sets it up too.
    style = BaseStyle(style);
    switch (style) {
    case static_cast<int>(StyleId::Default):
        return QStringLiteral("Default");
    case static_cast<int>(StyleId::New):
        return QString::fromLatin1(scheme_.newRange.name);
    case static_cast<int>(StyleId::Comment):
        return QString::fromLatin1(scheme_.comment.name);
    case static_cast<int>(StyleId::Numbers):
        return QString::fromLatin1(scheme_.numbers.name);
    case static_cast<int>(StyleId::Braces):
        return QString::fromLatin1(scheme_.braces.name);
    case static_cast<int>(StyleId::Directive):
        return QStringLiteral("Directive");
    default:
        for (const KeywordList& list : scheme_.keywordLists)
            if (static_cast<int>(list.id) == style)
                return QString::fromLatin1(list.name);
        return QString();
    }
}

// Palette colours come from the copy taken at construction, so a later change of the application's
// palette does not reach them. An Rgb value holds red in its highest byte: 0xa05000 gives red 160,
// green 80 and blue 0.
QColor ScriptLexer::colour(const SchemeColour& colour) const {
    switch (colour.source) {
    case SchemeColour::Source::WindowText:
        return palette_.color(QPalette::Text);
    case SchemeColour::Source::Window:
        return palette_.color(QPalette::Base);
    case SchemeColour::Source::Rgb:
        break;
    }
    return QColor::fromRgb(colour.rgb >> 16 & 0xff, colour.rgb >> 8 & 0xff, colour.rgb & 0xff);
}

QColor ScriptLexer::defaultColor(int style) const {
    style = BaseStyle(style);
    if (style < 0 || style >= StyleCount)
        return QsciLexerCustom::defaultColor(style);
    return colour(StyleOf(scheme_, static_cast<StyleId>(style)).foreground);
}

QColor ScriptLexer::defaultPaper(int style) const {
    style = BaseStyle(style);
    if (style < 0 || style >= StyleCount)
        return QsciLexerCustom::defaultPaper(style);
    return colour(StyleOf(scheme_, static_cast<StyleId>(style)).background);
}

// Starts from a fresh copy of the base font each time, so the bold, italic or underline of one
// style cannot leak into the next. Family and size stay those of baseFont_.
QFont ScriptLexer::defaultFont(int style) const {
    style = BaseStyle(style);
    if (style < 0 || style >= StyleCount)
        return QsciLexerCustom::defaultFont(style);
    const SchemeStyle scheme = StyleOf(scheme_, static_cast<StyleId>(style));
    QFont font = baseFont_;
    font.setBold(scheme.bold);
    font.setItalic(scheme.italic);
    font.setUnderline(scheme.underline);
    return font;
}

bool ScriptLexer::defaultEolFill(int) const {
    return false;
}

const char* ScriptLexer::wordCharacters() const {
    return WordChars().c_str();
}

int ScriptLexer::StyleAt(const QsciScintilla& editor, long position) {
    return BaseStyle(static_cast<int>(Send(&editor, Sci::SCI_GETSTYLEAT, position)));
}

// The old editor must be let go before the base class call, since editor() returns the new one
// afterwards. Without the disconnect, edits in the old document would still be recorded against
// the lines of the new one. With no editor the record falls back to a single line and a length of
// 0.
void ScriptLexer::setEditor(QsciScintilla* editor) {
    if (QsciScintilla* previous = this->editor()) {
        disconnect(previous, &QsciScintillaBase::SCN_MODIFIED, this, &ScriptLexer::documentChanged);
        previous->viewport()->removeEventFilter(this);
    }
    QsciLexerCustom::setEditor(editor);
    lines_.reset(editor ? Send(editor, Sci::SCI_GETLINECOUNT) : 1);
    coming_.reset();
    expectedLength_ = editor ? Send(editor, Sci::SCI_GETLENGTH) : 0;
    slowLineTold_ = -1;
    if (editor) {
        connect(editor, &QsciScintillaBase::SCN_MODIFIED, this, &ScriptLexer::documentChanged);
        editor->viewport()->installEventFilter(this);
    }
}

RangeState ScriptLexer::endState(int line) const {
    QsciScintilla* const ed = editor();
    if (!ed)
        return RangeState::Main;
    takeInChange();
    // A last line that starts at the document's end is empty. The call for the line above goes one
    // level deep at most, because that line is no longer the last.
    if (line == Send(ed, Sci::SCI_GETLINECOUNT) - 1 &&
        Send(ed, Sci::SCI_POSITIONFROMLINE, line) == Send(ed, Sci::SCI_GETLENGTH))
        return line > 0 ? endState(line - 1) : RangeState::Main;
    return lines_.endState(line);
}

// A line number at or past the line count gives the document's length, so lineStart(line + 1) is
// the end of `line` even for the last one. The caller must make sure there is an editor.
long ScriptLexer::lineStart(long line) const {
    QsciScintilla* const ed = editor();
    return line < Send(ed, Sci::SCI_GETLINECOUNT) ? Send(ed, Sci::SCI_POSITIONFROMLINE, line)
                                                  : Send(ed, Sci::SCI_GETLENGTH);
}

void ScriptLexer::documentChanged(int position, int type, const char*, int length, int) {
    QsciScintilla* const ed = editor();
    if (!ed)
        return;
    auto lineOf = [ed](long at) { return Send(ed, Sci::SCI_LINEFROMPOSITION, at); };
    if (type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE)) {
        // The lines the change replaces, in the numbering before it: the
        // line ends around them may merge or split ("\r" and "\n"), so the
        // lines after the change cannot tell.
        const bool insertion = type & Sci::SC_MOD_BEFOREINSERT;
        // An insertion touches the one line it lands in, a deletion the lines from its first byte
        // to the place just after its last. Deleting 5 bytes at position 10 of a 100-byte text
        // reports the lines of positions 10 and 15 and a coming length of 95.
        changeComing(lineOf(position), lineOf(insertion ? position : position + length),
                     Send(ed, Sci::SCI_GETLENGTH) + (insertion ? length : -length));
    } else if ((type & Sci::SC_MOD_CHANGESTYLE) && !styling_) {
        // Styles set by someone else: nothing from there on is ours any more.
        takeInChange();
        // The line number is in the numbering after the last change, which is why that change is
        // taken in first. The end-styled position is only ever moved back here: moving it forward
        // would make the editor skip text it has yet to ask for.
        const long line = lineOf(position);
        lines_.stylesLostFrom(line);
        const long start = lineStart(line);
        if (Send(ed, Sci::SCI_GETENDSTYLED) > start)
            startStyling(static_cast<int>(start));
    }
}

void ScriptLexer::linesReplacing(long first, long last, long lengthAfter) {
    slowLineTold_ = -1;
    if (editor())
        changeComing(first, last, lengthAfter);
}

void ScriptLexer::changeComing(long first, long last, long lengthAfter) {
    QsciScintilla* const ed = editor();
    // The change told before this one has been made by now.
    takeInChange();
    // Still pending after the call above means that the document does not have the promised
    // length. keepInStep() then either finds the text as it was, and the old notice is simply
    // overwritten below, or starts the record afresh.
    if (coming_)
        keepInStep();
    coming_ = ComingChange{first, last, Send(ed, Sci::SCI_GETLINECOUNT), lengthAfter};
    // The editor counts the text before a change as styled, but the first
    // replaced line may start before the changed place: have it asked for
    // again.
    const long firstStart = lineStart(first);
    if (Send(ed, Sci::SCI_GETENDSTYLED) > firstStart)
        startStyling(static_cast<int>(firstStart));
}

// The document reaching the promised length is the sign that the change has been made. The lines
// added are the difference in line count: 10 before and 12 now means 2 more, and a negative number
// means lines were removed. This is const because queries such as endState() need it as well.
void ScriptLexer::takeInChange() const {
    QsciScintilla* const ed = editor();
    if (!coming_ || !ed || Send(ed, Sci::SCI_GETLENGTH) != coming_->lengthAfter)
        return;
    lines_.replaced(coming_->first, coming_->last,
                    Send(ed, Sci::SCI_GETLINECOUNT) - coming_->linesBefore);
    expectedLength_ = coming_->lengthAfter;
    coming_.reset();
}

bool ScriptLexer::inStep() const {
    QsciScintilla* const ed = editor();
    takeInChange();
    return !coming_ && Send(ed, Sci::SCI_GETLENGTH) == expectedLength_ &&
           Send(ed, Sci::SCI_GETLINECOUNT) == lines_.lineCount();
}

void ScriptLexer::keepInStep() {
    if (inStep())
        return;
    // Between a change told and the change made, the lines still describe
    // the text as it is.
    if (coming_ && Send(editor(), Sci::SCI_GETLENGTH) == expectedLength_ &&
        Send(editor(), Sci::SCI_GETLINECOUNT) == lines_.lineCount())
        return;
    // Nothing tells which lines changed, so the whole record is dropped, along with any pending
    // change numbered against the old text.
    lines_.reset(Send(editor(), Sci::SCI_GETLINECOUNT));
    coming_.reset();
    expectedLength_ = Send(editor(), Sci::SCI_GETLENGTH);
    slowLineTold_ = -1;
}

// Serves lines from a window of text held in text_, so that not every line costs a call to the
// editor. A miss fetches from `from` onwards: for 1000 to 1050 in a 200000-byte text it reads up
// to 66536, while a line longer than TextPiece is still fetched whole. The pointer holds until the
// next miss or until text_ is cleared.
const char* ScriptLexer::textAt(long from, long to) {
    const long have = textFrom_ + static_cast<long>(text_.size());
    if (from < textFrom_ || to > have) {
        const long length = Send(editor(), Sci::SCI_GETLENGTH);
        const long until = std::max(to, std::min(from + TextPiece, length));
        // One byte more than the text, because the editor ends the copied range with a zero byte;
        // the second resize drops it again.
        text_.resize(static_cast<std::size_t>(until - from) + 1);
        editor()->SendScintilla(Sci::SCI_GETTEXTRANGE, from, until, text_.data());
        text_.resize(static_cast<std::size_t>(until - from));
        textFrom_ = from;
    }
    return text_.data() + (from - textFrom_);
}

// The editor places these styles at its current styling position and moves that position past
// them, so successive batches join up without another startStyling().
void ScriptLexer::flushStyles() {
    if (!styles_.empty())
        editor()->SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<uintptr_t>(styles_.size()),
                                static_cast<const char*>(styles_.data()));
    styles_.clear();
}

void ScriptLexer::styleText(int start, int end) {
    QsciScintilla* const ed = editor();
    if (!ed)
        return;
    // The hook comes before keepInStep() because it may report a change; the other way round, that
    // change would look like an untold one and cost the whole record.
    if (beforeColouring_)
        beforeColouring_();
    keepInStep();
    long first = Send(ed, Sci::SCI_LINEFROMPOSITION, start);
    const long last = Send(ed, Sci::SCI_LINEFROMPOSITION, end);
    if (ed->isVisible()) {
        const long firstVisible = Send(ed, Sci::SCI_GETFIRSTVISIBLELINE);
        const long top = Send(ed, Sci::SCI_DOCLINEFROMVISIBLE, firstVisible);
        const long bottom =
            Send(ed, Sci::SCI_DOCLINEFROMVISIBLE, firstVisible + Send(ed, Sci::SCI_LINESONSCREEN));
        // The view has jumped: colour what it shows; the lines above it
        // wait until they are painted.
        if (top - first > JumpLines && top <= last && last <= bottom + 1) {
            lines_.passedOver(first, top);
            first = top;
        }
    }
    colourLines(first, last);
}

void ScriptLexer::followRangeStateTo(long line) {
    // In pieces of lines, so that no more than a piece of the text is copied
    // at a time.
    while (lines_.knownStates() < line) {
        const long from = lines_.knownStates();
        const long to = std::min(line, from + PassLines);
        const long start = lineStart(from);
        const long end = lineStart(to);
        text_.resize(static_cast<std::size_t>(end - start) + 1);
        editor()->SendScintilla(Sci::SCI_GETTEXTRANGE, start, end, text_.data());
        lines_.followRangeState(to, std::string_view(text_.data(), text_.size() - 1));
    }
    // text_ was borrowed as a scratch buffer here, so it is emptied to keep textAt() from taking
    // the leftover bytes for its window.
    text_.clear();
    textFrom_ = 0;
}

// The start state of `first` has to be known before the walk begins. The text window is cleared as
// well, since the document may have changed since the last call.
void ScriptLexer::colourLines(long first, long last) {
    followRangeStateTo(first);
    styling_ = true;
    text_.clear();
    styles_.clear();
    long next = -1; // the line the editor's styling stands at
    for (std::optional<LineStates::Step> step = lines_.begin(first, last); step;) {
        const long from = lineStart(step->line);
        // After a gap, the styles gathered so far belong to the earlier place and must go out
        // before the styling position moves. The initial -1 makes the first line take this path
        // too.
        if (step->line != next) {
            flushStyles();
            startStyling(static_cast<int>(from));
        }
        const long to = lineStart(step->line + 1);
        const std::string_view line =
            StripLineEnd(std::string_view(textAt(from, to), static_cast<std::size_t>(to - from)));
        const RangeState end = tokenizer_.tokenizeLine(line, step->start, tokens_);
        ++tokenizedLines_;

        // Every byte of the line starts out as Default and the tokens are painted over that. For
        // "abc" with a "\r\n" ending, 5 bytes are added, the tokens cover 3 and the line end stays
        // Default.
        const std::size_t base = styles_.size();
        styles_.resize(base + static_cast<std::size_t>(to - from),
                       static_cast<char>(StyleId::Default));
        for (const Token& token : tokens_)
            std::memset(styles_.data() + base + token.start, static_cast<int>(token.style),
                        token.length);
        // Twins are written into the buffer in place, so this must happen before the batch is
        // flushed.
        if (line.size() > TwinLineLength)
            cutLongLine(step->line, line, styles_.data() + base);
        if (styles_.size() >= StylePiece)
            flushStyles();
        next = step->line + 1;
        // The end state just found lets lines_ decide whether the next line is still right or has
        // to be coloured as well.
        step = lines_.next(end);
    }
    flushStyles();
    // Lines passed over with current styles count as styled too.
    const long passed = lineStart(lines_.colouredTo());
    if (Send(editor(), Sci::SCI_GETENDSTYLED) != passed)
        startStyling(static_cast<int>(passed));
    styling_ = false;
}

// The position cache is only ever enlarged, so a bigger one set elsewhere is kept. slowLineTold_
// stops repeated colouring of the same line, as while typing in it, from emitting the signal each
// time.
void ScriptLexer::cutLongLine(long line, std::string_view text, char* styles) {
    QsciScintilla* const ed = editor();
    if (Send(ed, Sci::SCI_GETPOSITIONCACHE) < static_cast<long>(LongLineCacheEntries))
        Send(ed, Sci::SCI_SETPOSITIONCACHE, static_cast<long>(LongLineCacheEntries));
    if (TwinPiecesRepeat(text, std::string_view(styles, text.size()), LongLineCacheEntries)) {
        CutIntoTwinPieces(text, styles);
    } else if (text.size() >= SlowLineLength && line != slowLineTold_) {
        slowLineTold_ = line;
        emit slowLongLine(line, static_cast<long>(text.size()));
    }
}

long ScriptLexer::firstWaitingLine() const {
    QsciScintilla* const ed = editor();
    if (!ed || !inStep())
        return -1;
    const long line = lines_.nextUnstyled(0);
    // An unstyled line counts as waiting only when it lies above the line where the editor's
    // styling ends; further down, the editor will still ask for it by itself.
    return line < Send(ed, Sci::SCI_LINEFROMPOSITION, Send(ed, Sci::SCI_GETENDSTYLED)) ? line : -1;
}

// colourLines() leaves the end-styled position just after the lines it went through. Left there,
// the editor would ask again for everything below, although it was already styled, so the old
// position is put back.
void ScriptLexer::colourWaiting(long first, long last) {
    const long endStyled = Send(editor(), Sci::SCI_GETENDSTYLED);
    colourLines(first, last);
    startStyling(static_cast<int>(endStyled));
}

bool ScriptLexer::hasWaitingLines() const {
    return firstWaitingLine() >= 0;
}

void ScriptLexer::colourWaitingLines() {
    const long line = firstWaitingLine();
    if (line >= 0)
        colourWaiting(
            line,
            Send(editor(), Sci::SCI_LINEFROMPOSITION, Send(editor(), Sci::SCI_GETENDSTYLED)) - 1);
}

bool ScriptLexer::eventFilter(QObject* watched, QEvent* event) {
    // Before a paint, the shown lines get their colours if waiting lines
    // above or among them leave those in doubt.
    if (event->type() == QEvent::Paint && editor() && watched == editor()->viewport()) {
        const long waiting = firstWaitingLine();
        if (waiting >= 0) {
            QsciScintilla* const ed = editor();
            const long firstVisible = Send(ed, Sci::SCI_GETFIRSTVISIBLELINE);
            const long top = Send(ed, Sci::SCI_DOCLINEFROMVISIBLE, firstVisible);
            const long bottom = Send(ed, Sci::SCI_DOCLINEFROMVISIBLE,
                                     firstVisible + Send(ed, Sci::SCI_LINESONSCREEN));
            const long endStyledLine =
                Send(ed, Sci::SCI_LINEFROMPOSITION, Send(ed, Sci::SCI_GETENDSTYLED));
            if (waiting <= bottom && top < endStyledLine)
                colourWaiting(std::max(top, waiting), std::min(bottom, endStyledLine - 1));
        }
    }
    return QsciLexerCustom::eventFilter(watched, event);
}

} // namespace velmo
