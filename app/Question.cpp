#include "app/Question.h"

#include "app/ErrorBox.h"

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
    return QMessageBox::question(QApplication::activeWindow(), ApplicationTitle(), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void SetQuestionSeam(QuestionSeam seam) {
    Seam() = std::move(seam);
}

} // namespace velmo
