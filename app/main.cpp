#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/OpenPair.h"
#include "app/Paths.h"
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
    // The arguments as their bytes (the application object has taken its
    // own options out of argv): a path that is no UTF-8 stays the same path.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << velmo::FromLocalPath(argv[i]);
    const QStringList files = velmo::FileArguments(arguments);
    QTimer::singleShot(0, Form1, [files] {
        velmo::OfferLeftWork(Form1->pair());
        Form1->openFiles(files);
    });
    const int result = application.exec();
    velmo::DestroyForms();
    return result;
}
