#include "app/Application.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "desktop/ProgramInfo.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    velmo::AnswerInfoOptions(argc, argv);
    QApplication application(argc, argv);
    velmo::SetUpApplication(application);
    velmo::SetDesktopIdentity();

    velmo::CreateForms();
    QObject::connect(Form1, &TForm1::closed, &application, &QApplication::quit);
    const int result = application.exec();
    velmo::DestroyForms();
    return result;
}
