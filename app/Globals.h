#pragma once

#include <QByteArray>
#include <QString>

// The four windows and the program-wide values of the open script pair and
// of the New-script road. The windows are created once by CreateForms and
// live until DestroyForms (the end of the program, or of a test).
class TForm1;
class TForm2;
class TForm3;
class TForm4;

extern TForm1* Form1;
extern TForm2* Form2;
extern TForm3* Form3;
extern TForm4* Form4;

// The account's owner name, read once while the main window is created;
// written into the header of a generated script. Bytes, as the editors hold.
extern QByteArray AuthorName;
// Path of the current pair's ".ai" file; empty while the pair has no name.
extern QString ScriptFileName;
// Unsaved changes in either editor.
extern bool ScriptModified;
// Answer of the last confirmation step.
extern bool MayProceed;
// Path of the map chosen in the wizard.
extern QString MapFileName;
// The wizard's generate box was ticked at Finish.
extern bool GenerateRequested;

namespace velmo {

// Creates Form1 (shown, centred on the screen), then Form2, Form3 and Form4
// (hidden), after resetting every program-wide value to its start value.
void CreateForms();
// Destroys the four windows in reverse order.
void DestroyForms();

} // namespace velmo
