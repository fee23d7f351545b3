#pragma once

#include "check/Dialect.h"

#include <QObject>

#include <string>

class QAction;
class QMenu;

namespace velmo {

class Workspace;

// The game the pair is read as, in a submenu "Game" (Automatic, Original
// Game, Extended Game): automatic by default, a choice remembered for each
// pair by its name.
class DialectMenu : public QObject {
    Q_OBJECT

public:
    DialectMenu(QMenu& parent, Workspace& workspace);

    QMenu* menu() const { return menu_; }
    QAction* Automatic1 = nullptr;
    QAction* Original1 = nullptr;
    QAction* Extended1 = nullptr;

    // The pair is named `aiPath` now (empty: untitled): its choice applies.
    void pairNamed(const std::string& aiPath);

signals:
    // Another choice applies.
    void changed();

private:
    void choose(DialectChoice choice);
    void showChoice();

    Workspace& workspace_;
    QMenu* menu_ = nullptr;
    std::string aiPath_;
};

} // namespace velmo
