#include "app/FileDrop.h"

#include "app/Paths.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace velmo {

FileDrop::FileDrop(std::function<bool()> accepting, std::function<void(const QStringList&)> open,
                   QObject* parent)
    : QObject(parent), accepting_(std::move(accepting)), open_(std::move(open)) {}

void FileDrop::watch(QWidget* target) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

QStringList FileDrop::LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    // The path's bytes from the URL's own escapes: toLocalFile() would read
    // them as UTF-8 and lose those that are none.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << FromLocalPath(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                    .toStdString());
    return files;
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    // The enter and move events derive from the drop event, so one cast serves all three.
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList files = LocalFiles(drop->mimeData());
    if (files.isEmpty())
        return QObject::eventFilter(watched, event);
    // Asked again at each event, since the answer may change during a drag. Returning true after a
    // refusal keeps the widget from taking the files itself.
    if (!accepting_()) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop)
        // The drag's source waits until the drop returns; the confirmation
        // dialog and the map scan run after it.
        QTimer::singleShot(0, this, [this, files] { open_(files); });
    return true;
}

} // namespace velmo
