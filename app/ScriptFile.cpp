/*
 * Splits script bytes into lines, joins them again, and writes files by way of a temporary one.
 * Splitting and normalising share one line walker, so they agree that CR, LF and CR LF each end a
 * line. The style that detection returns is what joining and normalising take to choose the bytes
 * between lines.
 */
#include "app/ScriptFile.h"

#include "core/Failure.h"
#include "core/FileBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace velmo {

LineEndStyle DetectLineEndStyle(std::string_view bytes) {
    const bool hasCR = bytes.find('\r') != std::string_view::npos;
    const bool hasLF = bytes.find('\n') != std::string_view::npos;
    if (hasCR && !hasLF)
        return LineEndStyle::CR;
    if (hasLF && !hasCR)
        return LineEndStyle::LF;
    // Reached with both bytes present or neither, so text of one line, empty text and a mix such
    // as "a\nb\r\nc" all count as CRLF.
    return LineEndStyle::CRLF;
}

std::string_view LineEndBytes(LineEndStyle style) {
    switch (style) {
    case LineEndStyle::LF:
        return "\n";
    case LineEndStyle::CR:
        return "\r";
    case LineEndStyle::CRLF:
        break;
    }
    return "\r\n";
}

namespace {

// Calls line(begin, end) for every line of `bytes` by the reading rule.
template <typename LineFunction> void ForEachLine(std::string_view bytes, LineFunction line) {
    // Empty input yields no line at all, while "\n" yields two empty ones.
    if (bytes.empty())
        return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            line(bytes.substr(start));
            return;
        }
        line(bytes.substr(start, end - start));
        start = end + 1;
        // Steps over the LF of a CR LF pair, which would otherwise add an empty line: in "a\r\nb"
        // the next line starts at 3, not 2.
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
        // A closing line end leaves an empty last line: "a\n" gives "a" and "", so joining puts
        // the final line end back.
        if (start == bytes.size()) {
            line(std::string_view());
            return;
        }
    }
}

} // namespace

std::vector<std::string> SplitScriptLines(std::string_view bytes) {
    std::vector<std::string> lines;
    ForEachLine(bytes, [&](std::string_view text) { lines.emplace_back(text); });
    return lines;
}

std::string JoinScriptLines(const std::vector<std::string>& lines, LineEndStyle style) {
    const std::string_view lineEnd = LineEndBytes(style);
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + lineEnd.size();
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            bytes += lineEnd;
        bytes += lines[i];
    }
    return bytes;
}

std::string NormaliseLineEnds(std::string_view bytes, LineEndStyle style) {
    const std::string_view lineEnd = LineEndBytes(style);
    std::string result;
    // The extra sixteenth leaves room for LF growing to CR LF; with very short lines the string
    // still grows by itself.
    result.reserve(bytes.size() + bytes.size() / 16);
    bool first = true;
    ForEachLine(bytes, [&](std::string_view text) {
        if (!first)
            result += lineEnd;
        first = false;
        result += text;
    });
    return result;
}

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void WriteFileSafely(const QString& path, const QByteArray& bytes) {
    const std::string shownPath = path.toStdString();
    // QSaveFile writes a temporary file beside the target and renames it over
    // the target on commit; it follows symbolic links and keeps the old
    // file's permissions. Without the direct-write fallback a folder that
    // refuses new files fails the save instead of writing the old file in place.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Cleared first, so that a nonzero value after a failure does not stem from an earlier call.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        // Copied at once, since the directory check and the string work below may change errno.
        const int error = errno;
        std::string reason;
        if (QFileInfo(path).isDir())
            reason = SystemReason(EISDIR);
        else if (error != 0)
            reason = SystemReason(error);
        else
            reason = file.errorString().toStdString();
        throw Failure(CannotCreateFileMessage(shownPath, reason));
    }
    // A short write (a full disk) must not be committed.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw Failure("Stream write error");
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        // Buffered bytes may reach the disk only during the commit, so a full disk can show up
        // here and gets the same message as a short write.
        if (file.error() == QFileDevice::WriteError || error == ENOSPC || error == EIO)
            throw Failure("Stream write error");
        throw Failure(CannotCreateFileMessage(
            shownPath, error != 0 ? SystemReason(error) : file.errorString().toStdString()));
    }
}

} // namespace velmo
