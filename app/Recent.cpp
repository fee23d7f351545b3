/*
 * Keeps a list of paths in the settings and offers it as a menu. Each change reads the stored
 * list, alters it in memory and writes it back whole, so nothing is cached between calls. The menu
 * is rebuilt when about to show, with each path travelling as its action's data; a chosen path is
 * checked once more before it goes to the callback or leaves the list.
 */
#include "app/Recent.h"

#include "app/ErrorBox.h"
#include "app/OpenPair.h"
#include "app/Paths.h"
#include "app/Settings.h"
#include "core/FileBytes.h"

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include <cerrno>

namespace velmo {

namespace {

const QString kKey = QStringLiteral("recent/files");
const char* const kMissing = "velmoMissing";

// Paths are kept in the settings as their bytes, which no text conversion
// changes.
QSettings Settings() {
    return ProgramSettings();
}

void Store(const QStringList& entries) {
    QVariantList stored;
    for (const QString& entry : entries)
        stored << QByteArray::fromStdString(LocalPath(entry));
    QSettings settings = Settings();
    settings.setValue(kKey, stored);
}

bool IsMap(const QString& path) {
    return path.endsWith(QStringLiteral(".map"));
}

} // namespace

QStringList RecentFiles::Entries() {
    QStringList entries;
    for (const QVariant& entry : Settings().value(kKey).toList()) {
        const QString path = FromLocalPath(entry.toByteArray().toStdString());
        // Whatever the settings hold, callers get a list without blanks or repeats and within the
        // limit; of equal paths the first, and so the newest, keeps its place.
        if (!path.isEmpty() && !entries.contains(path) && entries.size() < kLimit)
            entries << path;
    }
    return entries;
}

void RecentFiles::Remember(const QString& path) {
    // One spelling per file, or removeAll would miss the older entry: with /home/u as current
    // folder, "maps/../x.ai" becomes "/home/u/x.ai". Symbolic links are not resolved.
    const QString absolute = QDir::cleanPath(
        QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path);
    QStringList entries = Entries();
    entries.removeAll(absolute);
    entries.prepend(absolute);
    // Entries gives at most 8, so the list has at most 9 here and one removal is enough.
    while (entries.size() > kLimit)
        entries.removeLast();
    Store(entries);
}

void RecentFiles::Forget(const QString& path) {
    QStringList entries = Entries();
    // Compares the text exactly and does not make it absolute as Remember does, so pass a path as
    // Entries returned it.
    entries.removeAll(path);
    Store(entries);
}

bool RecentFiles::Exists(const QString& path) {
    return IsFileAt(IsMap(path) ? path : OpenPair::AiPathOf(path));
}

RecentMenu::RecentMenu(const QString& title, std::function<void(const QString&)> open,
                       QWidget* parent)
    : QMenu(title, parent), open_(std::move(open)) {
    setObjectName(QStringLiteral("Recent1"));
    connect(this, &QMenu::aboutToShow, this, &RecentMenu::refresh);
    connect(this, &QMenu::triggered, this, &RecentMenu::choose);
}

QString RecentMenu::Caption(int index, const QString& path) {
    QString shown = ShownPath(QDir::toNativeSeparators(path));
    // A single "&" in a menu caption marks the shortcut letter and would vanish from the path.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The path is filled in last, so a "%1" within it is not taken for a place marker. Index 0
    // with a path shown as "/a/R&D.ai" gives "&1 /a/R&&D.ai".
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

void RecentMenu::refresh() {
    clear();
    const QStringList entries = RecentFiles::Entries();
    for (int i = 0; i < entries.size(); ++i) {
        QAction* entry = addAction(Caption(i, entries[i]));
        entry->setData(entries[i]);
        entry->setProperty(kMissing, !RecentFiles::Exists(entries[i]));
    }
    if (entries.isEmpty())
        addAction(QStringLiteral("(none)"))->setEnabled(false);
}

bool RecentMenu::shownGrey(const QAction* entry) const {
    return entry->property(kMissing).toBool();
}

void RecentMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    // Drawn as a disabled entry, yet it can be chosen: choosing it is how
    // it leaves the list.
    if (shownGrey(action))
        option->state &= ~QStyle::State_Enabled;
}

void RecentMenu::choose(QAction* entry) {
    // Copied out now because the action may be gone when the lambda runs. An entry without data,
    // such as "(none)", yields an empty path and is ignored.
    const QString path = entry->data().toString();
    if (path.isEmpty())
        return;
    // Opening may show dialogs, and the menu, opened again meanwhile, would
    // delete the entry whose signal is still being sent: the work runs once
    // the menu is done with it.
    QTimer::singleShot(0, this, [this, path] { open(path); });
}

void RecentMenu::open(const QString& path) {
    // Looked up afresh: the file may have gone or come back since the menu was filled, so the grey
    // mark does not decide.
    if (!RecentFiles::Exists(path)) {
        RecentFiles::Forget(path);
        const QString file = IsMap(path) ? path : OpenPair::AiPathOf(path);
        ShowErrorBox(
            QString::fromStdString(CannotOpenFileMessage(LocalPath(file), SystemReason(ENOENT))));
        return;
    }
    open_(path);
}

} // namespace velmo
