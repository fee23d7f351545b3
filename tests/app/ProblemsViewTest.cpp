// The checker in the main window, offscreen: problems as squiggles, line
// marks and tooltips, their count in the status bar, F8 and Shift+F8, and
// the map's entities dropped and read again on the roads that change the
// map.

#include "app/ProblemsView.h"
#include "app/DialectMenu.h"
#include "app/FindBar.h"
#include "app/Globals.h"
#include "app/HoverTips.h"
#include "app/OpenPair.h"
#include "app/Unit1.h"
#include "check/ScriptCheck.h"
#include "editing/ProblemMarks.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit3.h"
#include "generate/Unit4.h"
#include "tests/support/Windows.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

namespace {

using velmo::ScriptKind;
using velmo::Severity;
using velmo::test::ReadAll;
using velmo::test::WriteAll;

using Ranges = std::vector<std::pair<long, long>>;
using Lines = std::vector<int>;

velmo::ProblemsView& Problems() {
    return Form1->problemsView();
}

QString Count() {
    return Form1->ProblemCountPane->text();
}

long Caret(ScriptEditor* editor) {
    return editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
}

long LineStart(ScriptEditor* editor, int line) {
    return editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
}

// Where `word` first stands in the editor's text.
long Find(ScriptEditor* editor, const QByteArray& word) {
    return editor->bytes().indexOf(word);
}

QString Message(const velmo::ScriptProblem& problem) {
    return QString::fromLatin1(problem.message.data(), qsizetype(problem.message.size()));
}

// What an editor shows of its problems: squiggles and marked lines of both
// severities, and the tooltip at each squiggle's first byte.
struct Shown {
    Ranges errors, warnings;
    Lines errorLines, warningLines;
    QStringList tips;
    bool operator==(const Shown&) const = default;
};

Shown ShownBy(const velmo::ProblemMarks& marks) {
    Shown shown{marks.squiggles(Severity::Error),
                marks.squiggles(Severity::Warning),
                marks.markedLines(Severity::Error),
                marks.markedLines(Severity::Warning),
                {}};
    for (const Ranges* ranges : {&shown.errors, &shown.warnings})
        for (const auto& range : *ranges)
            shown.tips << marks.toolTipAt(range.first);
    return shown;
}

char* toString(const Shown& shown) {
    QByteArray text;
    for (const auto& [name, lines] : {std::pair{"error lines", &shown.errorLines},
                                      std::pair{"warning lines", &shown.warningLines}}) {
        text += name;
        for (const int line : *lines)
            text += " " + QByteArray::number(line + 1);
        text += "; ";
    }
    text += QByteArray::number(shown.errors.size()) + " error and " +
            QByteArray::number(shown.warnings.size()) +
            " warning squiggles; tips: " + shown.tips.join(" | ").toLatin1();
    return qstrdup(text.constData());
}

// What a fresh window shows for the texts both editors hold now: new
// editors loaded with them, checked once.
Shown FreshlyShown(ScriptKind file) {
    ScriptEditor ai(ScriptEditor::AiScriptSettings());
    ScriptEditor level(ScriptEditor::LevelScriptSettings());
    ai.loadFileBytes(Form1->SynEdit1->bytes().toStdString());
    level.loadFileBytes(Form1->SynEdit2->bytes().toStdString());
    velmo::ProblemMarks aiMarks(&ai);
    velmo::ProblemMarks levelMarks(&level);
    const std::vector<velmo::ScriptProblem> problems = velmo::CheckPair(
        ai.bytes().toStdString(), level.bytes().toStdString(), Form1->mapEntities());
    std::vector<velmo::ScriptProblem> own;
    for (const velmo::ScriptProblem& problem : problems)
        if (problem.file == file)
            own.push_back(problem);
    velmo::ProblemMarks& marks = file == ScriptKind::Ai ? aiMarks : levelMarks;
    marks.show(own);
    return ShownBy(marks);
}

// Waits for the check after the pause.
bool Checked() {
    return QTest::qWaitFor([] { return !Problems().checkDue(); }, 5000);
}

} // namespace

class ProblemsViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;

    QString path(const QString& name) const { return folder_.filePath(name); }

    void copyFixture(const QString& fixture, const QString& name) {
        QFile::remove(path(name));
        QVERIFY(QFile::copy(QStringLiteral(VELMO_FIXTURES "/") + fixture, path(name)));
    }
    // The village pair with one `alertentity` that only the map can tell
    // about, on line 12 of the AI script: the original game stops there.
    void writeUnknownTarget() {
        QByteArray ai = ReadAll(QStringLiteral(VELMO_FIXTURES "/scripts/village.ai"));
        const qsizetype at = ai.indexOf("\t\tsetammo");
        ai.insert(at, "\t\talertentity nothing_there\n");
        QVERIFY(WriteAll(path("village.ai"), ai));
    }
    void open(const QString& name) {
        user_.choose(path(name));
        Form1->RzButton1Click();
        // The map beside the pair comes on a later turn of the event loop.
        QTRY_VERIFY(!Form1->mapEntitiesComing());
        QVERIFY(Checked());
    }
    // The village map away from the pair, in a folder of its own.
    void moveMapAway() {
        QDir(folder_.path()).mkpath("maps");
        QVERIFY(QFile::rename(path("village.map"), path("maps/village.map")));
    }
    void openMap(const QString& name) {
        user_.choose(path(name));
        Form1->Button1Click();
        // The map's entities come on a later turn of the event loop.
        QTRY_VERIFY(!Form1->mapEntitiesComing());
        QVERIFY(Checked());
    }

