#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>

namespace velmo {

// How a search text is matched.
struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
};

// What the user searches for, as the document's bytes.
struct SearchQuery {
    QByteArray text;
    SearchOptions options;
};

// A typed text as the document's bytes: the editors show each byte as the
// Latin-1 character of its value, so what the user types is Latin-1 text.
// Nothing when the text holds a character that no byte stands for.
std::optional<QByteArray> DocumentBytes(const QString& typed);
// The other way: the document's bytes as the text the editors show.
QString FromBytes(std::string_view bytes);

// The replacement of one regular-expression match: \0 to \9 stand for the
// match and its groups (`group` gives their bytes), \n, \r, \t and \\ for a
// line feed, a carriage return, a tab and a backslash; any other byte,
// a lone backslash included, stands for itself.
QByteArray ExpandReplacement(const QByteArray& replacement,
                             const std::function<QByteArray(int group)>& group);

} // namespace velmo
