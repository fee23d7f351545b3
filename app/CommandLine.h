#pragma once

#include <QString>
#include <QStringList>

class TForm1;

namespace velmo {

// The files named on the command line: every argument after the program's
// own name that is not an option; after "--" every argument is a file. An
// unknown option is reported on standard error and skipped. (--help and
// --version are answered before the windows exist; Qt's own options are
// taken out by the application object.)
QStringList FileArguments(const QStringList& arguments);

// What a list of files asks the main window to do: open at most one pair
// and run Open Map on at most one map. Each file that cannot be opened gets
// a message.
struct OpenPlan {
    QString pair; // the name the pair is opened by (its ".ai" or ".script")
    QString map;
    QStringList errors; // failure messages, in the order of the files
};

// Makes the plan for `files`, relative paths taken from `folder`. An ".ai"
// or ".script" file opens its pair, a ".map" file runs Open Map; the first
// of each kind is taken, and a later different pair or map is reported, as
// only one can be open at a time (a pair's ".ai" and ".script" together are
// one pair). A file that does not exist (for a pair: its ".ai" file), a
// folder, or a file of another kind is reported with its path and the
// reason.
OpenPlan PlanOpening(const QStringList& files, const QString& folder);

// Opens what the files ask for in the main window, as the command line and
// a drop onto the window do: the messages of the plan first, then the pair
// (through the confirmation step, as Open does), then the map.
void OpenFiles(TForm1& window, const QStringList& files, const QString& folder);

} // namespace velmo
