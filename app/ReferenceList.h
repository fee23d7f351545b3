#pragma once

#include "check/ScriptModel.h"

#include <QDialog>
#include <QString>

#include <vector>

class QTreeWidget;

namespace velmo {

// The small window of Find References: one row per reference with its
// file, line and the line's text. Enter or a double click on a row moves
// there (the window stays open for the next one); Esc closes it.
class ReferenceList : public QDialog {
    Q_OBJECT

public:
    struct Row {
        ScriptKind file = ScriptKind::Ai;
        long offset = 0; // where the caret goes
        QString fileName;
        int line = 1;
        QString text;
    };

    explicit ReferenceList(QWidget* parent = nullptr);

    // Shows the references to `name`, the first one selected and the list
    // holding the keyboard.
    void showReferences(const QString& name, std::vector<Row> rows);

    QTreeWidget* list() const { return list_; }
    const std::vector<Row>& rows() const { return rows_; }

signals:
    void chosen(velmo::ScriptKind file, long offset);

private:
    QTreeWidget* list_ = nullptr;
    std::vector<Row> rows_;
};

} // namespace velmo
