/*
 * Centres a window by its frame, title bar and borders included; while Form1 is null,
 * CentreOverMainWindow leaves the window where it is.
 */
#include "app/Placement.h"

#include "app/Globals.h"
#include "app/Unit1.h"

#include <QRect>
#include <QWidget>

namespace velmo {

void CentreWindow(QWidget& window, const QRect& area) {
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

void CentreOverMainWindow(QWidget& window) {
    if (Form1 != nullptr)
        CentreWindow(window, Form1->frameGeometry());
}

} // namespace velmo
