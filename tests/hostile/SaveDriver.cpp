// Saves a large script pair again and again through the main window's Save
// command until it is killed: each round puts the round's texts into both
// editors and saves. It reports "saving <n>" before and "saved <n>" after
// each save on its standard output.
// Usage: velmo_save_driver <pair.ai path> <first round>

#include "app/ErrorBox.h"
#include "app/Globals.h"
#include "app/OpenPair.h"
#include "app/Unit1.h"
#include "editing/ScriptEditor.h"
#include "tests/hostile/SaveRounds.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void Replace(ScriptEditor* editor, const QByteArray& text) {
    editor->selectAll();
    editor->replaceSelectionText(text);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmo_save_driver <pair.ai path> <first round>\n");
        return 2;
    }
    velmo::SetErrorBoxSeam([](const QString& text) {
        std::printf("error %s\n", qPrintable(text));
        std::exit(1);
    });
    velmo::CreateForms();
    Form1->pair().adoptName(QString::fromLocal8Bit(argv[1]));
    for (int round = std::atoi(argv[2]);; ++round) {
        Replace(Form1->SynEdit1, RoundText("ai", round));
        Replace(Form1->SynEdit2, RoundText("script", round));
        std::printf("saving %d\n", round);
        std::fflush(stdout);
        Form1->RzButton2Click();
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
}
