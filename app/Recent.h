#pragma once

#include <QMenu>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;
class QStyleOptionMenuItem;

namespace velmo {

// The recent files: the pairs (by their ".ai" path) and the maps last
// opened or saved, newest first, kept in the program's settings
// (QSettings, the user's configuration folder) from run to run.
class RecentFiles {
public:
    static constexpr int kLimit = 8;

    // Newest first, at most kLimit, each path once.
    static QStringList Entries();
    // Puts `path` first (made absolute), dropping its older place and the
    // entries beyond the limit.
    static void Remember(const QString& path);
    static void Forget(const QString& path);

    // Whether an entry's file is still there: a map's own file, a pair's
    // ".ai" file.
    static bool Exists(const QString& path);
};

// The File menu's Recent submenu. It is filled from RecentFiles each time it
// opens; an entry whose file is gone is shown grey and, when chosen, leaves
// the list with a message. Choosing any other entry hands its path to
// `open`.
class RecentMenu : public QMenu {
    Q_OBJECT

public:
    RecentMenu(const QString& title, std::function<void(const QString& path)> open,
               QWidget* parent = nullptr);

    // Fills the menu from the list as it stands; called when it opens.
    void refresh();
    // The entry is drawn grey: its file is gone.
    bool shownGrey(const QAction* entry) const;

    // The caption of entry `index` (0-based) for `path`, "&1 /path/level.ai".
    static QString Caption(int index, const QString& path);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    void choose(QAction* entry);
    void open(const QString& path);

    std::function<void(const QString& path)> open_;
};

} // namespace velmo
