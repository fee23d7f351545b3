#pragma once

class QRect;
class QWidget;

namespace velmo {

// Moves a window so that its frame is centred on `area` (the screen, or the
// main window's frame for the dialogs that open over it).
void CentreWindow(QWidget& window, const QRect& area);
// Centres a window over the main window, also while that one is hidden.
void CentreOverMainWindow(QWidget& window);

} // namespace velmo
