/*
 * Maps characters to bytes one for one in both directions, and expands the escapes of a
 * replacement in a single pass from left to right.
 */
#include "editing/Search.h"

namespace velmo {

QString FromBytes(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

std::optional<QByteArray> DocumentBytes(const QString& typed) {
    QByteArray bytes;
    bytes.reserve(typed.size());
    for (const QChar c : typed) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    return bytes;
}

QByteArray ExpandReplacement(const QByteArray& replacement,
                             const std::function<QByteArray(int group)>& group) {
    QByteArray result;
    result.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        // A backslash in the last position has no partner byte, so it is copied as it is.
        if (c != '\\' || i + 1 == replacement.size()) {
            result.append(c);
            continue;
        }
        const char next = replacement[i + 1];
        if (next >= '0' && next <= '9') {
            // The group's bytes go straight to the result, so a backslash inside matched text is
            // not expanded again.
            result.append(group(next - '0'));
        } else if (next == 'n') {
            result.append('\n');
        } else if (next == 'r') {
            result.append('\r');
        } else if (next == 't') {
            result.append('\t');
        } else if (next == '\\') {
            result.append('\\');
        } else {
            // Only the backslash is consumed here; the loop then copies the next byte, so \q stays
            // \q.
            result.append(c);
            continue;
        }
        ++i;
    }
    return result;
}

} // namespace velmo
