#pragma once

#include "check/ScriptModel.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QTreeView;

namespace velmo {

class ReferenceModel;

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
    ~ReferenceList() override;

    // Shows the references to `name`, the first one selected and the list
    // holding the keyboard.
    void showReferences(const QString& name, std::vector<Row> rows);

    QTreeView* list() const { return list_; }
    const std::vector<Row>& rows() const;
    // Row `row` as shown: "file line text".
    QString shownRow(int row) const;

    // Esc: the window goes and the main window takes the keyboard again.
    void reject() override;

signals:
    void chosen(velmo::ScriptKind file, long offset);

private:
    QTreeView* list_ = nullptr;
    std::unique_ptr<ReferenceModel> model_;
};

} // namespace velmo
