/*
 * Finds and swaps extensions on the bytes of a path; the QString functions convert with QFile's
 * file name encoding and use the same code.
 */
#include "app/ScriptPair.h"

#include <QFile>

namespace velmo {

namespace {

std::size_t FileNameStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

} // namespace

std::string_view ExtensionOf(std::string_view path) {
    const std::size_t start = FileNameStart(path);
    const std::size_t dot = path.rfind('.');
    // The last dot may belong to a folder: in "maps.old/level" it is at 4 and the name starts at
    // 9.
    if (dot == std::string_view::npos || dot < start)
        return {};
    return path.substr(dot);
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
    const std::string_view current = ExtensionOf(path);
    std::string result(path.substr(0, path.size() - current.size()));
    result += extension;
    return result;
}

QString ReplaceExtension(const QString& path, const QString& extension) {
    return QFile::decodeName(QByteArray::fromStdString(
        ReplaceExtension(QFile::encodeName(path).toStdString(), extension.toStdString())));
}

QString AiPathForSaving(const QString& chosen) {
    // The comparison is case-sensitive, so "a.SCRIPT" is kept as chosen.
    if (ExtensionOf(QFile::encodeName(chosen).toStdString()) == ".script")
        return ReplaceExtension(chosen, QStringLiteral(".ai"));
    return chosen;
}

} // namespace velmo
