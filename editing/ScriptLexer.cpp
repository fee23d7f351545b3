#include "editing/ScriptLexer.h"

#include "core/Lines.h"
#include "editing/WordChars.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstring>

namespace velmo {

namespace {

using Sci = QsciScintillaBase;

long Send(const QsciScintilla* editor, unsigned int message, long wParam = 0, long lParam = 0) {
    return editor->SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

// A line state holds the colouring state at the line's end in bit 0 and the
// one it started with in bit 1, so the main rules throughout give 0, the
// editor's value for a line never coloured.
int PackStates(RangeState start, RangeState end) {
    return static_cast<int>(end) | static_cast<int>(start) << 1;
}

RangeState EndOf(long lineState) {
    return static_cast<RangeState>(lineState & 1);
}

RangeState StartOf(long lineState) {
    return static_cast<RangeState>(lineState >> 1 & 1);
}

// Bytes fetched from the editor at a time, and styles handed over at a time.
constexpr long TextPiece = 64 * 1024;
constexpr std::size_t StylePiece = 1024 * 1024;

// A shown view that asks for more lines than this above its first line has
// jumped; those lines wait. Waiting lines are coloured this many at a time,
// for about this many milliseconds in each idle step.
constexpr long JumpLines = 1000;
constexpr long WaitingStep = 2000;
constexpr qint64 WaitingStepMs = 5;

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
      palette_(palette) {
    setDefaultFont(baseFont_);
    setDefaultColor(colour(scheme_.defaultStyle.foreground));
    setDefaultPaper(colour(scheme_.defaultStyle.background));
    waitingTimer_.setSingleShot(true);
    waitingTimer_.setInterval(0);
    connect(&waitingTimer_, &QTimer::timeout, this, &ScriptLexer::colourWaitingStep);
}

const char* ScriptLexer::language() const {
    return scheme_.name.c_str();
}

QString ScriptLexer::description(int style) const {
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
    default:
        for (const KeywordList& list : scheme_.keywordLists)
            if (static_cast<int>(list.id) == style)
                return QString::fromLatin1(list.name);
        return QString();
    }
}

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
    if (style < 0 || style >= StyleCount)
        return QsciLexerCustom::defaultColor(style);
    return colour(scheme_.style(static_cast<StyleId>(style)).foreground);
}

QColor ScriptLexer::defaultPaper(int style) const {
    if (style < 0 || style >= StyleCount)
        return QsciLexerCustom::defaultPaper(style);
    return colour(scheme_.style(static_cast<StyleId>(style)).background);
}

QFont ScriptLexer::defaultFont(int style) const {
    if (style < 0 || style >= StyleCount)
        return QsciLexerCustom::defaultFont(style);
    const SchemeStyle& scheme = scheme_.style(static_cast<StyleId>(style));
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

void ScriptLexer::setEditor(QsciScintilla* editor) {
    if (QsciScintilla* previous = this->editor()) {
        disconnect(previous, &QsciScintillaBase::SCN_MODIFIED, this, &ScriptLexer::documentChanged);
        previous->viewport()->removeEventFilter(this);
    }
    QsciLexerCustom::setEditor(editor);
    changed_ = ChangedLines();
    knownLength_ = editor ? Send(editor, Sci::SCI_GETLENGTH) : 0;
    changePending_ = false;
    waitingTimer_.stop();
    if (editor) {
        connect(editor, &QsciScintillaBase::SCN_MODIFIED, this, &ScriptLexer::documentChanged);
        editor->viewport()->installEventFilter(this);
    }
}

RangeState ScriptLexer::endState(int line) const {
    return editor() ? EndOf(Send(editor(), Sci::SCI_GETLINESTATE, line)) : RangeState::Main;
}

void ScriptLexer::documentChanged(int position, int type, const char*, int length, int linesAdded) {
    QsciScintilla* const ed = editor();
    if (!ed)
        return;
    auto lineOf = [ed](long at) { return Send(ed, Sci::SCI_LINEFROMPOSITION, at); };
    if (type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE)) {
        // The lines the change will replace, in the numbering before it: the
        // line ends around them may merge or split ("\r" and "\n"), so the
        // lines after the change cannot tell.
        replacedFirst_ = lineOf(position);
        replacedLast_ =
            type & Sci::SC_MOD_BEFOREDELETE ? lineOf(position + length) : replacedFirst_;
        changePending_ = true;
    } else if (type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)) {
        long first = replacedFirst_;
        if (changePending_) {
            changed_.replaced(replacedFirst_, replacedLast_, linesAdded);
        } else {
            first = std::max(lineOf(position) - 1, 0L);
            changed_.markFrom(first);
        }
        changePending_ = false;
        knownLength_ = Send(ed, Sci::SCI_GETLENGTH);
        // The editor counts the text before the changed position as styled,
        // but the first changed line may start before it (a line end that
        // merged, a deletion at the end): have it asked for again.
        const long firstStart = Send(ed, Sci::SCI_POSITIONFROMLINE, first);
        if (Send(ed, Sci::SCI_GETENDSTYLED) > firstStart)
            startStyling(static_cast<int>(firstStart));
        // The editor never asks for an empty last line; when the change
        // leaves one behind the styled text, it takes the state of the line
        // above.
        const long last = Send(ed, Sci::SCI_GETLINECOUNT) - 1;
        if (last > 0 && Send(ed, Sci::SCI_POSITIONFROMLINE, last) == knownLength_ &&
            Send(ed, Sci::SCI_GETENDSTYLED) >= knownLength_ && last - 1 < currentLines(true)) {
            const RangeState state = EndOf(Send(ed, Sci::SCI_GETLINESTATE, last - 1));
            Send(ed, Sci::SCI_SETLINESTATE, last, PackStates(state, state));
            changed_.coloured(last, last + 1);
        }
    } else if ((type & Sci::SC_MOD_CHANGESTYLE) && !styling_) {
        // Styles set by someone else: nothing from there on is ours any more.
        const long line = lineOf(position);
        changed_.markFrom(line);
        const long lineStart = Send(ed, Sci::SCI_POSITIONFROMLINE, line);
        if (Send(ed, Sci::SCI_GETENDSTYLED) > lineStart)
            startStyling(static_cast<int>(lineStart));
    }
}

