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

// Appends to `menu` a submenu captioned `head` with one entry per name, in
// order; a name repeated exactly is shown once, at its first place. Each
// entry shows the name's bytes as they stand, and choosing it calls `insert`
// with the entry. `pumpMessages` runs before, now and then during the work,
// and after it. A submenu that cannot be built stays as far as it got,
// silently.
void AppendNameSubmenu(QMenu& menu, const QString& head, const std::vector<std::string>& names,
                       const std::function<void(QAction*)>& insert,
                       const std::function<void()>& pumpMessages);

// The name an entry of such a submenu inserts, byte for byte.
QByteArray EntryName(const QAction* entry);

// Removes every entry of `menu`, the submenus with theirs.
void EmptyMenu(QMenu& menu);

} // namespace velmo
