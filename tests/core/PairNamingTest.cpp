/*
 * Checks, through tables of paths, how the names of a script pair's two files are derived: first
 * the general rule for swapping an extension, then the name typed when saving. In the second test
 * the path that AiPathForSaving returns is passed on to ScriptPathOf, so both names come from one
 * typed text. The tests compare strings and create no files.
 */
#include "core/ScriptPair.h"

#include <QtTest>

class PairNamingTest : public QObject {
    Q_OBJECT

private slots:
    void namingRule_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("script");
        // clang-format off
        QTest::newRow("extension replaced")     << "/w/level1.ai"        << "/w/level1.script";
        // Only the part after the last dot goes: "level.v2.map" keeps its ".v2".
        QTest::newRow("only the last one")      << "/w/level.v2.map"     << "/w/level.v2.script";
        // The search for the dot has to stop at the last folder separator. Over the whole path it
        // would find the one in "dir.d" and give "/w.x/dir.script".
        QTest::newRow("dots in folders")        << "/w.x/dir.d/level"    << "/w.x/dir.d/level.script";
        QTest::newRow("no extension: appended") << "level1"              << "level1.script";
        QTest::newRow("backslash folders")      << "D:\\work.1\\level1.map" << "D:\\work.1\\level1.script";
        QTest::newRow("trailing dot")           << "/w/level."           << "/w/level.script";
        // clang-format on
    }
    void namingRule() {
        QFETCH(QString, path);
        QFETCH(QString, script);
        QCOMPARE(QString::fromStdString(velmo::ReplaceExtension(path.toStdString(), ".script")),
                 script);
    }

    // A name typed into a save dialog: ".ai" is added unless the name ends in
    // ".ai"; ".script" and a bare "." are replaced by it.
    void savingName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ai");
        QTest::addColumn<QString>("script");
        // clang-format off
        QTest::newRow("no extension")       << "/w/x"        << "/w/x.ai"        << "/w/x.script";
        QTest::newRow(".ai")                << "/w/x.ai"     << "/w/x.ai"        << "/w/x.script";
        QTest::newRow(".script")            << "/w/x.script" << "/w/x.ai"        << "/w/x.script";
        QTest::newRow("a bare dot")         << "/w/level."   << "/w/level.ai"    << "/w/level.script";
        QTest::newRow("colon in the name")  << "/w/a.b:c"    << "/w/a.b:c.ai"    << "/w/a.b:c.script";
        // Here ".v2" belongs to the name: ".ai" is added behind it, and the script's name then
        // loses just that ".ai" again.
        QTest::newRow("other extension")    << "/w/level.v2" << "/w/level.v2.ai" << "/w/level.v2.script";
        QTest::newRow("dots in folders")    << "/w.x/level"  << "/w.x/level.ai"  << "/w.x/level.script";
        // clang-format on
    }
    void savingName() {
        QFETCH(QString, typed);
        QFETCH(QString, ai);
        QFETCH(QString, script);
        const std::string aiPath = velmo::AiPathForSaving(typed.toStdString());
        QCOMPARE(QString::fromStdString(aiPath), ai);
        QCOMPARE(QString::fromStdString(velmo::ScriptPathOf(aiPath)), script);
    }
};

QTEST_GUILESS_MAIN(PairNamingTest)
#include "PairNamingTest.moc"
