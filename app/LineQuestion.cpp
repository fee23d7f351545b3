/*
 * Asks the user for a line number in a dialog, unless a function has been set to answer instead.
 */
#include "app/LineQuestion.h"

#include <QApplication>
#include <QInputDialog>

namespace velmo {

namespace {
LineQuestionSeam& Seam() {
    // Created on first use, so it is ready whichever function is called first.
    static LineQuestionSeam seam;
    return seam;
}
} // namespace

std::optional<int> AskLineNumber(int current, int lines) {
    if (Seam())
        return Seam()(current, lines);
    bool accepted = false;
    // The dialog itself keeps the number within 1 and lines.
    const int line = QInputDialog::getInt(
        QApplication::activeWindow(), QStringLiteral("Go to Line"),
        QStringLiteral("Line number (1 - %1):").arg(lines), current, 1, lines, 1, &accepted);
    if (!accepted)
        return std::nullopt;
    return line;
}

void SetLineQuestionSeam(LineQuestionSeam seam) {
    Seam() = std::move(seam);
}

} // namespace velmo
