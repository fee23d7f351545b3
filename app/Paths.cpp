/*
 * Converts paths between text and bytes, and answers what stands at a path by asking KindOfPath
 * with those bytes.
 */
#include "app/Paths.h"

#include "core/PathText.h"

namespace velmo {

std::string LocalPath(const QString& path) {
    return PathBytes(std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()),
                                         std::size_t(path.size())));
}

QString FromLocalPath(const std::string& path) {
    const std::u16string text = PathText(path);
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// 0xDCE9 becomes 0xE9, shown as "é". Different paths can look alike this way, so the result is for
// display, not for opening files.
QString ShownPath(const QString& path) {
    QString shown = path;
    for (QChar& c : shown)
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)
            c = QChar(char16_t(c.unicode() - 0xDC00));
    return shown;
}

bool IsFileAt(const QString& path) {
    return KindOfPath(LocalPath(path)) == PathKind::File;
}

bool IsFolderAt(const QString& path) {
    return KindOfPath(LocalPath(path)) == PathKind::Folder;
}

bool ExistsAt(const QString& path) {
    return KindOfPath(LocalPath(path)) != PathKind::Nothing;
}

} // namespace velmo
