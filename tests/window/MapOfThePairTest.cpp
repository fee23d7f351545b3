// The map that goes with a pair, through the real window: a pair opened from
// the command line takes the map beside it, a map opened after it is chosen
// for it; the status bar says which, whole, and the problems the window
// finds are those velmo-check prints for the same files and map.

#include "app/ProblemsView.h"
#include "app/Unit1.h"
#include "check/ScriptCheck.h"
#include "tests/support/Files.h"
#include "tests/support/Windows.h"
#include "tests/window/Display.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using velmo::test::ReadAll;
using velmo::test::WriteAll;

// The problems as velmo-check prints them, by file name.
QList<QByteArray> AsPrinted(const std::vector<velmo::ScriptProblem>& problems) {
    // Any place that is neither Ai nor Level is named village.map, whichever map is in use.
    const auto file = [](velmo::PlaceFile place) {
        return place == velmo::PlaceFile::Ai      ? QByteArray("village.ai")
               : place == velmo::PlaceFile::Level ? QByteArray("village.script")
                                                  : QByteArray("village.map");
    };
    QList<QByteArray> lines;
    for (const velmo::ScriptProblem& problem : problems) {
        // One line has the form village.ai:12:3: error: message [code]; a severity other than
        // Error is written as a warning. The lines are later compared as lists, so their order
        // counts as well as their text.
        lines << file(velmo::PlaceFileOf(problem.file)) + ':' + QByteArray::number(problem.line) +
                     ':' + QByteArray::number(problem.column) +
                     (problem.severity == velmo::Severity::Error ? ": error: " : ": warning: ") +
                     QByteArray::fromStdString(problem.message) + " [" +
                     QByteArray::fromStdString(std::string(problem.Code())) + "]";
        // Notes follow directly after the problem they belong to and carry no code in brackets.
        for (const velmo::RelatedPlace& place : problem.related)
            lines << file(place.file) + ':' + QByteArray::number(place.line) + ':' +
                         QByteArray::number(place.column) +
                         ": note: " + QByteArray::fromStdString(place.what);
    }
    return lines;
}

} // namespace

class MapOfThePairTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

    // Runs in the folder of the copies, so that the files can be named without a path, as
    // AsPrinted names them. Only the standard output is returned; the exit code is not looked at.
    QList<QByteArray> checked(const QStringList& arguments) const {
        QProcess process;
        process.setWorkingDirectory(folder_.path());
        process.start(QStringLiteral(VELMO_CHECK_PROGRAM), arguments);
        // A program that fails to start ends up here too. The text returned then stands in the
        // failed comparison in place of the problems.
        if (!process.waitForFinished(30000))
            return {"velmo-check did not finish"};
        QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        // Splitting "a\nb\n" gives "a", "b" and an empty piece after the last newline, which
        // AsPrinted has no match for.
        lines.removeAll(QByteArray());
        return lines;
    }

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        QByteArray ai = ReadAll(QStringLiteral(VELMO_FIXTURES "/scripts/village.ai"));
        // One name only the map can tell about.
        ai.insert(ai.indexOf("\t\tsetammo"), "\t\talertentity nothing_there\n");
        // Written before the window or velmo-check reads it, so both see the added line and the
        // same line numbers after it.
        QVERIFY(WriteAll(path("village.ai"), ai));
        for (const char* file : {"village.script", "village.map"})
            QVERIFY(QFile::copy(QStringLiteral(VELMO_FIXTURES "/scripts/") + file, path(file)));
        // A folder of its own keeps this map from lying beside the pair, so it comes into use only
        // when opened by name.
        QDir(folder_.path()).mkpath("other");
        QVERIFY(QFile::copy(QStringLiteral(VELMO_FIXTURES "/scripts/castle.map"),
                            path("other/castle.map")));
        QVERIFY(user_.openWindows());
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanupTestCase() { user_.closeWindows(); }

    void besideThenChosen() {
        Form1->openFiles({path("village.ai")});
        // The map's entities arrive after openFiles returns; checking before that would judge the
        // script without them.
        QTRY_VERIFY(!Form1->mapEntitiesComing());
        Form1->problemsView().checkNow();
        QLabel* pane = Form1->ChecksPane1;
        QCOMPARE(pane->text(), QString::fromUtf8("Original game \u00b7 village.map"));
        QVERIFY(pane->isVisible());
        QVERIFY(pane->width() >= pane->sizeHint().width());
        QVERIFY(pane->toolTip().contains("beside the pair"));
        // Two empty lists would compare equal, so the next comparison proves something only if
        // problems exist.
        QVERIFY(!checked({"village.ai"}).isEmpty());
        QCOMPARE(AsPrinted(Form1->problemsView().problems()), checked({"village.ai"}));

        // The pair stays open from the first half; only the map changes.
        Form1->openFiles({path("other/castle.map")});
        QTRY_VERIFY(!Form1->mapEntitiesComing());
        Form1->problemsView().checkNow();
        QCOMPARE(pane->text(), QString::fromUtf8("Original game \u00b7 castle.map"));
        QVERIFY(pane->toolTip().contains("chosen"));
        QCOMPARE(AsPrinted(Form1->problemsView().problems()),
                 checked({"--map", "other/castle.map", "village.ai"}));
    }
};

QTEST_MAIN(MapOfThePairTest)
#include "MapOfThePairTest.moc"
