#pragma once

#include "app/FileDialog.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

// The new-script wizard: start a blank script pair at once, or choose a map
// and decide whether a skeleton AI script is generated from it.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    QWidget* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QWidget* Welcome = nullptr;
    QWidget* Files = nullptr;
    QWidget* Finish = nullptr;

    QLabel* Label1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;   // "Create a blank script"
    QPushButton* RzButton1 = nullptr; // Welcome: "Next"
    QPushButton* RzButton2 = nullptr; // Welcome: "Cancel"

    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;       // the chosen map's path
    QPushButton* Button1 = nullptr;   // "Browse..."
    QPushButton* RzButton5 = nullptr; // Files: "Back"
    QPushButton* Button2 = nullptr;   // Files: "Next"
    QPushButton* RzButton4 = nullptr; // Files: "Cancel"

    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QCheckBox* CheckBox3 = nullptr;   // generate a skeleton
    QPushButton* Button4 = nullptr;   // Finish: "Back"
    QPushButton* Button3 = nullptr;   // "Finish"
    QPushButton* RzButton3 = nullptr; // Finish: "Cancel"

    velmo::FileDialog* OpenDialog1 = nullptr;

    // How long Finish waits with nothing on screen before the loading
    // dialog appears; tests shorten it.
    int finishPauseMs = 500;

public slots:
    void FormShow();
    void RzButton1Click();
    void RzButton5Click();
    void Button1Click();
    void Button2Click();
    void Button4Click();
    void Button3Click();
    void RzButton2Click();
    // Escape and the window's close box count as Cancel, so the main window
    // always comes back.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool finishing_ = false; // between Finish and the loading dialog's show
};
