#pragma once

#include <QString>

#include <string>

namespace velmo {

// A path's bytes as the file system sees them, and back: the windows hold
// paths as text, the plain libraries take them as byte strings. Every path
// the system accepts has a text that gives its bytes back (PathText in
// core/PathText.h), also one whose bytes are no UTF-8.
std::string LocalPath(const QString& path);
QString FromLocalPath(const std::string& path);

// How a path is shown: its bytes that are no UTF-8 as the characters of the
// 8-bit code page (Latin-1) that such names come from ("caf\xe9" as "café").
QString ShownPath(const QString& path);

// What stands at a path held as text, asked of the system by its bytes (a
// library that decodes names as UTF-8 would miss some).
bool IsFileAt(const QString& path);
bool IsFolderAt(const QString& path);
bool ExistsAt(const QString& path);

} // namespace velmo
