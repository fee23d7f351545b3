#include "editing/NameMenu.h"

#include "core/Repeats.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace velmo {

namespace {

using Clock = std::chrono::steady_clock;

// The time a turn of the event loop gives to the entries, and the time
// between pumps when they come at once.
constexpr std::chrono::milliseconds kSlice(5);
constexpr std::chrono::milliseconds kPumpInterval(10);

// A menu caption shows the name's bytes as they are: "&" is no access key
// and a tab no shortcut column.
QString Caption(const std::string& name) {
    QString caption = QString::fromLatin1(name.data(), qsizetype(name.size()));
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    caption.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return caption;
}

std::vector<std::string> Shown(const std::vector<std::string>& names) {
    const std::vector<bool> first = FirstOccurrences(names);
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (first[i])
            shown.push_back(names[i]);
    return shown;
}

// A submenu that holds the names of the entries it has still to make. One
// connection serves every entry: the menu tells which one was chosen.
class NameSubmenu : public QMenu {
public:
    NameSubmenu(const QString& head, std::vector<std::string> names,
                const std::function<void(QAction*)>& insert, QWidget* parent)
        : QMenu(head, parent), names_(std::move(names)) {
        connect(this, &QMenu::triggered, this, [insert](QAction* entry) { insert(entry); });
        connect(this, &QMenu::aboutToShow, this, [this] { fillFor(Clock::duration::max()); });
    }

    bool filled() const { return next_ >= names_.size(); }

    // Makes entries until all are made or `budget` has passed.
    void fillFor(Clock::duration budget) {
        const Clock::time_point start = Clock::now();
        try {
            while (next_ < names_.size()) {
                const std::string& name = names_[next_++];
                QAction* entry = addAction(Caption(name));
                entry->setData(QByteArray(name.data(), qsizetype(name.size())));
                if (next_ % 16 == 0 && Clock::now() - start >= budget)
                    break;
            }
        } catch (...) {
            // The guard of the menu builders: what was built stays, silently.
            next_ = names_.size();
        }
        if (filled()) {
            names_ = {};
            next_ = 0;
        }
    }

private:
    std::vector<std::string> names_;
    std::size_t next_ = 0;
};

// The work a menu's submenus leave for the event loop: making the entries
// of those filled later, then deleting those the menu was emptied of. One
// slice of a few milliseconds on each turn. A submenu of many entries would
// take a while to go at once: its entries go a slice at a time, then the
// submenu itself.
class SubmenuWork : public QObject {
public:
    explicit SubmenuWork(QMenu& menu) : QObject(&menu), menu_(menu) {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
    }

    // The work of `menu`, made on first use.
    static SubmenuWork& Of(QMenu& menu) {
        for (QObject* child : menu.children())
            if (auto* work = dynamic_cast<SubmenuWork*>(child))
                return *work;
        return *new SubmenuWork(menu);
    }

    void leave(QMenu* submenu) { leaving_.push_back(submenu); }
    void start() { timer_.start(); }
    void stop() { timer_.stop(); }
    void deleteLeaving() {
        for (const QPointer<QMenu>& submenu : leaving_)
            delete submenu.data();
        leaving_.clear();
    }

private:
    void step() {
        for (QAction* head : menu_.actions())
            if (auto* submenu = dynamic_cast<NameSubmenu*>(head->menu());
                submenu && !submenu->filled()) {
                submenu->fillFor(kSlice);
                return;
            }
        while (!leaving_.empty() && !leaving_.back())
            leaving_.pop_back();
        if (leaving_.empty()) {
            timer_.stop();
            return;
        }
        QMenu* submenu = leaving_.back();
        const QList<QAction*> entries = submenu->actions();
        const Clock::time_point start = Clock::now();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            delete entries[i];
            if (i % 16 == 15 && Clock::now() - start >= kSlice)
                return;
        }
        delete submenu;
        leaving_.pop_back();
    }

    QMenu& menu_;
    std::vector<QPointer<QMenu>> leaving_;
    QTimer timer_;
};

template <typename Each> void ForEachNameSubmenu(const QMenu& menu, Each each) {
    for (QAction* head : menu.actions())
        if (auto* submenu = dynamic_cast<NameSubmenu*>(head->menu()))
            each(*submenu);
}

} // namespace

void AppendNameSubmenu(QMenu& menu, const QString& head, const std::vector<std::string>& names,
                       const std::function<void(QAction*)>& insert,
                       const std::function<void()>& pumpMessages, Filling filling) {
    pumpMessages();
    try {
        if (filling == Filling::AtOnce)
            SubmenuWork::Of(menu).deleteLeaving();
        // The pumping may run a command that empties the menu.
        const QPointer<NameSubmenu> submenu = new NameSubmenu(head, Shown(names), insert, &menu);
        menu.addMenu(submenu);
        while (filling == Filling::AtOnce && submenu && !submenu->filled()) {
            submenu->fillFor(kPumpInterval);
            pumpMessages();
        }
    } catch (...) {
        // The guard of the menu builders: what was built stays, silently.
    }
    pumpMessages();
}

void StartFillingSubmenus(QMenu& menu) {
    SubmenuWork::Of(menu).start();
}

bool SubmenusFilled(const QMenu& menu) {
    bool filled = true;
    ForEachNameSubmenu(menu,
                       [&](const NameSubmenu& submenu) { filled = filled && submenu.filled(); });
    return filled;
}

QByteArray EntryName(const QAction* entry) {
    return entry->data().toByteArray();
}

void EmptyMenu(QMenu& menu) {
    // The command that empties the menu lets messages run: the work waits
    // for its end, and for StartFillingSubmenus.
    SubmenuWork& work = SubmenuWork::Of(menu);
    work.stop();
    for (QAction* head : menu.actions()) {
        QMenu* submenu = head->menu();
        menu.removeAction(head);
        if (submenu)
            work.leave(submenu);
    }
    menu.clear();
}

} // namespace velmo
