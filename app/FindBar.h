#pragma once

#include "editing/Search.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ScriptEditor;

namespace velmo {

class MatchHighlighter;
struct TextRange;

// Find and replace as a bar below the editors: the search text and its
// options, the replacement, the commands, and a close button. The commands
// act on the editor `target` names; the matches shown in every editor of
// `editors` are marked. Its notes (wrapping around, nothing found) go out
// through `note`, for the status bar.
class FindBar : public QFrame {
    Q_OBJECT

public:
    FindBar(std::function<ScriptEditor*()> target, const std::vector<ScriptEditor*>& editors,
            QWidget* parent);
    ~FindBar() override;

    // Shows the bar with the search field in focus, its text selected; a
    // selection within one line of the editor becomes the search text
    // (unless a regular expression is searched for).
    // Replace also shows the replacement row.
    void openFind();
    void openReplace();
    // Hides the bar, unmarks the matches and gives the focus to the editor.
    void closeBar();

    // Selects the next match after the selection or the one before it,
    // wrapping around the document with a note; false when nothing matches.
    // They work with the bar hidden too, with its last search text.
    bool findNext();
    bool findPrevious();
    // Replaces the selection when it is a match, then selects the next one.
    void replace();
    // Replaces every match of the document as one undo step; the count.
    int replaceAll();

    bool hasSearchText() const;
    bool replaceShown() const;
    // The search as the fields and options give it; nothing when the text
    // holds a character that no byte stands for.
    std::optional<SearchQuery> query() const;

    QLabel* searchLabel = nullptr;
    QLineEdit* searchField = nullptr;
    QCheckBox* matchCase = nullptr;
    QCheckBox* wholeWord = nullptr;
    QCheckBox* regularExpression = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QToolButton* closeButton = nullptr;
    QLabel* replaceLabel = nullptr;
    QLineEdit* replaceField = nullptr;
    QPushButton* replaceButton = nullptr;
    QPushButton* replaceAllButton = nullptr;

signals:
    void note(const QString& text);
    void searchTextChanged();
    // Shown, hidden, or the replacement row toggled: the window lays out again.
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(bool withReplace);
    void setReplaceShown(bool shown);
    bool find(bool forward);
    // The query, or a note saying why there is none.
    std::optional<SearchQuery> queryOrNote();
    std::optional<QByteArray> replacementOrNote();
    void markMatches();
    void updateButtons();
    static void Select(ScriptEditor& editor, const TextRange& match);

    std::function<ScriptEditor*()> target_;
    std::vector<MatchHighlighter*> highlighters_;
};

} // namespace velmo
