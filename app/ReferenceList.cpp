/*
 * Shows a list of places in files as a table in a dialog that can stay open beside the main
 * window. showReferences() measures the columns, hands the rows to the model, selects the first
 * and brings the dialog forward; activating a row emits chosen() with its file and offset. The
 * model owns the rows, and the dialog reads them back from it, so view and accessors agree.
 */
#include "app/ReferenceList.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo {

// The rows as a table of file, line and text.
class ReferenceModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        const ReferenceList::Row& row = rows_[std::size_t(index.row())];
        switch (index.column()) {
        case 0:
            return row.fileName;
        case 1:
            return row.line;
        default:
            return row.text;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const titles[] = {"File", "Line", "Text"};
        return QString::fromLatin1(titles[std::clamp(section, 0, 2)]);
    }

    // The reset makes the view drop its current row, so that row has to be chosen after this call.
    void setRows(std::vector<ReferenceList::Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<ReferenceList::Row>& rows() const { return rows_; }

private:
    std::vector<ReferenceList::Row> rows_;
};

ReferenceList::ReferenceList(QWidget* parent)
    : QDialog(parent), model_(std::make_unique<ReferenceModel>()) {
    setObjectName(QStringLiteral("ReferenceList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("References"));
    list_->setModel(model_.get());
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setStretchLastSection(true);
    layout->addWidget(list_);
    resize(620, 220);
    // Enter and a double click both activate a row.
    connect(list_, &QTreeView::activated, this, [this](const QModelIndex& index) {
        const std::vector<Row>& rows = model_->rows();
        if (index.isValid() && std::size_t(index.row()) < rows.size())
            emit chosen(rows[std::size_t(index.row())].file, rows[std::size_t(index.row())].offset);
    });
}

// Members are destroyed before the base class deletes child widgets, so a view left to its parent
// would outlive model_.
ReferenceList::~ReferenceList() {
    // The view goes before the model it shows.
    delete list_;
}

const std::vector<ReferenceList::Row>& ReferenceList::rows() const {
    return model_->rows();
}

// Asks the model cell by cell, so it gives what the view shows; a row out of range gives just the
// two joining spaces.
QString ReferenceList::shownRow(int row) const {
    QStringList columns;
    for (int column = 0; column < 3; ++column)
        columns << model_->data(model_->index(row, column), Qt::DisplayRole).toString();
    return columns.join(QLatin1Char(' '));
}

void ReferenceList::reject() {
    QDialog::reject();
    if (parentWidget())
        parentWidget()->window()->activateWindow();
}

void ReferenceList::showReferences(const QString& name, std::vector<Row> rows) {
    setWindowTitle(QStringLiteral("References to %1").arg(name));
    // The columns fit the longest file name and line number; measured
    // from the few distinct ones, not row by row.
    const QFontMetrics metrics(list_->font());
    int fileWidth = metrics.horizontalAdvance(QStringLiteral("File"));
    int lines = 1;
    for (const Row& row : rows) {
        // The first row has no row before it, so the address test has to come first. Rows for
        // a.ai, a.ai, b.ai measure two names; rows not grouped by file only cost more measuring.
        if (&row == &rows.front() || row.fileName != (&row)[-1].fileName)
            fileWidth = std::max(fileWidth, metrics.horizontalAdvance(row.fileName));
        lines = std::max(lines, row.line);
    }
    // Moves the rows away, so the measuring loop has to come before it.
    model_->setRows(std::move(rows));
    const int margin = 2 * metrics.horizontalAdvance(QLatin1Char(' ')) + 8;
    list_->header()->resizeSection(0, fileWidth + margin);
    list_->header()->resizeSection(
        1, std::max(metrics.horizontalAdvance(QStringLiteral("Line")),
                    metrics.horizontalAdvance(QString(QString::number(lines).size(), '0'))) +
               margin);
    if (model_->rowCount() > 0)
        list_->setCurrentIndex(model_->index(0, 0));
    // A list already open stays where the user put it. A window 1000 wide at left 100 and a dialog
    // 620 wide give 100 + 190 = 290.
    if (!isVisible() && parentWidget()) {
        // Over the lower part of the main window, clear of the lines a jump
        // puts in the middle of the editors.
        const QRect window = parentWidget()->window()->geometry();
        move(window.left() + (window.width() - width()) / 2, window.bottom() - height() - 40);
    }
    show();
    raise();
    activateWindow();
    list_->setFocus(Qt::OtherFocusReason);
}

} // namespace velmo