private slots:
    void init() {
        QVERIFY(user_.openWindows());
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        AuthorName = "Tester";
        Form3->finishPauseMs = 10;
        Form4->Timer1->setInterval(10);
        for (const char* file : {"village.ai", "village.script", "village.map"})
            copyFixture(QStringLiteral("scripts/") + file, file);
    }
    void cleanup() {
        user_.closeWindows();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    // After every edit, undo and redo, Replace All and reload, each editor
    // shows what a fresh window shows for the same text: no squiggle, line
    // mark or tooltip stays behind.
    void marksEqualAFreshCheck_data() {
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        // clang-format off
        QTest::newRow("every line start, level script") << false << "^"      << ">";
        QTest::newRow("every line start, AI script")    << true  << "^"      << ">";
        QTest::newRow("a brace, level script")           << false << "\\}"   << "";
        QTest::newRow("a word, AI script")               << true  << "weapon" << "w";
        // clang-format on
    }
    void marksEqualAFreshCheck() {
        QFETCH(bool, left);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        open("village.ai");
        ScriptEditor* editor = left ? Form1->SynEdit1 : Form1->SynEdit2;
        const auto same = [&](const char* step) {
            Problems().checkNow();
            for (const ScriptKind file : {ScriptKind::Ai, ScriptKind::Level}) {
                const Shown shown = ShownBy(Problems().marks(file));
                const Shown fresh = FreshlyShown(file);
                if (shown != fresh)
                    qWarning("after %s", step);
                QCOMPARE(shown, fresh);
            }
        };
        same("opening");
        velmo::FindBar* bar = Form1->FindBar1;
        editor->setFocus();
        bar->openReplace();
        bar->regularExpression->setChecked(true);
        bar->searchField->setText(search);
        bar->replaceField->setText(replacement);
        QVERIFY(bar->replaceAll() > 0);
        same("Replace All");
        editor->undo();
        same("Undo");
        editor->redo();
        same("Redo");
        editor->undo();
        same("Undo again");
        QVERIFY(bar->replaceAll() > 0);
        same("a second Replace All");
        // Typing at a problem's line, then undoing all of it.
        editor->setCaret(3, 0);
        QTest::keyClicks(editor, "}");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "{");
        same("typing");
        while (editor->isUndoAvailable())
            editor->undo();
        same("undoing everything");
        editor->redo();
        same("one redo");
        // Reloading the pair from disk.
        Form1->pair().markModified(false);
        open("village.ai");
        same("reloading");
    }

    void startsClean() {
        QVERIFY(Checked());
        QCOMPARE(Count(), QString("No problems"));
        QVERIFY(Form1->RzStatusPane4->text().isEmpty());
    }

    // The brace of an event deleted by the user: one error at the event's
    // header, the count, F8 there, and the mark gone once it is typed back.
    void deletedBrace() {
        open("village.ai");
        QCOMPARE(Count(), QString("No problems"));
        ScriptEditor* editor = Form1->SynEdit1;
        // Line 64 (63 from 0) is the "{" of "trigger alarm" of kessler.
        const long brace = LineStart(editor, 63) + 1;
        QCOMPARE(editor->bytes().mid(int(brace), 1), QByteArray("{"));
        editor->setFocus();
        editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, brace + 1);
        QTest::keyClick(editor, Qt::Key_Backspace);
        // Typing never waits for the check: it comes after a pause.
        QVERIFY(Problems().checkDue());
        QCOMPARE(Count(), QString("No problems"));
        QVERIFY(Checked());
        QCOMPARE(Count(), QString("1 error, 0 warnings"));
        const velmo::ProblemMarks& marks = Problems().marks(ScriptKind::Ai);
        QCOMPARE(marks.markedLines(Severity::Error), (Lines{62}));
        QCOMPARE(marks.markedLines(Severity::Warning), Lines{});
        const long header = LineStart(editor, 62) + 1; // "trigger" after the tab
        QCOMPARE(marks.squiggles(Severity::Error), (Ranges{{header, header + 7}}));

        editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
        QTest::keyClick(editor, Qt::Key_F8);
        QCOMPARE(Caret(editor), header);
        QVERIFY(editor->hasFocus());
        QCOMPARE(Form1->RzStatusPane4->text(), Message(Problems().problems().front()));
        QVERIFY(Form1->RzStatusPane4->text().startsWith("Event 'trigger alarm' has no '{'"));

        // Undone, the text is the file's again.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Checked());
        QCOMPARE(Count(), QString("No problems"));
        QCOMPARE(marks.markedLines(Severity::Error), Lines{});
        QCOMPARE(marks.squiggles(Severity::Error), Ranges{});
        QCOMPARE(editor->bytes(), ReadAll(path("village.ai")));
    }

    // F8 goes on from the caret through the AI script, then the level
    // script, and back to the first; Shift+F8 the other way.
    void nextAndPrevious() {
        Form1->SynEdit1->loadFileBytes(
            "a\n{\n\tspawn\n\t{\n\t\ttrigger\n\t\ttrigger player\n\t}\n}\n");
        Form1->SynEdit2->loadFileBytes("b\n{\n\tspawn\n\t{\n\t\ttrigger\n\t}\n}\n");
        QVERIFY(Checked());
        QCOMPARE(Count(), QString("3 errors, 0 warnings"));
        ScriptEditor* ai = Form1->SynEdit1;
        ScriptEditor* level = Form1->SynEdit2;
        ai->setFocus();
        const auto at = [](ScriptEditor* editor, int line) {
            return std::pair{editor, LineStart(editor, line) + 2};
        };
        const std::vector<std::pair<ScriptEditor*, long>> forward{at(ai, 4), at(ai, 5),
                                                                  at(level, 4), at(ai, 4)};
        for (const auto& [editor, place] : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
            QCOMPARE(QApplication::focusWidget(), editor);
            QCOMPARE(Caret(editor), place);
        }
        const std::vector<std::pair<ScriptEditor*, long>> backward{at(level, 4), at(ai, 5),
                                                                   at(ai, 4)};
        for (const auto& [editor, place] : backward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), editor);
            QCOMPARE(Caret(editor), place);
        }
        QVERIFY(Form1->RzStatusPane4->text().contains("'trigger': the name is missing"));
    }

    void noProblemsToGoTo() {
        QVERIFY(Checked());
        QTest::keyClick(Form1->SynEdit1, Qt::Key_F8);
        QCOMPARE(Form1->RzStatusPane4->text(), QString("No problems"));
    }

    // Warnings and errors each with their squiggle and line colour, the
    // message in a tooltip on the word, nothing beside it.
    void squigglesAndTooltips() {
        Form1->SynEdit1->loadFileBytes("a\n{\n\tspawn\n\t{\n\t\ttrigger\n\t}\n}\na\n{\n}\n");
        QVERIFY(Checked());
        QCOMPARE(Count(), QString("1 error, 1 warning"));
        ScriptEditor* editor = Form1->SynEdit1;
        const velmo::ProblemMarks& marks = Problems().marks(ScriptKind::Ai);
        const long trigger = Find(editor, "trigger");
        const long second = LineStart(editor, 7);
        QCOMPARE(marks.squiggles(Severity::Error), (Ranges{{trigger, trigger + 7}}));
        QCOMPARE(marks.squiggles(Severity::Warning), (Ranges{{second, second + 1}}));
        QCOMPARE(marks.markedLines(Severity::Error), (Lines{4}));
        QCOMPARE(marks.markedLines(Severity::Warning), (Lines{7}));
        QVERIFY(ProblemMarksShowTheirColours(editor, marks));

        QWidget* view = editor->viewport();
        const auto pointOf = [&](long position) {
            return QPoint(int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL,
                                                    position)) +
                              2,
                          int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL,
                                                    position)) +
                              4);
        };
        QHelpEvent onWord(QEvent::ToolTip, pointOf(trigger + 3),
                          view->mapToGlobal(pointOf(trigger + 3)));
        QApplication::sendEvent(view, &onWord);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().startsWith("'trigger': the name is missing"));
        // The problem first, then what the action is.
        QVERIFY(QToolTip::text().startsWith(marks.toolTipAt(trigger) + "\n\ntrigger <name>"));
        QCOMPARE(marks.toolTipAt(second),
                 QString("Second block 'a': only the first block of a name runs\n"
                         "  line 1: the first block 'a'"));

        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        const long blank = trigger - 1;
        QHelpEvent beside(QEvent::ToolTip, pointOf(blank), view->mapToGlobal(pointOf(blank)));
        QApplication::sendEvent(view, &beside);
        QVERIFY(!QToolTip::isVisible());
    }

    // The tip over a word is every hover source's: the problem there with
    // its related places, and beside it what a second source says, below it.
    void tipsOfSeveralSources() {
        Form1->SynEdit1->loadFileBytes("a\n{\n}\na\n{\n}\n");
        QVERIFY(Checked());
        ScriptEditor* editor = Form1->SynEdit1;
        struct Named : velmo::HoverSource {
            void Hover(const velmo::HoverQuery& query,
                       std::vector<velmo::HoverPart>& parts) const override {
                if (query.position.role == velmo::Position::Role::BlockName &&
                    query.position.OnWord())
                    parts.push_back(
                        {10, "a block's name", query.position.wordStart, query.position.wordEnd});
            }
        };
        const auto named = std::make_shared<Named>();
        Form1->hoverTips().sources().Add(named);
        const long second = LineStart(editor, 3);
        const QPoint point(
            int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, second)) + 2,
            int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, second)) + 4);
        QHelpEvent onWord(QEvent::ToolTip, point, editor->viewport()->mapToGlobal(point));
        QApplication::sendEvent(editor->viewport(), &onWord);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("Second block 'a': only the first block of a name runs\n"
                                           "  line 1: the first block 'a'\n\na block's name"));
        // Without problems, the other source alone.
        QCOMPARE(Form1->hoverTips().textAt(ScriptKind::Ai, 0), QString("a block's name"));
        Form1->hoverTips().sources().Remove(named.get());
        QCOMPARE(Form1->hoverTips().textAt(ScriptKind::Ai, 0), QString());
        QToolTip::hideText();
    }

    // The squiggles follow their words through edits until the next check,
    // which changes only what differs.
    void squigglesFollowTheText() {
        Form1->SynEdit2->loadFileBytes("b\n{\n\tspawn\n\t{\n\t\ttrigger\n\t}\n}\n");
        QVERIFY(Checked());
        ScriptEditor* editor = Form1->SynEdit2;
        const velmo::ProblemMarks& marks = Problems().marks(ScriptKind::Level);
        editor->setFocus();
        editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Return);
        // Before the check the squiggle has moved with its word.
        QVERIFY(Problems().checkDue());
        const long trigger = Find(editor, "trigger");
        QCOMPARE(marks.squiggles(Severity::Error), (Ranges{{trigger, trigger + 7}}));
        QCOMPARE(marks.markedLines(Severity::Error), (Lines{6}));
        QVERIFY(Checked());
        QCOMPARE(marks.squiggles(Severity::Error), (Ranges{{trigger, trigger + 7}}));
        QCOMPARE(marks.markedLines(Severity::Error), (Lines{6}));
        QCOMPARE(Count(), QString("1 error, 0 warnings"));
    }

    // The map that goes with the pair: the one Open Map read while the pair
    // stays open, else the one beside the pair's ".ai"; the one the New
    // road's wizard chose once its OK has named the pair.
    void mapEntitiesOnTheRoads() {
        writeUnknownTarget();
        moveMapAway();
        open("village.ai");
        QCOMPARE(Count(), QString("No problems")); // without a map, nothing is known
        QVERIFY(!Form1->mapEntities());
        QVERIFY(!Form1->ChecksPane1->text().contains(QChar(0xb7)));

        openMap("maps/village.map");
        QVERIFY(Form1->mapEntities());
        QCOMPARE(Count(), QString("1 error, 0 warnings"));
        QCOMPARE(Problems().marks(ScriptKind::Ai).markedLines(Severity::Error), (Lines{12}));
        QVERIFY(Form1->ChecksPane1->text().endsWith(QString::fromUtf8(" \u00b7 village.map")));
        QVERIFY(Form1->ChecksPane1->toolTip().contains("chosen"));

        // Opening a pair forgets the choice; none lies beside it.
        open("village.ai");
        QVERIFY(!Form1->mapEntities());
        QCOMPARE(Count(), QString("No problems"));

        // With a map beside the pair, the checks use it.
        copyFixture("scripts/village.map", "village.map");
        open("village.ai");
        QVERIFY(Form1->mapEntities());
        QCOMPARE(Count(), QString("1 error, 0 warnings"));
        QVERIFY(Form1->ChecksPane1->text().endsWith(QString::fromUtf8(" \u00b7 village.map")));
        QVERIFY(Form1->ChecksPane1->toolTip().contains("beside"));
        QVERIFY(QFile::remove(path("village.map")));

        // The New road without a skeleton keeps the texts, saves them beside
        // the map and hands its map over at OK.
        Form1->RzButton3Click();
        Form3->RzButton1->click();
        user_.choose(path("maps/village.map"));
        Form3->Button1->click();
        Form3->Button2->click();
        Form3->CheckBox3->setChecked(false);
        Form3->Button3->click();
        QTRY_VERIFY(Form4->Button1->isEnabled());
        QVERIFY(!Form1->workspace().MapChosen());
        Form4->Button1->click();
        QVERIFY(Form1->workspace().MapChosen());
        QVERIFY(Form1->mapEntities());
        QVERIFY(Checked());
        QCOMPARE(Count(), QString("1 error, 0 warnings"));

        // The blank path empties the editors and forgets the map.
        Form1->RzButton3Click();
        Form3->CheckBox1->setChecked(true);
        Form3->RzButton1->click();
        QVERIFY(!Form1->mapEntities());
        QVERIFY(Checked());
        QCOMPARE(Count(), QString("No problems"));
        QVERIFY(Problems().problems().empty());
    }

    // What velmo-check prints for `arguments`, run in the test's folder.
    QList<QByteArray> checkedByTheCommand(const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(folder_.path());
        process.start(QStringLiteral(VELMO_CHECK_PROGRAM), arguments);
        if (!process.waitForFinished(30000))
            return QList<QByteArray>{"velmo-check did not finish"};
        QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
    // The window's problems as velmo-check prints them for the pair `stem`.
    QList<QByteArray> shownInTheWindow(const QByteArray& stem) {
        const auto file = [&](bool ai) { return stem + (ai ? ".ai" : ".script"); };
        QList<QByteArray> lines;
        for (const velmo::ScriptProblem& problem : Problems().problems()) {
            lines << file(problem.file == ScriptKind::Ai) + ':' + QByteArray::number(problem.line) +
                         ':' + QByteArray::number(problem.column) +
                         (problem.severity == Severity::Error ? ": error: " : ": warning: ") +
                         QByteArray::fromStdString(problem.message) + " [" +
                         QByteArray::fromStdString(std::string(problem.Code())) + "]";
            for (const velmo::RelatedPlace& place : problem.related)
                lines << file(place.file == velmo::PlaceFile::Ai) + ':' +
                             QByteArray::number(place.line) + ':' +
                             QByteArray::number(place.column) +
                             ": note: " + QByteArray::fromStdString(place.what);
        }
        return lines;
    }

    // The window and velmo-check take the same map for a pair and find the
    // same problems in it: the map beside the pair, or the one chosen.
    void theWindowChecksAsTheCommandDoes() {
        writeUnknownTarget();
        open("village.ai");
        QVERIFY(Form1->mapEntities());
        QVERIFY(!checkedByTheCommand({"village.ai"}).isEmpty());
        QCOMPARE(shownInTheWindow("village"), checkedByTheCommand({"village.ai"}));
        // The map chosen by Open Map, as --map chooses it.
        moveMapAway();
        openMap("maps/village.map");
        QCOMPARE(shownInTheWindow("village"),
                 checkedByTheCommand({"--map", "maps/village.map", "village.ai"}));
    }

    // A map chosen by Open Map brings the extended game's companion entity
    // files beside it, as the map beside the pair does: their names are
    // known, and the window and velmo-check agree.
    void openMapReadsTheCompanionFiles() {
        QDir(folder_.path()).mkpath("maps/hard");
        for (const char* name : {"outpost.ai", "outpost.script"})
            copyFixture(QStringLiteral("scripts/") + name, name);
        for (const char* name : {"outpost.map", "outpost.ents", "hard/outpost.ents"})
            copyFixture(QStringLiteral("scripts/") + name, QStringLiteral("maps/") + name);
        // Without its map the pair's names are not looked up; with the map
        // but not its companions, the names only they hold are missing.
        open("outpost.ai");
        QVERIFY(!Form1->mapEntities());
        openMap("maps/outpost.map");
        QVERIFY(Form1->workspace().Map());
        QCOMPARE(Form1->workspace().Map()->companionPaths.size(), std::size_t(2));
        const QList<QByteArray> shown = shownInTheWindow("outpost");
        QCOMPARE(shown, checkedByTheCommand({"--map", "maps/outpost.map", "outpost.ai"}));
        QVERIFY2(!shown.join('\n').contains("hard_gate"), shown.join('\n').constData());
        QVERIFY(QFile::remove(path("maps/hard/outpost.ents")));
        openMap("maps/outpost.map");
        QVERIFY(shownInTheWindow("outpost").join('\n').contains("hard_gate"));
    }

    // The game the pair is read as: told in the status bar with why, chosen
    // in View > Game and remembered for the pair.
    void theGameOfThePair() {
        QByteArray ai = ReadAll(QStringLiteral(VELMO_FIXTURES "/scripts/village.ai"));
        QVERIFY(WriteAll(path("village.ai"), ai));
        ai.insert(ai.indexOf("\t\tsetammo"), "\t\tgiveperk perk_scavenger\n");
        QVERIFY(WriteAll(path("perks.ai"), ai));
        open("village.ai");
        QCOMPARE(Form1->ChecksPane1->text().section(QChar(0xb7), 0, 0).trimmed(),
                 QString("Original game"));
        open("perks.ai");
        QCOMPARE(Form1->ChecksPane1->text().section(QChar(0xb7), 0, 0).trimmed(),
                 QString("Extended game"));
        QVERIFY2(Form1->ChecksPane1->toolTip().contains("'giveperk'"),
                 qPrintable(Form1->ChecksPane1->toolTip()));
        QVERIFY(Form1->dialectMenu().Automatic1->isChecked());
        const QString extendedCount = Count();

        Form1->dialectMenu().Original1->trigger();
        QVERIFY(Checked());
        QCOMPARE(Form1->ChecksPane1->text().section(QChar(0xb7), 0, 0).trimmed(),
                 QString("Original game"));
        QVERIFY(Count() != extendedCount); // the original game has no giveperk
        open("village.ai");
        QVERIFY(Form1->dialectMenu().Automatic1->isChecked());
        open("perks.ai");
        QVERIFY(Form1->dialectMenu().Original1->isChecked());
        QCOMPARE(Form1->workspace().dialect(), velmo::Dialect::Original);
        Form1->dialectMenu().Automatic1->trigger();
        QCOMPARE(Form1->workspace().dialect(), velmo::Dialect::Extended);
    }

    // A map that cannot be read leaves the pair with the map beside it, or
    // none.
    void unreadableMapDropsTheEntities() {
        writeUnknownTarget();
        moveMapAway();
        open("village.ai");
        openMap("maps/village.map");
        QCOMPARE(Count(), QString("1 error, 0 warnings"));
        openMap("missing.map");
        QCOMPARE(user_.errors.size(), 1);
        QVERIFY(!Form1->mapEntities());
        QCOMPARE(Count(), QString("No problems"));

        copyFixture("scripts/village.map", "village.map");
        open("village.ai");
        QCOMPARE(Count(), QString("1 error, 0 warnings"));
        openMap("missing.map");
        QCOMPARE(user_.errors.size(), 2);
        QVERIFY(Form1->mapEntities());
        QVERIFY(Form1->ChecksPane1->toolTip().contains("beside"));
        QCOMPARE(Count(), QString("1 error, 0 warnings"));
    }

    // The skeleton the New road generates checks clean, with the map.
    void skeletonOfTheNewRoadChecksClean_data() {
        QTest::addColumn<QString>("map");
        QTest::newRow("the village") << "scripts/village.map";
        QTest::newRow("the castle") << "scripts/castle.map";
        QTest::newRow("a small map") << "maps/small.map";
        QTest::newRow("a map without names") << "maps/empty_of_names.map";
    }
    void skeletonOfTheNewRoadChecksClean() {
        QFETCH(QString, map);
        copyFixture(map, "level.map");
        Form1->RzButton3Click();
        Form3->CheckBox1->setChecked(false);
        Form3->RzButton1->click();
        user_.choose(path("level.map"));
        Form3->Button1->click();
        Form3->Button2->click();
        Form3->CheckBox3->setChecked(true);
        Form3->Button3->click();
        QTRY_VERIFY(Form4->Button1->isEnabled());
        Form4->Button1->click();
        QVERIFY(Form1->isVisible());
        QVERIFY(Form1->mapEntities());
        QVERIFY(Checked());
        QVERIFY(Form1->SynEdit1->lineList().size() >= 20);
        QCOMPARE(ReadAll(path("level.ai")), Form1->SynEdit1->bytes());
        QCOMPARE(Count(), QString("No problems"));
        QVERIFY(user_.errors.isEmpty());
    }

    // With checking off nothing is checked or shown; on again, it is.
    void checkingOff() {
        Form1->SynEdit1->loadFileBytes("a\n{\n\tspawn\n\t{\n\t\ttrigger\n\t}\n}\n");
        QVERIFY(Checked());
        Problems().setChecking(false);
        QCOMPARE(Count(), QString());
        QCOMPARE(Problems().marks(ScriptKind::Ai).squiggles(Severity::Error), Ranges{});
        Problems().setChecking(true);
        QVERIFY(Checked());
        QCOMPARE(Count(), QString("1 error, 0 warnings"));
    }

private:
    static bool ProblemMarksShowTheirColours(ScriptEditor* editor,
                                             const velmo::ProblemMarks& marks) {
        using velmo::ProblemMarks;
        const auto colour = [&](Severity severity) {
            const long bgr = editor->SendScintilla(QsciScintillaBase::SCI_INDICGETFORE,
                                                   marks.indicator(severity));
            return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
        };
        return colour(Severity::Error) == ProblemMarks::SquiggleColour(Severity::Error) &&
               colour(Severity::Warning) == ProblemMarks::SquiggleColour(Severity::Warning) &&
               ProblemMarks::SquiggleColour(Severity::Error) !=
                   ProblemMarks::SquiggleColour(Severity::Warning) &&
               ProblemMarks::LineColour(Severity::Error) !=
                   ProblemMarks::LineColour(Severity::Warning);
    }
};

QTEST_MAIN(ProblemsViewTest)
#include "ProblemsViewTest.moc"
