#pragma once

#include <QString>

#include <functional>

namespace velmo {

// The program's title: taskbar name, main window caption, error box caption.
QString ApplicationTitle();

// The text the error box shows for a failure's message: a full stop is added
// when the message's last character comes after "." in the character table.
QString ErrorBoxText(const QString& message);

// Shows the standard error box (error icon, OK, the application title as
// caption) with ErrorBoxText(message). Goes through the seam when one is set.
void ShowErrorBox(const QString& message);

// Tests answer the error box through this seam instead of a person: the seam
// receives the finished text. An empty function restores the real box.
using ErrorBoxSeam = std::function<void(const QString& text)>;
void SetErrorBoxSeam(ErrorBoxSeam seam);

// Runs one command of the user. A failure it raises ends the command there
// and is shown in the error box; nothing escapes into the event loop, and
// what the command did before the failure stays done.
void RunCommand(const std::function<void()>& command);

} // namespace velmo
