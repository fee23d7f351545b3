#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmo {

// A file dialog component as the windows use it: set its filter and title,
// Execute it, then read FileName. It runs the program's own dialog
// (PathDialog), which shows and takes every name by its bytes. The filter is written as
// "Description|pattern" pairs, e.g. "Map|*.map". The name comes back as
// typed: the pair's save naming rule adds the extension, and the command
// asks before replacing files.
class FileDialog : public QObject {
    Q_OBJECT

public:
    enum class Kind { Open, Save };

    FileDialog(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    QString filter;
    QString title;    // empty: the platform's default title
    QString fileName; // the chosen path after Execute; kept until changed

    // Runs the dialog; true when the user chose a name. The open dialog
    // accepts a typed name of a file that does not exist.
    bool Execute();

    // The platform's title for this kind of dialog when `title` is empty.
    QString shownTitle() const;
    // `filter` in Qt's "Description (pattern)" form, one entry per line.
    QString qtFilter() const;

private:
    Kind kind_;
};

// Tests answer every file dialog through this seam: it receives the dialog
// and returns the name the user would type, or nothing for Cancel.
using FileDialogSeam = std::function<std::optional<QString>(const FileDialog&)>;
void SetFileDialogSeam(FileDialogSeam seam);

} // namespace velmo
