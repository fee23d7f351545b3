#pragma once

// The user's roads through the windows, walked with real clicks through the
// X server, and what the window tests watch while they walk them.

#include "app/Globals.h"
#include "app/Unit1.h"
#include "generate/Unit3.h"
#include "generate/Unit4.h"
#include "tests/support/Windows.h"
#include "tests/window/Display.h"

#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "app/Question.h"
#include "app/Unit2.h"
#include "editing/ScriptEditor.h"

#include "app/PathDialog.h"
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace velmo::test {

inline bool OnScreen(QWidget* window) {
    return window && window->isVisible() && window->windowHandle() &&
           window->windowHandle()->isExposed();
}

// New Script, Next, Browse (the user types `map`): the wizard's Files page
// with Next on.
inline void WalkToFilesPage(User& user, const QString& map) {
    user.choose(map);
    QVERIFY(Click(Form1->RzButton3));
    QTRY_VERIFY(OnScreen(Form3));
    QVERIFY(Click(Form3->RzButton1));
    QTRY_VERIFY(Form3->Button1->isVisible());
    QVERIFY(Click(Form3->Button1));
    QTRY_VERIFY(Form3->Button2->isEnabled());
}

// Then Next, the generate box as asked, Finish: the loading dialog comes up
// and its scan starts.
inline void WalkToLoadingDialog(User& user, const QString& map, bool generate) {
    WalkToFilesPage(user, map);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Click(Form3->Button2));
    QTRY_VERIFY(Form3->CheckBox3->isVisible());
    if (Form3->CheckBox3->isChecked() != generate)
        QVERIFY(Click(Form3->CheckBox3));
    QTRY_COMPARE(Form3->CheckBox3->isChecked(), generate);
    QVERIFY(Click(Form3->Button3));
}

// One road to a window: bring it up, find it on screen, then leave it; the
// road is over when `over` says so (by default: when no window is modal).
struct Road {
    std::function<void()> start;
    std::function<QWidget*()> window;
    std::function<void(QWidget*)> leave;
    std::function<bool()> over = [] { return !QApplication::activeModalWidget(); };
};

// Walks the road and calls `look` on its window once that is on screen, then
// leaves it. It looks from a timer, so that a window shown modally is seen
// from inside its own event loop. False when the window did not come up or
// the road did not end.
inline bool LookAt(const Road& road, const std::function<void(QWidget*)>& look) {
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        QWidget* window = road.window();
        if (seen || !OnScreen(window))
            return;
        seen = true;
        timer.stop();
        look(window);
        road.leave(window);
    });
    timer.start();
    road.start();
    return QTest::qWaitFor([&] { return seen && road.over(); }, 20000);
}

// Clicks `button` once it is enabled. The click comes from a timer, which
// may fire inside the work that enables the button, so it does not wait.
inline void ClickWhenEnabled(QPushButton* button) {
    auto* timer = new QTimer(button);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button] {
        if (!button->isEnabled())
            return;
        timer->stop();
        timer->deleteLater();
        button->click();
    });
    timer->start();
}

template <typename Kind> QWidget* VisibleWindowOf() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<Kind*>(window) && window->isVisible())
            return window;
    return nullptr;
}

inline void CloseDialog(QWidget* window) {
    qobject_cast<QDialog*>(window)->reject();
}

// Waits until `window` is on screen, then clicks `button`.
inline void WhenOnScreenClick(QWidget* window, QPushButton* button) {
    auto* timer = new QTimer(window);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, window, button] {
        if (!OnScreen(window))
            return;
        timer->stop();
        timer->deleteLater();
        QVERIFY(Click(button));
    });
    timer->start();
}

