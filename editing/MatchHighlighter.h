#pragma once

#include "editing/Search.h"

#include <QByteArray>
#include <QObject>

#include <optional>

class QsciScintilla;

namespace velmo {

// Marks every match of a search in the lines an editor shows, with an
// indicator drawn under the text. Only the shown lines are searched, so the
// cost does not grow with the document; scrolling, resizing and edits mark
// the newly shown lines.
class MatchHighlighter : public QObject {
    Q_OBJECT

public:
    // The indicator the matches carry.
    static constexpr int kIndicator = 9;

    explicit MatchHighlighter(QsciScintilla& editor);

    // Marks the matches of `query`; nothing marks none.
    void setQuery(std::optional<SearchQuery> query);
    const std::optional<SearchQuery>& query() const { return query_; }

    // Marks the shown lines again when they, or their text, changed.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        long from = -1;
        long to = -1;
        std::size_t textHash = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const;
    void mark(const Shown& shown);
    void clearMarks();

    QsciScintilla& editor_;
    std::optional<SearchQuery> query_;
    // What the marks were made for; a paint that leaves it unchanged (the
    // marks themselves repaint the editor) marks nothing.
    std::optional<Shown> marked_;
};

} // namespace velmo
