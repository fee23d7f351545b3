#pragma once

#include <optional>
#include <string>

// What the program tells about itself: its answers to --help and --version,
// and the icon and desktop entry its windows show.
namespace velmo {

// The text that --help or --version among the arguments asks for (the first
// of them wins), or nothing. Arguments after "--" are never options.
std::optional<std::string> InfoOptionText(int argc, const char* const argv[]);

// Prints the text InfoOptionText finds and ends the program: with 0, or with
// 1 and a message on stderr when standard output cannot be written. Returns
// when there is nothing to answer. Runs before any window exists, so it
// needs no display.
void AnswerInfoOptions(int argc, const char* const argv[]);

// Gives every window the program's icon and names the desktop entry they
// belong to, for the window system's task bar and launcher. Call once the
// application object exists.
void SetDesktopIdentity();

} // namespace velmo