// The roads to each window of the program. The windows are open with the
// seams answering (`user`); a road to a dialog of the platform lets the
// platform's dialog come up instead. `folder` holds the roads' files.
namespace roads {

inline Road MainWindow() {
    return Road{[] {}, [] { return static_cast<QWidget*>(Form1); }, [](QWidget*) {}};
}

inline Road Confirmation() {
    return Road{[] {
                    Form1->SynEdit1->replaceSelectionText("x");
                    QVERIFY(Click(Form1->RzButton3));
                },
                [] { return static_cast<QWidget*>(Form2); },
                [](QWidget*) { Form2->RzButton3->click(); }};
}

inline Road Wizard() {
    return Road{[] { QVERIFY(Click(Form1->RzButton3)); },
                [] { return static_cast<QWidget*>(Form3); },
                [](QWidget*) { Form3->RzButton2->click(); }};
}

inline QString SmallMap(const QString& folder) {
    const QString map = QDir(folder).filePath("level1.map");
    WriteAll(map, "{\n\"classname\" \"worldspawn\"\n}\n");
    return map;
}

inline Road LoadingDialog(User& user, const QString& folder) {
    return Road{[&user, folder] { WalkToLoadingDialog(user, SmallMap(folder), false); },
                [] { return static_cast<QWidget*>(Form4); },
                [](QWidget*) { ClickWhenEnabled(Form4->Button1); },
                [] { return !Form4->isVisible() && OnScreen(Form1); }};
}

inline Road OpenScriptDialog() {
    SetFileDialogSeam({});
    return Road{[] { QVERIFY(Click(Form1->RzButton1)); }, VisibleWindowOf<velmo::PathDialog>,
                CloseDialog};
}

inline Road SaveScriptDialog() {
    SetFileDialogSeam({});
    return Road{[] { QVERIFY(Click(Form1->RzButton2)); }, VisibleWindowOf<velmo::PathDialog>,
                CloseDialog};
}

// The confirmation's own save dialog: "Yes" on a pair without a name.
inline Road ConfirmationSaveDialog() {
    SetFileDialogSeam({});
    return Road{[] {
                    Form1->SynEdit1->replaceSelectionText("x");
                    WhenOnScreenClick(Form2, Form2->RzButton1);
                    QVERIFY(Click(Form1->RzButton3));
                },
                VisibleWindowOf<velmo::PathDialog>,
                [](QWidget* dialog) {
                    CloseDialog(dialog);
                    QTimer::singleShot(0, Form2, [] { Form2->RzButton3->click(); });
                }};
}

inline Road OpenMapDialog() {
    SetFileDialogSeam({});
    return Road{[] { QVERIFY(Click(Form1->Button1)); }, VisibleWindowOf<velmo::PathDialog>,
                CloseDialog};
}

inline Road WizardMapDialog() {
    SetFileDialogSeam({});
    return Road{[] {
                    QVERIFY(Click(Form1->RzButton3));
                    QTRY_VERIFY(OnScreen(Form3));
                    QVERIFY(Click(Form3->RzButton1));
                    QTRY_VERIFY(Form3->Button1->isVisible());
                    QVERIFY(Click(Form3->Button1));
                },
                VisibleWindowOf<velmo::PathDialog>, CloseDialog};
}

// The error box of Open Map on a map that does not exist.
inline Road ErrorBox(User& user, const QString& folder) {
    SetErrorBoxSeam({});
    user.choose(QDir(folder).filePath("missing.map"));
    return Road{[] { QVERIFY(Click(Form1->Button1)); }, VisibleWindowOf<QMessageBox>, CloseDialog};
}

// The question of the loading dialog's OK before it replaces files.
inline Road Question(User& user, const QString& folder) {
    SetQuestionSeam({});
    WriteAll(QDir(folder).filePath("level1.ai"), "someone's work");
    return Road{[&user, folder] {
                    WalkToLoadingDialog(user, SmallMap(folder), false);
                    QTRY_VERIFY(Form4->Button1->isEnabled());
                    QVERIFY(Click(Form4->Button1));
                },
                VisibleWindowOf<QMessageBox>, CloseDialog};
}

} // namespace roads

// Counts the show events a window gets: those the program causes by showing
// it, and those of the window system (a restore from minimised).
class ShowLog : public QObject {
public:
    explicit ShowLog(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    int programShows = 0;
    int systemShows = 0;
    int systemHides = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++(event->spontaneous() ? systemShows : programShows);
        else if (event->type() == QEvent::Hide && event->spontaneous())
            ++systemHides;
        return false;
    }
};

// Records every press of a mouse button that reaches a widget, and whether
// the widget took input at that moment.
class PressLog : public QObject {
public:
    explicit PressLog(QWidget* widget) : QObject(widget), widget_(widget) {
        widget->installEventFilter(this);
    }
    int presses = 0;
    int pressesWhileOff = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            ++presses;
            if (!widget_->isEnabled())
                ++pressesWhileOff;
        }
        return false;
    }

private:
    QWidget* widget_;
};

} // namespace velmo::test
