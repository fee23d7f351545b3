#include "generate/Unit4.h"

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Velmo Script Editor"));
    setFixedSize(265, 147);
}
