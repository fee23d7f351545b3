#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

namespace velmo {

// Files dropped from a file manager onto the window open as the command line
// opens them. The editors take part too: without this they would insert a
// dropped file's name as text. A drag of text is left to the editors.
class FileDrop : public QObject {
    Q_OBJECT

public:
    // `accepting` says whether files may be opened now; `open` opens them,
    // called from the event loop once the drop is over.
    FileDrop(std::function<bool()> accepting, std::function<void(const QStringList&)> open,
             QObject* parent = nullptr);

    // Takes drops of files on `target`.
    void watch(QWidget* target);

    // The local files a drag carries; empty for a drag of anything else.
    static QStringList LocalFiles(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> accepting_;
    std::function<void(const QStringList&)> open_;
};

} // namespace velmo
