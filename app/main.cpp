#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/OpenPair.h"
#include "app/Recovery.h"
#include "app/Unit1.h"
#include "desktop/ProgramInfo.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    velmo::AnswerInfoOptions(argc, argv);
    QApplication application(argc, argv);
    velmo::SetUpApplication(application);
    velmo::SetDesktopIdentity();

    velmo::CreateForms();
    QObject::connect(Form1, &TForm1::closed, &application, &QApplication::quit);
    // Once the window is up: the work a run that did not end left behind,
    // then the files named on the command line.
    const QStringList files = velmo::FileArguments(application.arguments());
    QTimer::singleShot(0, Form1, [files] {
        velmo::OfferLeftWork(Form1->pair());
        Form1->openFiles(files);
    });
    const int result = application.exec();
    velmo::DestroyForms();
    return result;
}
