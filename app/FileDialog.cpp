#include "app/FileDialog.h"

#include "app/Placement.h"

#include "app/PathDialog.h"

#include <QApplication>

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
        // The program's own dialog, which lists names by their bytes. It
        // accepts a typed name of a file that does not exist, and asks
        // nothing before a file is replaced: the command asks once about
        // every file of the pair it replaces.
        std::vector<PathDialog::FileType> types;
        const QStringList parts = filter.split(QLatin1Char('|'));
        const QStringList shown = qtFilter().split(QStringLiteral(";;"));
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
            types.push_back({shown.value(i / 2), parts[i + 1].split(QLatin1Char(';'))});
        CentredDialog<PathDialog> dialog(
            kind_ == Kind::Open ? PathDialog::Kind::Open : PathDialog::Kind::Save, shownTitle(),
            std::move(types), QApplication::activeWindow());
        if (!fileName.isEmpty())
            dialog.selectPath(fileName);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.chosenPath();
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
