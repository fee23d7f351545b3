#pragma once

#include <QDialog>

// The new-script wizard.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);
};
