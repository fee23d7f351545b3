#pragma once

#include "core/ScriptFile.h"
#include "editing/Indentation.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LineNumberGutter;
namespace velmo {
class ScriptLexer;
struct LineEdit;
} // namespace velmo
class QMenu;

// The script editor: one class for the AI-script editor (left) and the
// level-script editor (right), which differ only in the settings below. The
// document holds bytes exactly as the file has them (8-bit, no decoding).
class ScriptEditor : public QsciScintilla {
    Q_OBJECT

public:
    struct Settings {
        // Line numbers padded with zeros to at least this many digits; the
        // gutter grows with the digits shown. 0: unpadded numbers.
        int paddedDigits = 0;
        // A fixed gutter width in pixels; 0: the width follows the digits.
        int fixedGutterWidth = 0;
        // Tab and Shift+Tab indent and unindent a selected block.
        bool blockIndent = false;
        // Home toggles between the first non-blank character and column 1
        // (otherwise Home goes to column 1).
        bool homeToggles = false;
        // Trailing blanks are trimmed from every line the user edits.
        bool trimTrailingBlanks = false;
        // The view may scroll a page past the last line.
        bool scrollPastLastLine = false;
        // Colour of the right-margin line at column 80.
        QColor rightMarginColour;
    };

    // The left editor's settings (the AI script) and the right editor's.
    static Settings AiScriptSettings();
    static Settings LevelScriptSettings();

    explicit ScriptEditor(const Settings& settings, QWidget* parent = nullptr);
    ~ScriptEditor() override;

    const Settings& settings() const { return settings_; }

    // Whether Tab, the indentation a new line takes and the indenting of a
    // selected block put tab characters (up to the last tab stop, blanks
    // after it) instead of blanks only. Off by default.
    void setIndentWithTabs(bool on);
    bool indentWithTabs() const { return indentWith_ == velmo::IndentWith::Tabs; }

    // The lexer that colours this editor's text.
    velmo::ScriptLexer* scriptLexer() const { return lexer_; }

    // "Courier New" 10 pt, or the system's fixed font where it is missing.
    static QFont TextFont();
    // The same family at 8 pt, for the line numbers.
    static QFont GutterFont();

    // --- Editor operations the windows rely on ---

    // Replaces the whole text by a file's bytes and remembers the file's
    // line-end style; empties undo and redo and puts the caret at line 1,
    // column 1. The file itself is read by the caller.
    void loadFileBytes(std::string_view bytes);
    // Appends a line at the end, stored unchanged; records no undo step.
    void addLine(const QByteArray& line);
    // The same for several lines at once.
    void addLines(const std::vector<std::string>& lines);
    // Empties the text, the marks, the undo and redo history and the
    // editor's own modified state. The line-end style stays.
    void clearAll();
    // Replaces the selection by `text`, or inserts it at the caret when
    // nothing is selected (a caret beyond the line end first fills the line
    // with blanks up to it), as one undoable edit. The caret ends after the
    // text with nothing selected. Fires `changed`.
    void replaceSelectionText(const QByteArray& text);
    // Replaces the bytes [from, to) by `bytes` as one undoable edit of the
    // user that changes exactly those bytes: it fires `changed`, and no line
    // it touches is trimmed, neither now nor by a later edit. The caret and
    // the selection are the caller's to place.
    void replaceBytes(long from, long to, const QByteArray& bytes);

    // The editing commands of the clipboard and the selection, as the keys
    // run them: the lines they leave are trimmed like typed ones.
    void cut() override;
    void paste() override;
    void removeSelectedText() override;
    // Undo and redo, and the library's other editing slots, report their
    // changes before they return.
    void undo() override;
    void redo() override;
    void insert(const QString& text) override;
    void replaceSelectedText(const QString& text) override;

    // Ends the run of keys of one kind that undoes as one step (typing,
    // Backspaces, Deletes): the next edit is an undo step of its own. Every
    // operation of this class ends it; code that edits through SendScintilla
    // ends it first.
    void endRun();

    // Reports the last change to the text once it is made: the trimming
    // record, the gutter and `changed` follow it. The editor calls it after
    // each of its own operations and at the end of every event it handles;
    // code that changes the text through SendScintilla directly may call it
    // for `changed` to fire at once (otherwise it fires when control returns
    // to the event loop).
    void settleChanges();

    // The whole document, every byte as stored.
    QByteArray bytes() const;
    // The text as a line list by the file format's reading rule.
    std::vector<std::string> lineList() const;
    // The bytes a file of this text holds: the lines joined by the
    // remembered line-end style, with no line end after the last line.
    std::string fileBytes() const;

    velmo::LineEndStyle lineEndStyle() const { return lineEndStyle_; }
    void setLineEndStyle(velmo::LineEndStyle style);

    // The caret as (line, column) counted in characters, virtual space
    // beyond the line end included.
    int caretLine() const;
    int caretColumn() const;
    // Puts the caret at (line, column), beyond the line end as virtual space
    // when the line is shorter.
    void setCaret(int line, int column);

    // The menu a right click opens; none by default. An empty menu opens nothing.
    void setContextMenu(QMenu* menu) { contextMenu_ = menu; }

    // Width of the line-number gutter in pixels.
    int gutterWidth() const;

    // A line holding marker `marker` shows `colour` behind its number; the
    // first mark of the list found on a line wins.
    struct GutterMark {
        int marker = 0;
        QColor colour;
    };
    void setGutterMarks(std::vector<GutterMark> marks);

