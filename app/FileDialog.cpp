#include "app/FileDialog.h"

#include "app/Placement.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace velmo {

namespace {
FileDialogSeam& Seam() {
    static FileDialogSeam seam;
    return seam;
}
} // namespace

FileDialog::FileDialog(Kind kind, QObject* parent) : QObject(parent), kind_(kind) {}

QString FileDialog::shownTitle() const {
    if (!title.isEmpty())
        return title;
    return kind_ == Kind::Open ? QStringLiteral("Open") : QStringLiteral("Save As");
}

QString FileDialog::qtFilter() const {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << (description.contains(patterns) ? description
                                                   : description + " (" + patterns + ")");
    }
    return entries.join(QStringLiteral(";;"));
}

QString WithDefaultExtension(const QString& path, const QString& defaultExt) {
    QString ext = defaultExt;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (ext.isEmpty() || path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + ext;
}

bool FileDialog::Execute() {
    std::optional<QString> chosen;
    if (Seam()) {
        chosen = Seam()(*this);
    } else {
        CentredDialog<QFileDialog> dialog(QApplication::activeWindow(), shownTitle());
        dialog.setNameFilter(qtFilter());
        if (kind_ == Kind::Open) {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            // A typed name of a file that does not exist is accepted.
            dialog.setFileMode(QFileDialog::AnyFile);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
        }
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen || chosen->isEmpty())
        return false;
    fileName = kind_ == Kind::Save ? WithDefaultExtension(*chosen, defaultExt) : *chosen;
    return true;
}

void SetFileDialogSeam(FileDialogSeam seam) {
    Seam() = std::move(seam);
}

} // namespace velmo
