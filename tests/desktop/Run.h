#pragma once

// Runs the command-line tools the installed files are checked with.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace velmo::test {

struct Ran {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    bool ok() const { return finished && exitCode == 0; }
    // What a failed check prints: the tool's own words.
    QByteArray said() const { return "exit " + QByteArray::number(exitCode) + "\n" + out + err; }
};

struct RunOptions {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString standardOutputFile; // empty: captured
};

inline Ran Run(const QString& program, const QStringList& arguments,
               const RunOptions& options = {}) {
    QProcess process;
    process.setProcessEnvironment(options.environment);
    if (!options.standardOutputFile.isEmpty())
        process.setStandardOutputFile(options.standardOutputFile);
    process.start(program, arguments);
    Ran ran;
    ran.finished = process.waitForFinished(300'000) && process.exitStatus() == QProcess::NormalExit;
    ran.exitCode = process.exitCode();
    ran.out = process.readAllStandardOutput();
    ran.err = process.readAllStandardError();
    if (process.error() == QProcess::FailedToStart)
        ran.err = (program + ": " + process.errorString()).toLocal8Bit();
    return ran;
}

// The tool's full path, or empty when it is not installed.
inline QString Tool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

} // namespace velmo::test
