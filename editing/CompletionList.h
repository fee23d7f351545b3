#pragma once

#include "editing/Completion.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QKeyEvent;
class QListView;
class QTimer;
class ScriptEditor;

namespace velmo {

class CompletionModel;
class CompletionPopup;

// Entries with a line on each: what it is, shown greyed beside it.
struct CompletionEntries {
    std::vector<std::string> texts;
    std::vector<std::string> details; // one per text, or none at all
};

// A completion list bound to one editor: its shortcut (or a pause after a
// typed ".") opens a popup with the entries that begin with the word left
// of the caret; the chosen entry replaces that word. While the popup is
// open it takes the keyboard and passes typing on to the editor.
class CompletionList : public QObject {
    Q_OBJECT

public:
    static constexpr int kWidth = 260;
    static constexpr int kLines = 8;
    static constexpr int kTimerInterval = 1000;

    CompletionList(ScriptEditor* editor, const QKeySequence& shortcut, QObject* parent = nullptr,
                   CompletionChars chars = DefaultCompletionChars());
    ~CompletionList() override;

    // Replaces the entries with a copy; an open list matches its current
    // word again against them.
    void setItems(std::vector<std::string> items);
    void clearItems();
    const std::vector<std::string>& items() const;

    // Where the entries' text starts, in pixels from the popup's left edge.
    void setLeftMargin(int pixels);
    int leftMargin() const { return leftMargin_; }
    // The popup's width (kWidth by default).
    void setPopupWidth(int pixels);

    // How an open list takes typing. The defaults are those of the fixed
    // lists; a list that opens by itself while the user types takes the
    // others, so that typing on past it leaves the text as typed.
    struct Typing {
        // A typed end character completes first; otherwise it closes the
        // list without completing.
        bool endCharacterCompletes = true;
        // The list closes when a typed character leaves no entry shown.
        bool closesWithoutMatch = false;
        // The entry equal to the word (letter case ignored) is selected
        // rather than the first one shown.
        bool selectsEqualEntry = false;
        // The shortcut of another list on the same editor closes this one
        // and opens that one.
        bool yieldsToOtherLists = false;
    };
    void setTyping(const Typing& typing);

    // Entries that depend on where the list opens: with a source, the list
    // takes its entries and their details from `source` each time it opens,
    // given the offset in the document where the current word starts (and
    // whether it starts past the line's end, after virtual blanks), and the
    // pause after a typed "." does not open it.
    using EntrySource = std::function<CompletionEntries(long wordStart, bool pastLineEnd)>;
    void setEntrySource(EntrySource source);

    // The pause after a typed "." that opens the list.
    void setTimerInterval(int milliseconds);
    int timerInterval() const;
    bool isTimerActive() const;
    // Whether the program is the active application when the pause ends;
    // by default the application state says so.
    void setApplicationActiveCheck(std::function<bool()> check);

    // Opens as the shortcut does; false when nothing opens (read-only
    // editor, no entries, no entry matching the current word). The pause
    // after a typed "." opens the list only while the program is active and
    // the editor has the keyboard, so it never opens over a dialog.
    bool open();
    // Closes without completing; the editor gets the focus.
    void close();
    bool isOpen() const { return open_; }

    std::vector<std::string> shownItems() const;
    // The details of the shown entries, in the same order (empty ones when
    // the entries have none).
    std::vector<std::string> shownDetails() const;
    // The selected row of the shown entries, -1 when none is shown.
    int selectedIndex() const;
    std::string currentWord() const;
    // Byte offset in the caret's line where the current word starts.
    int completionStart() const { return int(start_); }

    QListView* popup() const;
    ScriptEditor* editor() const;
    QKeySequence shortcut() const { return shortcut_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CompletionPopup;

    struct CaretLine {
        int line = 0;
        long lineStart = 0;
        std::string text;      // the line's bytes without its line end
        std::size_t caret = 0; // byte offset in the line, beyond its end as virtual space
    };
    CaretLine caretLine() const;
    void setCaretOffset(const CaretLine& line, std::size_t offset);

    bool isShortcut(const QKeyEvent* event) const;
    void popupKeyPress(QKeyEvent* event);
    void popupDeactivated();
    // Completes with the selected entry (if any) and closes; with
    // `keepPopup` the popup stays on screen for an immediate reopening.
    void complete(ReplaceTo to, bool keepPopup = false);
    void replaceSpan(const std::string& entry, ReplaceTo to);
    void sendToEditor(const QKeyEvent& event);
    void sendToEditor(int key);
    void hidePopup();
    void focusEditor();
    void showSelection();
    // Closes when the typing rules say so and no entry is shown.
    void closeWithoutMatch();
    void shownChanged();
    void placePopup();
    void timerExpired();
    // Whether typing reaches the editor: it has the focus, or the popup of a
    // list on the same editor has it.
    bool editorHasKeyboard() const;

    QPointer<ScriptEditor> editor_;
    // The editor as a plain object: the filter compares it also while the
    // editor is being destroyed, when it is no longer a ScriptEditor.
    QObject* watched_ = nullptr;
    QKeySequence shortcut_;
    CompletionChars chars_;
    CompletionState state_;
    std::size_t start_ = 0;
    bool open_ = false;
    bool forwarding_ = false;
    int leftMargin_ = 1;
    int width_ = kWidth;
    Typing typing_;
    std::vector<std::string> details_; // beside the entries of state_
    std::function<bool()> applicationActive_;
    EntrySource source_;
    QTimer* timer_ = nullptr;
    std::unique_ptr<CompletionModel> model_;
    std::unique_ptr<CompletionPopup> popup_;
};

} // namespace velmo
