/*
 * Shows a modal yes-or-no box, or hands the text to a function kept in one static slot when that
 * slot is filled. No is the default button, so a stray Enter declines.
 */
#include "app/Question.h"

#include "app/ErrorBox.h"
#include "app/Placement.h"

#include <QApplication>
#include <QMessageBox>

namespace velmo {

namespace {
QuestionSeam& Seam() {
    static QuestionSeam seam;
    return seam;
}
} // namespace

bool AskYesNo(const QString& text) {
    if (Seam())
        return Seam()(text);
    CentredDialog<QMessageBox> box(QMessageBox::Question, ApplicationTitle(), text,
                                   QMessageBox::Yes | QMessageBox::No,
                                   QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void SetQuestionSeam(QuestionSeam seam) {
    Seam() = std::move(seam);
}

} // namespace velmo