    // The text of a gutter entry for line number `number` (1-based).
    static QString LineNumberText(int number, int paddedDigits);

    // A change of the text as the editor reports it: `length` bytes
    // inserted or deleted at `position`, leaving `linesAdded` lines more
    // (fewer when negative); `performed` holds the SC_PERFORMED_* flag of
    // the user, undo or redo.
    struct Change {
        bool insertion = false;
        int performed = 0;
        long position = 0;
        long length = 0;
        long linesAdded = 0;
        bool operator==(const Change&) const = default;
    };

    // A line's bytes without its line end, valid until the text changes.
    std::string_view lineText(int line) const;

signals:
    // Each change that fires `changed`, told just before it.
    void changeMade(const ScriptEditor::Change& change);
    // Fires after every change that the editor records for undo: typing,
    // deleting, pasting, drag and drop, undo, redo and replaceSelectionText;
    // never for loading, clearing or adding lines.
    void changed();
    // Fires when loading, clearing or adding lines has changed the text,
    // which `changed` does not report; the editor's notices are still off,
    // so a receiver must not change the text.
    void replaced();
    // A note for the status bar about this editor's text (a line too long to
    // be edited quickly).
    void statusNote(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class LineNumberGutter;
    friend class ReaderWatch;

    // Programmatic changes (load, clear, add line) run inside this guard:
    // they neither fire `changed` nor count as edited lines.
    class QuietScope;
    // Editing operations and events run inside this guard: the changes they
    // make are reported when they return.
    class SettlingScope;

    void onModified(int position, int type, const char* text, int length, int linesAdded, int line,
                    int, int, int, int);
    // An assistive technology has become active: the library's own
    // accessibility, with the notices it needs, takes over.
    void useLibraryAccessibility();
    void setDocumentBytes(const QByteArray& bytes);
    void updateGutter();

    // Key handling of the settings that QScintilla lacks; the rules
    // themselves are those of editing/Indentation.h.
    bool handleTab(bool backwards);
    // Indents (unindents) every line of the selection by one step, as one
    // undo step; the selection then holds the whole lines.
    void indentBlock(bool backwards);
    // A typed character in virtual space: with tabs on, the blanks up to it
    // are filled with tabs first.
    void fillVirtualSpaceWithTabs();
    bool handleBackspace();
    bool handleHome(bool extend);
    bool handleEnd(bool extend);
    void handleNewLine();
    // With trimming: when only blanks follow the caret, trims them and puts
    // the caret at `column` beyond the line end; false when text follows.
    bool moveCaretBeyondText(int column);
    bool backspaceMayLeaveTrailingBlanks() const;

    // Keys of one kind in a row (typed characters, typing over a selection
    // included; Backspaces; Deletes) undo as one step: their run is one undo
    // group, open from its first key until a key of another kind, a key
    // where the caret no longer stands where the run left it, a click, the
    // focus leaving, or any other editing operation.
    enum class Run { None, Typing, Backspace, Delete };
    static Run RunOf(const QKeyEvent* event);
    void continueRun(Run kind);

    // A user command that may leave trailing blanks runs as one undo step
    // whose last part trims the lines it touched.
    void runEditCommand(const std::function<void()>& command, bool group);
    void trimTouchedLines();

    // Whether `line` has a blank as its last byte before the line end.
    bool lineEndsInBlank(int line) const;
    // The lines as the rules read them.
    std::function<std::string_view(int line)> lineSource() const;
    // Replaces bytes of `line` and puts the caret where the edit says.
    void applyLineEdit(int line, const velmo::LineEdit& edit);
    void insertAtCaret(const QByteArray& text);
    int caretVirtualSpace() const;
    // The column of `position` in its line, virtual space not included.
    int columnOf(long position) const;
    long caretPosition() const;
    void setCaretPosition(long position, int virtualSpace, bool keepAnchor);
    // Where (line, column) is: a position and the virtual space beyond it.
    struct Place {
        long position = 0;
        int virtualSpace = 0;
    };
    Place placeAt(int line, int column) const;

    Settings settings_;
    velmo::IndentWith indentWith_ = velmo::IndentWith::Spaces;
    velmo::LineEndStyle lineEndStyle_ = velmo::LineEndStyle::CRLF;
    velmo::ScriptLexer* lexer_ = nullptr;
    LineNumberGutter* gutter_ = nullptr;
    std::vector<GutterMark> gutterMarks_;
    QMenu* contextMenu_ = nullptr;
    int quiet_ = 0;
    // Inside replaceBytes: the edit is the user's but its lines are kept.
    int verbatim_ = 0;
    // An empty document after clearing or loading an empty file has no
    // lines; the first added line then needs no line end before it.
    bool noLines_ = true;
    int touchedFirst_ = -1;
    int touchedLast_ = -1;

    // The notices the editor takes: those before a change, and those after
    // one only while an assistive technology needs them.
    unsigned long noticeMask_ = 0;
    // A change told by the notice before it, not reported yet.
    struct PendingChange {
        Change change;
        long linesBefore = 0;
        long lengthAfter = 0;      // the document's length once it is made
        bool touchesLines = false; // its lines are recorded for trimming
    };
    std::optional<PendingChange> pending_;
    bool settling_ = false;
    int settlingDepth_ = 0;
    Run run_ = Run::None;
    // Where the run's last key left the caret (position, virtual space).
    long runCaret_ = -1;
    int runVirtualSpace_ = 0;

    // Reports a change made outside every operation and event of the
    // editor (through SendScintilla from elsewhere).
    QTimer settleTimer_;
};
