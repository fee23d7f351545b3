#pragma once

#include "tests/support/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

// Small helpers of the tests that put the program's readers and writers in
// front of hostile files and faulty disks.

using velmo::test::ReadAll;
using velmo::test::WriteAll;

// Everything below `folder` as it is on disk: for each entry its kind and
// either the link's target or a digest of the file's bytes. Links are not
// followed, so a replaced link or a changed target both show.
inline QMap<QString, QString> Snapshot(const QString& folder) {
    QMap<QString, QString> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString what;
        if (info.isSymLink())
            what = "link to " + info.symLinkTarget();
        else if (info.isDir())
            what = "folder";
        else if (!info.isFile())
            what = "special file"; // a pipe or a socket: never opened
        else
            what = "file " +
                   QString::fromLatin1(
                       QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha1).toHex());
        entries.insert(root.relativeFilePath(path), what);
    }
    return entries;
}
