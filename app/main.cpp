#include "app/ErrorBox.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "desktop/ProgramInfo.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    velmo::AnswerInfoOptions(argc, argv);
    QApplication application(argc, argv);
    application.setApplicationName(velmo::ApplicationTitle());
    application.setApplicationDisplayName(velmo::ApplicationTitle());
    velmo::SetDesktopIdentity();
    // The program ends when the main window closes, not when the last visible
    // window goes: the main window is hidden while the wizard runs.
    application.setQuitOnLastWindowClosed(false);

    velmo::CreateForms();
    QObject::connect(Form1, &TForm1::closed, &application, &QApplication::quit);
    const int result = application.exec();
    velmo::DestroyForms();
    return result;
}
