#include "app/Unit2.h"

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Confirmation."));
    setFixedSize(349, 124);
}
