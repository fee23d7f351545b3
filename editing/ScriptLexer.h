#pragma once

#include "editing/ColourScheme.h"
#include "editing/LineStates.h"
#include "editing/ScriptTokenizer.h"

#include <QFont>
#include <QPalette>
#include <Qsci/qscilexercustom.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The editors' text font: "Courier New" 10 pt, or the system's fixed font at
// 10 pt where that family is missing.
QFont ScriptTextFont();

// Colours a QScintilla editor with the scheme: style numbers are the StyleId
// values. A lexer serves one editor; give each editor its own, all of them
// sharing one tokenizer.
//
// What is known of each line (its states, whether its styles are current)
// is kept in a LineStates, which decides which lines to tokenize; the lexer
// tells it of every change and moves bytes and styles between the editor,
// the tokenizer and it.
//
// Lines are tokenized when the editor asks for them. After an edit, lines
// below the requested ones are tokenized for as long as a line's end state
// differs from the start state the next line was coloured with; unchanged
// lines coloured before keep their styles. When a shown editor jumps far
// ahead (to the end of a long script, say), the start state of the lines it
// shows comes from a pass over the line heads above them, and the lines it
// passes over wait: each gets its styles when it is painted. A request for
// the whole text while the view shows its end (recolor() there) leaves those
// lines waiting too; colourWaitingLines() colours them at once.
//
// A change is told before it is made: by the editor's notice before an
// insertion or a deletion, or, for operations that change the text with
// notices turned off, by linesReplacing(). It tells which lines the change
// replaces; how many lines it adds, the editor's line count tells once the
// change is made, which the lexer reads at the next notice or request. So
// the lexer needs none of the notices sent after a change.
//
// Lines longer than TwinLineLength whose pieces repeat get twin styles (see
// editing/TwinStyles.h): read a style from the editor through StyleAt(),
// which maps twins back.
class ScriptLexer : public QsciLexerCustom {
    Q_OBJECT

public:
    // A lexer for the built-in scheme with the editors' font.
    explicit ScriptLexer(QObject* parent = nullptr);
    // `tokenizer` and `scheme` must outlive the lexer. `baseFont` gives the
    // family and size of every style; the styles add bold, italic and
    // underline. clWindowText and clWindow come from `palette` (its Text and
    // Base colours: the text and background of an editing area).
    ScriptLexer(const ScriptTokenizer& tokenizer, const ColourScheme& scheme, const QFont& baseFont,
                const QPalette& palette, QObject* parent = nullptr);

    const char* language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    bool defaultEolFill(int style) const override;
    const char* wordCharacters() const override;

    void setEditor(QsciScintilla* editor) override;
    void styleText(int start, int end) override;

    // The editor is about to replace the lines [first, last] without a
    // notice, leaving a text of `lengthAfter` bytes.
    void linesReplacing(long first, long last, long lengthAfter);

    // Whether lines passed over by a jump of the view still wait for their
    // colours, and colouring all of them now.
    bool hasWaitingLines() const;
    void colourWaitingLines();

    // The colouring state at the end of `line`, as last coloured (an empty
    // last line, which the editor never asks for, ends as the line above).
    RangeState endState(int line) const;

    // How many lines this lexer has tokenized so far; for measurements.
    std::uint64_t tokenizedLines() const { return tokenizedLines_; }

    // The style of the byte at `position` of `editor`, twins mapped back.
    static int StyleAt(const QsciScintilla& editor, long position);

    // Runs before every colouring request: the editor reports a change it
    // has made but not reported yet.
    void setBeforeColouring(std::function<void()> hook) { beforeColouring_ = std::move(hook); }

signals:
    // The line `line` of `length` bytes is so long and its pieces repeat so
    // little that each change of it takes a second or more to lay out. Told
    // once for a line, again after the whole text is replaced.
    void slowLongLine(long line, long length);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void documentChanged(int position, int type, const char* text, int length, int linesAdded);
    // The lines [first, last] are about to be replaced, leaving a text of
    // `lengthAfter` bytes.
    void changeComing(long first, long last, long lengthAfter);
    // Takes in the change told last once the editor has made it.
    void takeInChange() const;
    // Starts afresh when the text has changed without the lexer being told.
    void keepInStep();
    // Whether the lines are in step with the text (no change told and not
    // made yet, none made untold).
    bool inStep() const;
    QColor colour(const SchemeColour& colour) const;

    // Colours the lines from `first` to `last` and on past `last` while the
    // next line was coloured with another start state, passing over lines
    // whose styles are current. The editor's first unstyled position ends
    // up after the last line passed.
    void colourLines(long first, long last);
    // Colours waiting lines from `first` to `last` without moving the
    // editor's first unstyled position.
    void colourWaiting(long first, long last);
    long firstWaitingLine() const;
    // Makes the end states of the lines above `line` known.
    void followRangeStateTo(long line);

    // Gives the styles of a long line twins where that lets the editor lay
    // it out from its cache, and tells of it otherwise.
    void cutLongLine(long line, std::string_view text, char* styles);

    long lineStart(long line) const;
    void flushStyles();
    // The bytes of [from, to) of the document, fetched in large pieces.
    const char* textAt(long from, long to);

    const ScriptTokenizer& tokenizer_;
    const ColourScheme& scheme_;
    QFont baseFont_;
    QPalette palette_;

    // A change told before it is made: the lines it replaces, numbered
    // before it, the line count before it and the length it leaves.
    struct ComingChange {
        long first;
        long last;
        long linesBefore;
        long lengthAfter;
    };

    // Changes are taken in by whichever call comes first once the editor
    // has made them, queries included.
    mutable LineStates lines_;
    mutable std::optional<ComingChange> coming_;
    // The document length after the last change taken in; a different
    // length tells of a change the lexer was not told of.
    mutable long expectedLength_ = 0;

    bool styling_ = false; // this lexer is setting styles
    std::function<void()> beforeColouring_;
    long slowLineTold_ = -1;

    std::uint64_t tokenizedLines_ = 0;
    std::vector<Token> tokens_;
    std::string styles_;
    std::string text_;
    long textFrom_ = 0;
};

} // namespace velmo
