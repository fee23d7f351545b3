#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace velmo {

// The submenus of map-object names in the AI-script editor's context menu:
// one entry per name, which inserts a reference to it when chosen.

// When a submenu gets its entries. A menu takes each new entry in a time
// that grows with the entries it has, so the entries of a long list cost
// a few hundred milliseconds.
enum class Filling {
    // Before the builder returns, letting messages run now and then.
    AtOnce,
    // From StartFillingSubmenus on, a few milliseconds of entries on each
    // turn of the event loop; all that are left at once when the submenu is
    // about to show.
    Later,
};

// Appends to `menu` a submenu captioned `head` with one entry per name, in
// order; a name repeated exactly is shown once, at its first place. Each
// entry shows the name's bytes as they stand, and choosing it calls `insert`
// with the entry. `pumpMessages` runs before and after the work, and now and
// then during it when the entries come at once. A submenu that cannot be
// built stays as far as it got, silently.
void AppendNameSubmenu(QMenu& menu, const QString& head, const std::vector<std::string>& names,
                       const std::function<void(QAction*)>& insert,
                       const std::function<void()>& pumpMessages,
                       Filling filling = Filling::AtOnce);

// Starts the work `menu` leaves for the event loop: filling every submenu
// that waits for its entries, and deleting those it was emptied of, one
// step on each turn.
void StartFillingSubmenus(QMenu& menu);
// Whether every submenu of `menu` has all its entries.
bool SubmenusFilled(const QMenu& menu);

// The name an entry of such a submenu inserts, byte for byte.
QByteArray EntryName(const QAction* entry);

// Removes every entry of `menu`, the submenus with theirs. The submenus
// leave the menu at once; deleting them, which takes a while for long ones,
// waits for StartFillingSubmenus, or for the next submenu built at once, as
// does every other work the menu left for the event loop.
void EmptyMenu(QMenu& menu);

} // namespace velmo
