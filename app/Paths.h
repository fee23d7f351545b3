#pragma once

#include <QString>

#include <string>

namespace velmo {

// A path's bytes as the file system sees them, and back: the windows hold
// paths as text, the plain libraries take them as byte strings.
std::string LocalPath(const QString& path);
QString FromLocalPath(const std::string& path);

} // namespace velmo
