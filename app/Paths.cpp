/*
 * Converts paths between QString and byte strings through the file-name encoding that QFile itself
 * uses.
 */
#include "app/Paths.h"

#include <QFile>

namespace velmo {

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FromLocalPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace velmo
