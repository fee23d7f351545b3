/*
 * Asks the user for a file name to open or save and keeps the answer in fileName. Execute() takes
 * the name from the seam when one is set, and otherwise from a Qt dialog filled from the title,
 * the filter and the last fileName. Both ways end in the same check, so Cancel and an empty name
 * return false and leave fileName unchanged.
 */
#include "app/FileDialog.h"

#include "app/Placement.h"

#include <QApplication>
#include <QFileDialog>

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
    // Parts are read in twos. An empty filter splits into one empty part and gives no entry, and a
    // last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        // "Scripts|*.ai;*.script" becomes "Scripts (*.ai *.script)", while "Map (*.map)|*.map"
        // already names its pattern and keeps its description unchanged.
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << (description.contains(patterns) ? description
                                                   : description + " (" + patterns + ")");
    }
    return entries.join(QStringLiteral(";;"));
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
            // The command asks once about every file of the pair it replaces.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        }
        // The name from an earlier run, or one set by the caller, is preselected.
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen || chosen->isEmpty())
        return false;
    fileName = *chosen;
    return true;
}

void SetFileDialogSeam(FileDialogSeam seam) {
    Seam() = std::move(seam);
}

} // namespace velmo
