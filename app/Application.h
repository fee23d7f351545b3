#pragma once

class QApplication;

namespace velmo {

// The application object's settings, the same for the program and for the
// tests that look at its windows: the program's name, and no display name,
// since the platform appends a display name to every window title.
void SetUpApplication(QApplication& application);

} // namespace velmo
