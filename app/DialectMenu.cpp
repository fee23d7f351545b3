/*
 * Offers the choice of game and keeps the menu, the workspace and the stored setting in step. A
 * choice arrives either from the settings, when the pair gets another name, or from a click, which
 * also stores it. Both ways set the workspace first, then the check marks from it, and signal
 * last, so a listener finds the new choice in place.
 */
#include "app/DialectMenu.h"

#include "app/Settings.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace velmo {

DialectMenu::DialectMenu(QMenu& parent, Workspace& workspace)
    : QObject(&parent), workspace_(workspace) {
    menu_ = parent.addMenu(QStringLiteral("&Game"));
    menu_->setObjectName(QStringLiteral("Game1"));
    auto* group = new QActionGroup(menu_);
    const auto item = [&](const QString& caption, const char* name, DialectChoice choice) {
        QAction* action = menu_->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        group->addAction(action);
        // Connected to triggered, which setChecked() does not send, so showChoice() cannot start
        // another choose().
        connect(action, &QAction::triggered, this, [this, choice] { choose(choice); });
        return action;
    };
    Automatic1 = item(QStringLiteral("&Automatic"), "Automatic1", DialectChoice::Auto);
    Original1 = item(QStringLiteral("&Original Game"), "Original1", DialectChoice::Original);
    Extended1 = item(QStringLiteral("&Extended Game"), "Extended1", DialectChoice::Extended);
    showChoice();
}

void DialectMenu::pairNamed(const std::string& aiPath) {
    // The name starts out empty, so a first untitled pair ends here without a signal.
    if (aiPath == aiPath_)
        return;
    aiPath_ = aiPath;
    workspace_.SetDialectChoice(DialectSetting(aiPath));
    showChoice();
    emit changed();
}

void DialectMenu::choose(DialectChoice choice) {
    workspace_.SetDialectChoice(choice);
    SetDialectSetting(aiPath_, choice);
    showChoice();
    emit changed();
}

void DialectMenu::showChoice() {
    const DialectChoice choice = workspace_.dialectChoice();
    Automatic1->setChecked(choice == DialectChoice::Auto);
    Original1->setChecked(choice == DialectChoice::Original);
    Extended1->setChecked(choice == DialectChoice::Extended);
}

} // namespace velmo
