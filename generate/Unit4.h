#pragma once

#include <QDialog>

// The map loading and generation dialog that ends the wizard.
class TForm4 : public QDialog {
    Q_OBJECT

public:
    explicit TForm4(QWidget* parent = nullptr);
};
