#pragma once

// What the window tests share: the four windows opened with every seam
// answered as a user would answer.

#include "app/DiskWatch.h"
#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Question.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "tests/support/Files.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace velmo::test {

// Presses the buttons of the confirmation dialog, in order, as it shows
// ("Escape" presses that key).
inline void AnswerConfirmation(QStringList buttons) {
    auto* timer = new QTimer(Form1);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, buttons]() mutable {
        if (!Form2->isVisible())
            return;
        if (buttons.isEmpty()) {
            timer->deleteLater();
            return;
        }
        const QString caption = buttons.takeFirst();
        if (caption == "Escape") {
            QTest::keyClick(Form2, Qt::Key_Escape);
        } else if (caption.startsWith("Alt+")) {
            // A button's access letter, from the keyboard.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == Form2 ? focus : Form2,
                            caption.back().toLower().toLatin1(), Qt::AltModifier);
        } else
            for (QPushButton* b : Form2->findChildren<QPushButton*>())
                if (QString(b->text()).remove('&') == caption)
                    b->click();
    });
    timer->start();
}

// A menu as text: each head followed by its entries' captions, indented.
inline QStringList MenuTree(QMenu* menu) {
    QStringList tree;
    for (QAction* head : menu->actions()) {
        tree << head->text();
        if (head->menu())
            for (QAction* entry : head->menu()->actions())
                tree << "  " + entry->text();
    }
    return tree;
}

// The user in front of the windows: types the queued names into the file
// dialogs (Cancel once none is left), reads every error box and question,
// answers each question with `replace`, and each question about files
// changed on disk with `reload`.
class User {
public:
    // Runs between choosing a name and the command reading it.
    using Change = std::function<void(const QString& chosen)>;

    void choose(std::optional<QString> name, Change change = {}) {
        choices_.emplace_back(std::move(name), std::move(change));
    }
    bool hasChoicesLeft() const { return !choices_.empty(); }

    QStringList dialogTitles;
    QStringList errors;
    QStringList questions;
    bool replace = true;
    QStringList diskQuestions;
    DiskAnswer reload = DiskAnswer::Reload;

    // Answers the seams and creates the windows; false when the main window
    // does not appear.
    bool openWindows() {
        SetFileDialogSeam([this](const FileDialog& dialog) -> std::optional<QString> {
            dialogTitles << dialog.shownTitle();
            if (choices_.empty())
                return std::nullopt;
            auto [name, change] = std::move(choices_.front());
            choices_.pop_front();
            if (change && name)
                change(*name);
            return name;
        });
        SetErrorBoxSeam([this](const QString& text) { errors << text; });
        SetQuestionSeam([this](const QString& text) {
            questions << text;
            return replace;
        });
        SetDiskQuestionSeam([this](const QString& text, bool canReload) {
            diskQuestions << text;
            return canReload ? reload : DiskAnswer::Keep;
        });
        CreateForms();
        return QTest::qWaitForWindowExposed(Form1);
    }

    // Destroys the windows, gives the seams back and forgets everything.
    void closeWindows() {
        DestroyForms();
        SetFileDialogSeam({});
        SetErrorBoxSeam({});
        SetQuestionSeam({});
        SetDiskQuestionSeam({});
        choices_.clear();
        dialogTitles.clear();
        errors.clear();
        questions.clear();
        replace = true;
        diskQuestions.clear();
        reload = DiskAnswer::Reload;
    }

private:
    std::deque<std::pair<std::optional<QString>, Change>> choices_;
};

} // namespace velmo::test
