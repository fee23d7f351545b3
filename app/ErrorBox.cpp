/*
 * Shows failures to the user in one modal box. RunCommand turns an exception into a message, and
 * ShowErrorBox finishes its text and gives it to the seam or to the real box.
 */
#include "app/ErrorBox.h"

#include "app/Placement.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace velmo {

namespace {
ErrorBoxSeam& Seam() {
    static ErrorBoxSeam seam;
    return seam;
}
} // namespace

QString ApplicationTitle() {
    return QStringLiteral("Velmo Script Editor");
}

QString ErrorBoxText(const QString& message) {
    // "Not found" gets a full stop. "Done." and "Stop!" stay as they are, because neither "." nor
    // "!" comes after "." in the table.
    if (!message.isEmpty() && message.back() > QChar('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(const QString& message) {
    const QString text = ErrorBoxText(message);
    if (Seam()) {
        Seam()(text);
        return;
    }
    CentredDialog<QMessageBox> box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok,
                                   QApplication::activeWindow());
    box.exec();
}

void SetErrorBoxSeam(ErrorBoxSeam seam) {
    Seam() = std::move(seam);
}

void RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& failure) {
        ShowErrorBox(QString::fromUtf8(failure.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown failure"));
    }
}

} // namespace velmo
