#pragma once

#include "app/FileDialog.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The confirmation dialog asked before unsaved changes would be lost. Its
// answer is left in MayProceed: "Yes" saves the pair and proceeds, "No"
// proceeds without saving, "Cancel" (or closing the dialog any other way)
// stops the pending action.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    QLabel* RzLabel1 = nullptr;
    QPushButton* RzButton1 = nullptr; // "Yes"
    QPushButton* RzButton2 = nullptr; // "No"
    QPushButton* RzButton3 = nullptr; // "Cancel"
    velmo::FileDialog* RzSaveDialog1 = nullptr;

public slots:
    void RzButton1Click();
    void RzButton2Click();
    void RzButton3Click();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};
