/*
 * Lets the user pick a path while keeping folder and entry names as byte strings, which become
 * text only for display or for the name field. showFolder sets folder_ and calls list, which
 * refills the entry list from that folder and the chosen type. Each item carries its own bytes, so
 * activating it never depends on the text shown. The accept button and an activated file both end
 * in takeName, which enters a folder or stores chosen_ and closes the dialog.
 */
#include "app/PathDialog.h"

#include "app/Paths.h"
#include "core/PathText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <fnmatch.h>
#include <unistd.h>

namespace velmo {

namespace {

// The bytes of an entry, kept on its item.
constexpr int kBytesRole = Qt::UserRole;
// True for a folder, whose shown text ends in a slash that its kept bytes lack.
constexpr int kFolderRole = Qt::UserRole + 1;

// With a null buffer getcwd allocates the result itself, so it is copied and then freed. It gives
// null on failure, for instance when the working folder was removed, and the dialog then starts at
// the root.
std::string CurrentFolder() {
    char* folder = ::getcwd(nullptr, 0);
    const std::string path = folder != nullptr ? folder : "/";
    std::free(folder);
    return path;
}

// The search starts before the last character, so a trailing slash is not taken for the separator:
// "/home/ann/" and "/home/ann" both give "/home". "/home", "/" and an empty string give "/".
std::string ParentOf(const std::string& folder) {
    const std::size_t slash = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
    if (slash == std::string::npos || slash == 0)
        return "/";
    return folder.substr(0, slash);
}

// A name that is a whole path replaces the folder. The slash test keeps the root from doubling it:
// "/" and "etc" give "/etc".
std::string Joined(const std::string& folder, const std::string& name) {
    if (!name.empty() && name.front() == '/')
        return name;
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Names as a person sorts them: folded case first, then bytes.
bool ShownBefore(const std::string& a, const std::string& b) {
    // Folds only the ASCII letters; the bytes of other characters stay as they are, so no name has
    // to be valid UTF-8.
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        return text;
    };
    // Names that differ only in case fall back to their bytes, so "Readme" comes before "readme"
    // and the order does not depend on how the folder was read.
    const std::string la = lower(a), lb = lower(b);
    return la != lb ? la < lb : a < b;
}

} // namespace

QString ShownName(const std::string& bytes) {
    return ShownPath(FromLocalPath(bytes));
}

PathDialog::PathDialog(Kind kind, const QString& title, std::vector<FileType> types,
                       QWidget* parent)
    : QDialog(parent), kind_(kind), types_(std::move(types)) {
    setObjectName(QStringLiteral("PathDialog"));
    setWindowTitle(title);
    setModal(true);

    auto* folderLabel = new QLabel(QStringLiteral("Look &in:"), this);
    // Shown, not typed into: a whole path typed as the file name goes there.
    folderField = new QLineEdit(this);
    folderField->setObjectName(QStringLiteral("FolderField"));
    folderField->setReadOnly(true);
    folderLabel->setBuddy(folderField);
    upButton = new QPushButton(QStringLiteral("&Up"), this);
    upButton->setObjectName(QStringLiteral("UpButton"));
    // Buttons in a dialog are auto-default, so without this Enter in the name field could press
    // Up.
    upButton->setAutoDefault(false);
    entryList = new QListWidget(this);
    entryList->setObjectName(QStringLiteral("EntryList"));
    auto* nameLabel = new QLabel(QStringLiteral("File &name:"), this);
    nameField = new QLineEdit(this);
    nameField->setObjectName(QStringLiteral("NameField"));
    nameLabel->setBuddy(nameField);
    auto* typeLabel = new QLabel(QStringLiteral("Files of &type:"), this);
    typeBox = new QComboBox(this);
    typeBox->setObjectName(QStringLiteral("TypeBox"));
    typeLabel->setBuddy(typeBox);
    for (const FileType& type : types_)
        typeBox->addItem(type.description);
    auto* buttons = new QDialogButtonBox(this);
    acceptButton =
        buttons->addButton(kind == Kind::Open ? QStringLiteral("&Open") : QStringLiteral("&Save"),
                           QDialogButtonBox::AcceptRole);
    acceptButton->setObjectName(QStringLiteral("AcceptButton"));
    cancelButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(folderLabel, 0, 0);
    grid->addWidget(folderField, 0, 1);
    grid->addWidget(upButton, 0, 2);
    grid->addWidget(entryList, 1, 0, 1, 3);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(nameField, 2, 1, 1, 2);
    grid->addWidget(typeLabel, 3, 0);
    grid->addWidget(typeBox, 3, 1, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 3);
    resize(560, 400);

    connect(upButton, &QPushButton::clicked, this, &PathDialog::up);
    connect(entryList, &QListWidget::itemActivated, this, &PathDialog::entryActivated);
    // The item can be null, as when the list is cleared. A folder leaves the name field alone, so
    // a typed name survives moving over folders. The text is made from the bytes, not from the
    // shown name, so that takeName gets the same bytes back.
    connect(entryList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item != nullptr && !item->data(kFolderRole).toBool())
            nameField->setText(FromLocalPath(item->data(kBytesRole).toByteArray().toStdString()));
    });
    // Connected after the types are added: the first addItem changes the current index, which
    // would list before folder_ is set.
    connect(typeBox, &QComboBox::currentIndexChanged, this, [this] { list(); });
    // Goes to takeName instead of accept, so an empty name or a folder does not close the dialog.
    connect(acceptButton, &QPushButton::clicked, this, &PathDialog::takeName);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    nameField->setFocus();
    // Comes last, as list needs the type box and the entry list in place.
    showFolder(CurrentFolder());
}

