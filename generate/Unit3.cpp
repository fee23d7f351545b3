#include "generate/Unit3.h"

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Velmo Script Wizard"));
    setFixedSize(639, 300);
}
