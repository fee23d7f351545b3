#pragma once

#include <QMainWindow>

// The main window: the script pair's two editors, the command buttons, the
// file-name pane, the status bar and the File menu.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // Shows the window centred on the screen.
    void showCentred();
};
