#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace velmo {

// The program's file dialog: a folder's entries listed from their bytes, so
// that every name the system holds shows and opens, also one that is no
// UTF-8 (which the library's own dialog leaves out). Folders come first,
// then the files that match the chosen type; a double click or Enter opens a
// folder or chooses a file, and a typed name (relative to the folder, or a
// whole path) is taken as it is, whether a file of that name exists or not.
class PathDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Open, Save };

    // `types` holds "Description (*.ext)" entries and their patterns.
    struct FileType {
        QString description;
        QStringList patterns;
    };
    PathDialog(Kind kind, const QString& title, std::vector<FileType> types,
               QWidget* parent = nullptr);

    // Starts in the folder of `path`, its file name typed in; a folder
    // starts there with no name.
    void selectPath(const QString& path);
    // The path chosen, once the dialog is accepted.
    const QString& chosenPath() const { return chosen_; }
    // The folder shown, as its bytes.
    const std::string& folder() const { return folder_; }

    QLineEdit* folderField = nullptr;
    QPushButton* upButton = nullptr;
    QListWidget* entryList = nullptr;
    QLineEdit* nameField = nullptr;
    QComboBox* typeBox = nullptr;
    QPushButton* acceptButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // Goes into the folder at `folder` (bytes), listing its entries.
    void showFolder(const std::string& folder);

private:
    void list();
    void entryActivated(QListWidgetItem* item);
    void takeName();
    void up();

    Kind kind_;
    std::vector<FileType> types_;
    std::string folder_;
    QString chosen_;
};

// How a name given as bytes is shown (ShownPath).
QString ShownName(const std::string& bytes);

} // namespace velmo
