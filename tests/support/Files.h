#pragma once

// Small file helpers of the tests.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>
#include <system_error>

namespace velmo::test {

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Removes everything below `folder` and the folder itself, by the bytes of
// the names: the library's own removal skips names that are no UTF-8.
inline void RemoveTree(const QString& folder) {
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder).toStdString()),
                                error);
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace velmo::test
