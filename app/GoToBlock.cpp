/*
 * Offers the entries of an outline in a popup list that narrows as text is typed, and reports the
 * file and offset of the one picked. Keyboard focus stays in the filter field: each edit has the
 * model rebuild its list of entry numbers, and the keys that move through the list are passed on
 * to the view. Rows and outline entries are linked only through those numbers, so drawing and
 * picking both look them up there. An outline must be handed over before the list is filtered,
 * because filtering without one leaves it empty.
 */
#include "app/GoToBlock.h"

#include "editing/Search.h"
#include "navigate/Outline.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTreeView>
#include <QVBoxLayout>

namespace velmo {

// The entries shown: the outline's filtered rows, text and file.
class OutlineModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override {
        // A valid parent means a cell, and cells of a table have no children.
        return parent.isValid() ? 0 : int(shown_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        // shown_ holds entry numbers of the outline: with shown_ at {4, 9}, row 1 is entry 9.
        const Outline::Entry& entry = (*outline_)[shown_[std::size_t(index.row())]];
        if (role == Qt::DisplayRole) {
            if (index.column() == 1)
                return entry.place.file == ScriptKind::Ai ? aiFile_ : levelFile_;
            QString text = FromBytes(outline_->Name(entry));
            // An entry without an event shows its name alone; one with an event adds the event's
            // header after the mark.
            if (entry.event != kNoWord)
                text += QStringLiteral(" \u203a ") + FromBytes(outline_->Header(entry));
            return text;
        }
        if (role == Qt::ForegroundRole && index.column() == 1)
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return {};
    }

    // Announces nothing to the view, and shown_ still numbers the entries of the former outline,
    // so filter() has to follow before the rows are used.
    void setOutline(std::shared_ptr<const Outline> outline, QString aiFile, QString levelFile) {
        outline_ = std::move(outline);
        aiFile_ = std::move(aiFile);
        levelFile_ = std::move(levelFile);
    }
    // The reset makes the view drop its current row, which is why refilter() chooses one again
    // afterwards.
    void filter(const std::string& query) {
        beginResetModel();
        shown_ = outline_ ? outline_->Filter(query) : std::vector<std::uint32_t>{};
        endResetModel();
    }
    // Null for a row outside the list, such as the -1 of an invalid index. The pointer leads into
    // the outline and lasts only as long as that is held.
    const Outline::Entry* entry(int row) const {
        if (row < 0 || row >= rowCount())
            return nullptr;
        return &(*outline_)[shown_[std::size_t(row)]];
    }

private:
    std::shared_ptr<const Outline> outline_;
    QString aiFile_;
    QString levelFile_;
    std::vector<std::uint32_t> shown_;
};

GoToBlock::GoToBlock(QWidget* parent)
    : QFrame(parent, Qt::Popup), model_(std::make_unique<OutlineModel>()) {
    setObjectName(QStringLiteral("GoToBlock"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("BlockFilter"));
    filter_->setPlaceholderText(QStringLiteral("Block or event"));
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("Blocks"));
    list_->setModel(model_.get());
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderHidden(true);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With this off, column 0 takes the width left over and the file column keeps its 140 pixels.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    list_->header()->resizeSection(1, 140);
    layout->addWidget(filter_);
    layout->addWidget(list_);
    resize(560, 360);
    filter_->installEventFilter(this);
    connect(filter_, &QLineEdit::textChanged, this, &GoToBlock::refilter);
    connect(list_, &QTreeView::activated, this, [this] { choose(); });
}

// Members are destroyed once this body ends, but child widgets only later, in the QWidget base;
// left to that, the view would outlive model_.
GoToBlock::~GoToBlock() {
    // The view goes before the model it shows.
    delete list_;
}

void GoToBlock::open(std::shared_ptr<const Outline> outline, const QString& aiFile,
                     const QString& levelFile, QWidget* anchor, std::size_t current) {
    model_->setOutline(std::move(outline), aiFile, levelFile);
    {
        // Clearing a filled field would refilter through textChanged and clearing an empty one
        // would not; with the signal blocked, the call below does it exactly once.
        const QSignalBlocker quiet(filter_);
        filter_->clear();
    }
    refilter();
    // With an empty filter the rows are the outline's entries in order.
    if (int(current) < model_->rowCount()) {
        list_->setCurrentIndex(model_->index(int(current), 0));
        list_->scrollTo(list_->currentIndex(), QAbstractItemView::PositionAtCenter);
    }
    if (anchor) {
        // A popup is placed in screen coordinates. Over an anchor 1000 wide at left 100, a popup
        // 560 wide lands at 100 + 440 / 2 = 320.
        const QRect area(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        move(area.left() + (area.width() - width()) / 2, area.top() + 40);
    }
    show();
    activateWindow();
    filter_->setFocus(Qt::PopupFocusReason);
}

void GoToBlock::refilter() {
    model_->filter(filter_->text().toLatin1().toStdString());
    if (model_->rowCount() > 0)
        list_->setCurrentIndex(model_->index(0, 0));
}

void GoToBlock::choose() {
    const Outline::Entry* entry = model_->entry(list_->currentIndex().row());
    if (entry == nullptr)
        return;
    // Copied before the signal, since a receiver may open another outline and so release the one
    // the entry lies in.
    const ScriptKind file = entry->place.file;
    const long offset = long(entry->place.offset);
    hide();
    emit chosen(file, offset);
}

QStringList GoToBlock::shownRows() const {
    QStringList rows;
    for (int row = 0; row < model_->rowCount(); ++row)
        rows << model_->data(model_->index(row, 0), Qt::DisplayRole).toString() + '\t' +
                    model_->data(model_->index(row, 1), Qt::DisplayRole).toString();
    return rows;
}

bool GoToBlock::eventFilter(QObject* watched, QEvent* event) {
    if (watched != filter_ || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose();
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The view moves its current row as if it had the focus, and the field does not see the
        // key.
        QApplication::sendEvent(list_, key);
        return true;
    default:
        return false;
    }
}

} // namespace velmo
