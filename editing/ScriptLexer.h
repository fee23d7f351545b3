#pragma once

#include "editing/ChangedLines.h"
#include "editing/ColourScheme.h"
#include "editing/ScriptTokenizer.h"

#include <QFont>
#include <QPalette>
#include <QTimer>
#include <Qsci/qscilexercustom.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmo {

// The editors' text font: "Courier New" 10 pt, or the system's fixed font at
// 10 pt where that family is missing.
QFont ScriptTextFont();

// Colours a QScintilla editor with the scheme: style numbers are the StyleId
// values, and each line's Scintilla line state holds the colouring state at
// its end (bit 0) and at its start (bit 1). A lexer serves one editor; give
// each editor its own, all of them sharing one tokenizer.
//
// Lines are tokenized when the editor asks for them. After an edit, lines
// below the requested ones are tokenized for as long as a line's end state
// differs from the start state the next line was coloured with; unchanged
// lines coloured before keep their styles. When a shown editor jumps far
// ahead (to the end of a long script, say), the lines it passes over are
// coloured after the view is painted, in small steps while the program is
// idle, and at once when they come into view. A request for the whole text
// while the view shows its end (recolor() there) leaves those lines waiting
// too; colourWaitingLines() colours them at once.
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

    // Whether lines passed over by a jump of the view still wait for their
    // colours, and colouring all of them now.
    bool hasWaitingLines() const;
    void colourWaitingLines();

    // The colouring state at the end of `line`, as last coloured.
    RangeState endState(int line) const;

    // How many lines this lexer has tokenized so far; for measurements.
    std::uint64_t tokenizedLines() const { return tokenizedLines_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void documentChanged(int position, int type, const char* text, int length, int linesAdded);
    QColor colour(const SchemeColour& colour) const;

    // Tokenizes the lines from `first` to `last` and on past `last` while
    // the next line was coloured with another start state, skipping lines
    // whose colours are current. Styles from the start of `first` on, so the
    // editor's first unstyled position ends up after the last line done.
    void colourLines(long first, long last, bool recordCurrent);
    // The number of lines from the top whose styles and states are current:
    // those before the first changed line and before the editor's first
    // unstyled position. Below them, a line's stored state may be out of
    // date even where the line itself has not changed.
    long currentLines(bool recordCurrent) const;
    // The colouring state at the start of `line`.
    RangeState startState(long line, bool recordCurrent);
    // Colours waiting lines from `first` to `last` without moving the
    // editor's first unstyled position.
    void colourWaiting(long first, long last);
    void colourWaitingStep();
    long firstWaitingLine() const;

    void flushStyles();
    // The bytes of [from, to) of the document, fetched in large pieces.
    const char* textAt(long from, long to);

    const ScriptTokenizer& tokenizer_;
    const ColourScheme& scheme_;
    QFont baseFont_;
    QPalette palette_;

    // Lines whose styles and line states are not known to be current, and
    // the document length after the last change this record has taken in.
    // The editor may ask for styles in the middle of a change, before the
    // change is reported; a change announced but not reported, or a
    // different length, tells that the record is behind. Lines before the
    // editor's first unstyled position that are in the record are the
    // waiting lines.
    ChangedLines changed_;
    long knownLength_ = 0;
    // The lines a change reported as coming replaces (numbered before it).
    bool changePending_ = false;
    long replacedFirst_ = 0;
    long replacedLast_ = 0;

    bool styling_ = false; // this lexer is setting styles
    QTimer waitingTimer_;

    std::uint64_t tokenizedLines_ = 0;
    std::vector<Token> tokens_;
    std::string styles_;
    std::string text_;
    long textFrom_ = 0;
};

} // namespace velmo