const char* ScriptLexer::textAt(long from, long to) {
    const long have = textFrom_ + static_cast<long>(text_.size());
    if (from < textFrom_ || to > have) {
        const long length = Send(editor(), Sci::SCI_GETLENGTH);
        const long until = std::max(to, std::min(from + TextPiece, length));
        text_.resize(static_cast<std::size_t>(until - from) + 1);
        editor()->SendScintilla(Sci::SCI_GETTEXTRANGE, from, until, text_.data());
        text_.resize(static_cast<std::size_t>(until - from));
        textFrom_ = from;
    }
    return text_.data() + (from - textFrom_);
}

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
    // In the middle of a change the record of changed lines is behind the
    // text: colour without it, treating every line as changed.
    const bool recordCurrent = !changePending_ && Send(ed, Sci::SCI_GETLENGTH) == knownLength_;
    long first = Send(ed, Sci::SCI_LINEFROMPOSITION, start);
    const long last = Send(ed, Sci::SCI_LINEFROMPOSITION, end);
    if (recordCurrent && ed->isVisible()) {
        const long firstVisible = Send(ed, Sci::SCI_GETFIRSTVISIBLELINE);
        const long top = Send(ed, Sci::SCI_DOCLINEFROMVISIBLE, firstVisible);
        const long bottom =
            Send(ed, Sci::SCI_DOCLINEFROMVISIBLE, firstVisible + Send(ed, Sci::SCI_LINESONSCREEN));
        if (top - first > JumpLines && top <= last && last <= bottom + 1) {
            // The view has jumped: colour what it shows now, the lines above
            // it when the program is idle.
            first = top;
            waitingTimer_.start();
        }
    }
    colourLines(first, last, recordCurrent);
}

long ScriptLexer::currentLines(bool recordCurrent) const {
    if (!recordCurrent)
        return 0;
    QsciScintilla* const ed = editor();
    return std::min(changed_.nextFrom(0),
                    Send(ed, Sci::SCI_LINEFROMPOSITION, Send(ed, Sci::SCI_GETENDSTYLED)));
}

RangeState ScriptLexer::startState(long line, bool recordCurrent) {
    QsciScintilla* const ed = editor();
    const long current = currentLines(recordCurrent);
    for (long above = line - 1; above >= 0; --above) {
        if (above < current)
            return EndOf(Send(ed, Sci::SCI_GETLINESTATE, above));
        // A line whose state may be out of date: its head may fix its end state.
        const long from = Send(ed, Sci::SCI_POSITIONFROMLINE, above);
        const long to = std::min(Send(ed, Sci::SCI_GETLINEINDENTPOSITION, above) + 1,
                                 Send(ed, Sci::SCI_GETLINEENDPOSITION, above));
        std::string head(static_cast<std::size_t>(to - from) + 1, '\0');
        ed->SendScintilla(Sci::SCI_GETTEXTRANGE, from, to, head.data());
        head.pop_back();
        if (const std::optional<RangeState> fixed = tokenizer_.fixedEndState(head))
            return *fixed;
    }
    return RangeState::Main;
}

