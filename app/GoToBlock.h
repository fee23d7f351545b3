#pragma once

#include "check/ScriptModel.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLineEdit;
class QTreeView;

namespace velmo {

class Outline;
class OutlineModel;

// The popup of Go to Block: every block and event of the pair ("nazi15 ›
// trigger go1", with the file), filtered as the user types; Enter or a
// double click moves to the chosen one, Esc or a click elsewhere closes it.
class GoToBlock : public QFrame {
    Q_OBJECT

public:
    explicit GoToBlock(QWidget* parent = nullptr);
    ~GoToBlock() override;

    // Opens over the top of `anchor` with the whole list and an empty filter,
    // entry `current` of the outline chosen (the first when it has none).
    void open(std::shared_ptr<const Outline> outline, const QString& aiFile,
              const QString& levelFile, QWidget* anchor, std::size_t current = 0);

    QLineEdit* filter() const { return filter_; }
    QTreeView* list() const { return list_; }
    // The rows shown, "text\tfile" each, for tests.
    QStringList shownRows() const;

signals:
    void chosen(velmo::ScriptKind file, long offset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refilter();
    void choose();

    QLineEdit* filter_ = nullptr;
    QTreeView* list_ = nullptr;
    std::unique_ptr<OutlineModel> model_;
};

} // namespace velmo
