#include "app/Application.h"

#include "app/ErrorBox.h"

#include <QApplication>

namespace velmo {

void SetUpApplication(QApplication& application) {
    // The name goes to the window system as the program's class (its
    // taskbar entry). A display name would turn every title into "Caption —
    // name", so none is set and each window shows exactly its caption.
    application.setApplicationName(ApplicationTitle());
    // The program ends when the main window closes, not when the last visible
    // window goes: the main window is hidden while the wizard runs.
    application.setQuitOnLastWindowClosed(false);
}

} // namespace velmo
