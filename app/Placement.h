#pragma once

#include <QShowEvent>

class QRect;
class QWidget;

namespace velmo {

// Moves a window so that its frame is centred on `area` (the screen, or the
// main window's frame for the dialogs that open over it).
void CentreWindow(QWidget& window, const QRect& area);
// Centres a window over the main window, also while that one is hidden.
void CentreOverMainWindow(QWidget& window);

// A dialog of the platform's (a message box, a file dialog) that is centred
// over the main window each time the program shows it, not only roughly over
// its parent; a restore from minimised leaves it where it is.
template <typename Dialog> class CentredDialog : public Dialog {
public:
    using Dialog::Dialog;

protected:
    void showEvent(QShowEvent* event) override {
        Dialog::showEvent(event);
        if (!event->spontaneous())
            CentreOverMainWindow(*this);
    }
};

} // namespace velmo