void ScriptLexer::colourLines(long first, long last, bool recordCurrent) {
    QsciScintilla* const ed = editor();
    const long length = Send(ed, Sci::SCI_GETLENGTH);
    const long lineCount = Send(ed, Sci::SCI_GETLINECOUNT);
    auto lineStartOf = [&](long line) {
        return line < lineCount ? Send(ed, Sci::SCI_POSITIONFROMLINE, line) : length;
    };
    auto lineState = [&](long line) { return Send(ed, Sci::SCI_GETLINESTATE, line); };

    long line = first;
    long lineStart = lineStartOf(line);
    RangeState state = startState(line, recordCurrent);
    long stored = lineState(line);
    // Whether `state` is the state the line was last coloured with.
    bool sameStart = false;
    long run = line; // the first line of the lines tokenized in a row

    styling_ = true;
    text_.clear();
    styles_.clear();
    startStyling(lineStart);
    while (line < lineCount) {
        const long nextChanged = recordCurrent ? changed_.nextFrom(line) : line;
        const bool current = nextChanged > line;
        if (current && sameStart) {
            // This line and the unchanged lines after it are coloured as
            // they would be now.
            flushStyles();
            changed_.coloured(run, line);
            line = std::min(nextChanged, lineCount);
            run = line;
            lineStart = lineStartOf(line);
            startStyling(lineStart);
            if (line < lineCount) {
                state = EndOf(lineState(line - 1));
                stored = lineState(line);
            }
            sameStart = false;
            continue;
        }
        // Past the requested lines, go on only while the next line was
        // coloured with a start state that has now changed, so that the
        // start state of each line stays the end state of the line above.
        // An empty last line is always done: the editor never asks for it.
        if (line > last && (recordCurrent ? !current : sameStart) && lineStart < length)
            break;

        const long next = lineStartOf(line + 1);
        const std::string_view text = velmo::StripLineEnd(
            std::string_view(textAt(lineStart, next), static_cast<std::size_t>(next - lineStart)));
        const RangeState endState = tokenizer_.tokenizeLine(text, state, tokens_);
        ++tokenizedLines_;

        const std::size_t base = styles_.size();
        styles_.resize(base + static_cast<std::size_t>(next - lineStart),
                       static_cast<char>(StyleId::Default));
        for (const Token& token : tokens_)
            std::memset(styles_.data() + base + token.start, static_cast<int>(token.style),
                        token.length);
        if (styles_.size() >= StylePiece)
            flushStyles();

        const int packed = PackStates(state, endState);
        if (packed != stored)
            Send(ed, Sci::SCI_SETLINESTATE, line, packed);
        ++line;
        lineStart = next;
        state = endState;
        if (line < lineCount) {
            stored = lineState(line);
            sameStart = StartOf(stored) == endState;
        }
    }
    flushStyles();
    styling_ = false;
    if (recordCurrent)
        changed_.coloured(run, line);
}

long ScriptLexer::firstWaitingLine() const {
    QsciScintilla* const ed = editor();
    if (!ed || changePending_ || Send(ed, Sci::SCI_GETLENGTH) != knownLength_)
        return -1;
    const long line = changed_.nextFrom(0);
    return line < Send(ed, Sci::SCI_LINEFROMPOSITION, Send(ed, Sci::SCI_GETENDSTYLED)) ? line : -1;
}

void ScriptLexer::colourWaiting(long first, long last) {
    const long endStyled = Send(editor(), Sci::SCI_GETENDSTYLED);
    colourLines(first, last, true);
    startStyling(static_cast<int>(endStyled));
}

void ScriptLexer::colourWaitingStep() {
    // Each step repaints the view, so a step colours for a few milliseconds.
    QElapsedTimer timer;
    timer.start();
    for (long line = firstWaitingLine(); line >= 0; line = firstWaitingLine()) {
        if (timer.elapsed() >= WaitingStepMs) {
            waitingTimer_.start();
            return;
        }
        const long endStyledLine =
            Send(editor(), Sci::SCI_LINEFROMPOSITION, Send(editor(), Sci::SCI_GETENDSTYLED));
        colourWaiting(line, std::min(line + WaitingStep, endStyledLine) - 1);
    }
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
    if (event->type() == QEvent::Paint && editor() && watched == editor()->viewport() &&
        firstWaitingLine() >= 0) {
        QsciScintilla* const ed = editor();
        const long firstVisible = Send(ed, Sci::SCI_GETFIRSTVISIBLELINE);
        const long top = Send(ed, Sci::SCI_DOCLINEFROMVISIBLE, firstVisible);
        const long bottom =
            Send(ed, Sci::SCI_DOCLINEFROMVISIBLE, firstVisible + Send(ed, Sci::SCI_LINESONSCREEN));
        const long endStyledLine =
            Send(ed, Sci::SCI_LINEFROMPOSITION, Send(ed, Sci::SCI_GETENDSTYLED));
        const long current = currentLines(true);
        if (current <= bottom && top < endStyledLine)
            colourWaiting(std::max(top, current), std::min(bottom, endStyledLine - 1));
    }
    return QsciLexerCustom::eventFilter(watched, event);
}

} // namespace velmo
