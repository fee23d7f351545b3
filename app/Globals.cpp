/*
 * Defines the program-wide variables and creates and destroys the four windows. The values are
 * reset before Form1 is built, because building it fills in AuthorName and a later reset would
 * lose that.
 */
#include "app/Globals.h"

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "generate/Unit3.h"
#include "generate/Unit4.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;
TForm4* Form4 = nullptr;

QByteArray AuthorName;
QString ScriptFileName;
bool ScriptModified = false;
bool MayProceed = false;
QString MapFileName;
bool GenerateRequested = false;

namespace velmo {

void CreateForms() {
    // ScriptFileName and ScriptModified start with the main window's pair.
    AuthorName.clear();
    MayProceed = false;
    MapFileName.clear();
    GenerateRequested = false;

    Form1 = new TForm1();
    Form1->showCentred();
    Form2 = new TForm2(Form1);
    Form3 = new TForm3(Form1);
    Form4 = new TForm4(Form1);
}

void DestroyForms() {
    // Form1 was handed to the other three, so it goes last; each pointer is null again once its
    // window is gone.
    delete Form4;
    Form4 = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

} // namespace velmo
