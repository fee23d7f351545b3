#include "editing/NameMenu.h"

#include "core/PacedPump.h"
#include "core/Repeats.h"

#include <QAction>
#include <QMenu>

namespace velmo {

namespace {

// A menu caption shows the name's bytes as they are: "&" is no access key
// and a tab no shortcut column.
QString Caption(const std::string& name) {
    QString caption = QString::fromLatin1(name.data(), qsizetype(name.size()));
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    caption.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return caption;
}

} // namespace

void AppendNameSubmenu(QMenu& menu, const QString& head, const std::vector<std::string>& names,
                       const std::function<void(QAction*)>& insert,
                       const std::function<void()>& pumpMessages) {
    pumpMessages();
    try {
        QMenu* submenu = menu.addMenu(head);
        PacedPump pump(pumpMessages);
        const std::vector<bool> first = FirstOccurrences(names);
        for (std::size_t i = 0; i < names.size(); ++i) {
            pump.tick();
            if (!first[i])
                continue;
            const std::string& name = names[i];
            QAction* entry = submenu->addAction(Caption(name));
            entry->setData(QByteArray(name.data(), qsizetype(name.size())));
            QObject::connect(entry, &QAction::triggered, entry, [insert, entry] { insert(entry); });
        }
    } catch (...) {
        // The guard of the menu builders: what was built stays, silently.
    }
    pumpMessages();
}

QByteArray EntryName(const QAction* entry) {
    return entry->data().toByteArray();
}

void EmptyMenu(QMenu& menu) {
    for (QAction* head : menu.actions())
        delete head->menu();
    menu.clear();
}

} // namespace velmo
