#pragma once

// Small helpers of the checker's tests: texts written as lines, problems
// written as "ai 3 error".

#include "check/ScriptCheck.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::test {

// The lines, each ended by `lineEnd`.
inline QByteArray Lines(std::initializer_list<const char*> lines, const char* lineEnd = "\n") {
    QByteArray text;
    for (const char* line : lines)
        text += QByteArray(line) + lineEnd;
    return text;
}

inline std::string_view View(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// "ai 3 error", "level 12 warning".
inline QString Brief(const ScriptProblem& problem) {
    return QStringLiteral("%1 %2 %3")
        .arg(problem.file == ScriptKind::Ai ? "ai" : "level")
        .arg(problem.line)
        .arg(problem.severity == Severity::Error ? "error" : "warning");
}

inline QStringList Briefs(const std::vector<ScriptProblem>& problems) {
    QStringList briefs;
    for (const ScriptProblem& problem : problems)
        briefs << Brief(problem);
    return briefs;
}

// Every problem with its message, for a failing comparison's output.
inline QByteArray Described(const std::vector<ScriptProblem>& problems) {
    QByteArray text;
    for (const ScriptProblem& problem : problems)
        text += Brief(problem).toLatin1() + ':' + QByteArray::number(problem.column) + ": " +
                Bytes(problem.message) + '\n';
    return text;
}

} // namespace velmo::test