// Splits at the last slash: "/tmp/a.ai" shows "/tmp" with "a.ai" typed in. When that folder does
// not exist, the current one stays and the name is still filled in. A path without a slash sets
// only the name.
void PathDialog::selectPath(const QString& path) {
    const std::string bytes = LocalPath(path);
    if (KindOfPath(bytes) == PathKind::Folder) {
        showFolder(bytes);
        return;
    }
    const std::size_t slash = bytes.rfind('/');
    if (slash == std::string::npos) {
        nameField->setText(path);
        return;
    }
    const std::string folder = slash == 0 ? "/" : bytes.substr(0, slash);
    if (KindOfPath(folder) == PathKind::Folder)
        showFolder(folder);
    nameField->setText(FromLocalPath(bytes.substr(slash + 1)));
}

// folder_ is set first because list reads it. The field holds display text only and is not read
// back as a path.
void PathDialog::showFolder(const std::string& folder) {
    folder_ = folder;
    folderField->setText(ShownName(folder_));
    list();
}

void PathDialog::list() {
    entryList->clear();
    const int type = typeBox->currentIndex();
    // Without types the index is -1; the patterns are then empty and every file matches.
    const QStringList patterns = type >= 0 && std::size_t(type) < types_.size()
                                     ? types_[std::size_t(type)].patterns
                                     : QStringList{};
    std::vector<FolderEntry> entries = ListFolder(folder_);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const bool aFolder = a.kind == PathKind::Folder, bFolder = b.kind == PathKind::Folder;
        return aFolder != bFolder ? aFolder : ShownBefore(a.name, b.name);
    });
    for (const FolderEntry& entry : entries) {
        // Hides dot names, files and folders alike; they can still be typed.
        if (entry.name.starts_with('.'))
            continue;
        const bool folder = entry.kind == PathKind::Folder;
        if (!folder) {
            const bool matches =
                patterns.isEmpty() ||
                std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
                    // One matching pattern is enough. Without flags fnmatch respects case, so
                    // "*.ai" takes "a.ai" but not "A.AI".
                    return ::fnmatch(LocalPath(pattern).c_str(), entry.name.c_str(), 0) == 0;
                });
            if (!matches)
                continue;
        }
        auto* item = new QListWidgetItem(ShownName(entry.name) + (folder ? "/" : ""), entryList);
        item->setData(kBytesRole, QByteArray::fromStdString(entry.name));
        item->setData(kFolderRole, folder);
    }
}

void PathDialog::entryActivated(QListWidgetItem* item) {
    // Copied out before showFolder, which clears the list and destroys the item.
    const std::string name = item->data(kBytesRole).toByteArray().toStdString();
    if (item->data(kFolderRole).toBool()) {
        showFolder(Joined(folder_, name));
        return;
    }
    nameField->setText(FromLocalPath(name));
    takeName();
}

void PathDialog::takeName() {
    const std::string name = LocalPath(nameField->text());
    if (name.empty())
        return;
    const std::string path = Joined(folder_, name);
    if (KindOfPath(path) == PathKind::Folder) {
        // Emptied so that the next accept does not look for the same name inside the folder just
        // entered.
        nameField->clear();
        showFolder(path);
        return;
    }
    chosen_ = FromLocalPath(path);
    accept();
}

void PathDialog::up() {
    showFolder(ParentOf(folder_));
}

} // namespace velmo
