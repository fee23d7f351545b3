#include "app/ReferenceList.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmo {

ReferenceList::ReferenceList(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReferenceList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("References"));
    list_->setColumnCount(3);
    list_->setHeaderLabels(
        {QStringLiteral("File"), QStringLiteral("Line"), QStringLiteral("Text")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setStretchLastSection(true);
    layout->addWidget(list_);
    resize(620, 220);
    // Enter and a double click both activate a row.
    connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const int row = list_->indexOfTopLevelItem(item);
        if (row >= 0 && std::size_t(row) < rows_.size())
            emit chosen(rows_[std::size_t(row)].file, rows_[std::size_t(row)].offset);
    });
}

void ReferenceList::showReferences(const QString& name, std::vector<Row> rows) {
    rows_ = std::move(rows);
    setWindowTitle(QStringLiteral("References to %1").arg(name));
    list_->clear();
    QList<QTreeWidgetItem*> items;
    for (const Row& row : rows_)
        items << new QTreeWidgetItem(
            QStringList{row.fileName, QString::number(row.line), row.text});
    list_->addTopLevelItems(items);
    for (int column = 0; column < 2; ++column)
        list_->resizeColumnToContents(column);
    if (!items.isEmpty())
        list_->setCurrentItem(items.front());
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
