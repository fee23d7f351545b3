#include "app/Unit1.h"

#include "app/ErrorBox.h"

#include <QGuiApplication>
#include <QScreen>

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(velmo::ApplicationTitle());
    resize(800, 611);
}

void TForm1::showCentred() {
    show();
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
