#pragma once

#include <string>

namespace velmo {

// Message texts of the file failures, in the platform's wording:
// Cannot open file "<path>". <reason>   and   Cannot create file "<path>". <reason>
std::string CannotOpenFileMessage(const std::string& path, const std::string& reason);
std::string CannotCreateFileMessage(const std::string& path, const std::string& reason);

// The system's text for an errno value ("No such file or directory").
std::string SystemReason(int errorNumber);

// Reads the whole file as it is on disk: no decoding, no line-end conversion.
// Throws Failure with CannotOpenFileMessage when the file cannot be opened or
// read (a missing file, a folder, no permission, a read error).
std::string ReadFileBytes(const std::string& path);
// The same for a file already open as `fd`, read from where it stands;
// `path` names it in the failure text.
std::string ReadFileBytes(int fd, const std::string& path);

} // namespace velmo
