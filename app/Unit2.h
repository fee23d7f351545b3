#pragma once

#include <QDialog>

// The confirmation dialog asked before unsaved changes would be lost.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
};
