// Opens, shows, edits and saves very large script pairs in the real main
// window (offscreen), through the same commands the user runs, and prints
// the time of each step: a 10 MB file of ordinary lines, one line of 10 MB,
// and a million empty lines.
#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editing/ScriptEditor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Paints the left editor at once, as the screen would show it.
void Show() {
    Form1->SynEdit1->viewport()->repaint();
    QApplication::processEvents();
}

void Type(char key) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(key)));
    QApplication::sendEvent(Form1->SynEdit1, &press);
}

void Measure(const char* what, const QByteArray& bytes, const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("big.ai"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    velmo::SetFileDialogSeam([path](const velmo::FileDialog&) { return std::optional(path); });
    Form1->setScriptModified(false);

    Clock::time_point start = Clock::now();
    Form1->RzButton1Click();
    const double openMs = MillisecondsSince(start);
    start = Clock::now();
    Show();
    const double showMs = MillisecondsSince(start);

    // The last line's end, then one typed character.
    Form1->SynEdit1->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    start = Clock::now();
    Show();
    const double showEndMs = MillisecondsSince(start);
    start = Clock::now();
    Type('x');
    Show();
    const double typeMs = MillisecondsSince(start);

    start = Clock::now();
    Form1->RzButton2Click();
    const double saveMs = MillisecondsSince(start);
    std::printf("%-28s open %8.1f ms  show %8.1f ms  show end %8.1f ms  type %8.1f ms  "
                "save %8.1f ms\n",
                what, openMs, showMs, showEndMs, typeMs, saveMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTemporaryDir folder;
    velmo::SetErrorBoxSeam(
        [](const QString& text) { std::printf("error: %s\n", qPrintable(text)); });
    velmo::CreateForms();
    Form1->resize(1024, 768);
    Show();

    QByteArray ordinary;
    const QByteArray line = "\talertentity soldier_12 // a script line of ordinary length\r\n";
    while (ordinary.size() < (10 << 20))
        ordinary += line;
    Measure("10 MB of ordinary lines", ordinary, folder.path());
    Measure("one line of 10 MB", QByteArray(10 << 20, 'x'), folder.path());
    Measure("one line of 1 MB", QByteArray(1 << 20, 'x'), folder.path());
    Measure("a million empty lines", QByteArray("\r\n").repeated(1000000), folder.path());

    velmo::DestroyForms();
    velmo::SetFileDialogSeam({});
    velmo::SetErrorBoxSeam({});
    return 0;
}
