// The map view linked to the scripts in the main window, offscreen: the
// routes pair opened with the map beside it and the pane shown. Clicks on
// marks, the caret on names, the route of the event at the caret, the
// problems on the marks and the side lists, all through the window's own
// events.

#include "app/MapViewLinks.h"
#include "app/Globals.h"
#include "app/Navigation.h"
#include "app/ReferenceList.h"
#include "app/Unit1.h"
#include "editing/ScriptEditor.h"
#include "mapview/MapView.h"
#include "scan/EntityIndex.h"
#include "tests/support/Windows.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using velmo::ScriptKind;

long Caret(ScriptEditor* editor) {
    return editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
}

int CaretLine(ScriptEditor* editor) {
    return int(editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, Caret(editor))) + 1;
}

ScriptEditor* Editor(const QString& file) {
    return file == "ai" ? Form1->SynEdit1 : Form1->SynEdit2;
}

// The caret put `into` bytes into `word`, found after the first `context`.
void PutCaret(ScriptEditor* editor, const QByteArray& context, const QByteArray& word,
              int into = 1) {
    const QByteArray text = editor->bytes();
    const qsizetype at = text.indexOf(word, text.indexOf(context));
    QVERIFY(at >= 0);
    editor->setFocus();
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(at + into));
}

velmo::MapView* View() {
    return Form1->mapPane()->view();
}

velmo::MapViewLinks& Links() {
    return Form1->mapLinks();
}

// The entity of the map with that ainame, targetname or scriptname.
std::size_t Entity(const char* name) {
    const velmo::EntityIndex& map = *Form1->mapEntities();
    for (std::size_t e = 0; e < map.size(); ++e)
        for (const auto key : {velmo::EntityIndex::Key::Ainame, velmo::EntityIndex::Key::Targetname,
                               velmo::EntityIndex::Key::Scriptname})
            if (map.Value(e, key) == name)
                return e;
    return map.size();
}

QString NameOf(std::optional<std::size_t> entity) {
    if (!entity)
        return {};
    const velmo::EntityIndex& map = *Form1->mapEntities();
    for (const auto key : {velmo::EntityIndex::Key::Ainame, velmo::EntityIndex::Key::Targetname,
                           velmo::EntityIndex::Key::Scriptname})
        if (!map.Value(*entity, key).empty())
            return QString::fromLatin1(map.Value(*entity, key).data(),
                                       qsizetype(map.Value(*entity, key).size()));
    return QStringLiteral("?");
}

QStringList Rows(QListWidget* list) {
    QStringList rows;
    for (int k = 0; k < list->count(); ++k)
        rows << list->item(k)->text();
    return rows;
}

} // namespace

class MapViewLinksTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;

    // The routes pair and its map copied, the pair opened, the pane shown
    // with the map's outlines.
    void openPair() {
        for (const char* suffix : {".ai", ".script", ".map"})
            QVERIFY(QFile::copy(QStringLiteral(VELMO_FIXTURES "/scripts/routes") + suffix,
                                folder_.filePath(QStringLiteral("routes") + suffix)));
        Form1->resize(1200, 800);
        Form1->MapView1->setChecked(true);
        user_.choose(folder_.filePath("routes.ai"));
        Form1->RzButton1Click();
        QTRY_VERIFY(Form1->mapEntities() != nullptr);
        QTRY_VERIFY(View()->geometryReady());
        QVERIFY(QTest::qWaitForWindowExposed(View()));
        QTRY_VERIFY(!Links().sideListsPending());
    }

private slots:
    void init() {
        QVERIFY(user_.openWindows());
        openPair();
    }
    void cleanup() {
        user_.closeWindows();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    // A click on a character's or a mover's mark goes to its block; on a
    // marker's, the lines that name it are listed; on one no line names,
    // the status bar says so.
    void clickOnAMark_data() {
        QTest::addColumn<QByteArray>("entity");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("note");
        // clang-format off
        QTest::newRow("a character")          << QByteArray("guard") << "ai" << 16 << 0 << "";
        QTest::newRow("a mover")              << QByteArray("gate") << "level" << 3 << 0 << "";
        QTest::newRow("a marker")             << QByteArray("post_1") << "" << 0 << 2 << "2 lines name 'post_1'";
        QTest::newRow("a marker none names")  << QByteArray("lookout") << "" << 0 << 0 << "No line of the pair names 'lookout'";
        // clang-format on
    }
    void clickOnAMark() {
        QFETCH(QByteArray, entity);
        QFETCH(QString, file);
        QFETCH(int, line);
        QFETCH(int, rows);
        QFETCH(QString, note);
        const std::optional<QPointF> at = View()->markPosition(Entity(entity.constData()));
        QVERIFY(at && View()->rect().contains(at->toPoint()));
        QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, at->toPoint());
        if (!file.isEmpty()) {
            QCOMPARE(QApplication::focusWidget(), Editor(file));
            QCOMPARE(CaretLine(Editor(file)), line);
            // The caret on the block's name lights its mark.
            QTRY_COMPARE(NameOf(View()->overlays().lit), QString(entity));
        }
        velmo::ReferenceList* list = Form1->navigation().referenceList();
        QCOMPARE(list->isVisible(), rows > 0);
        if (rows > 0)
            QCOMPARE(int(list->rows().size()), rows);
        QCOMPARE(Form1->RzStatusPane4->text(), note);
    }

    // The caret on a block's name or a name lights the mark and brings it
    // into view; elsewhere, no mark is lit.
    void caretLightsTheMark_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QString>("lit");
        // clang-format off
        QTest::newRow("a marker")             << "ai" << QByteArray("crouchtomarker") << QByteArray("post_3") << "post_3";
        QTest::newRow("a block's name")       << "ai" << QByteArray("\nguard") << QByteArray("guard") << "guard";
        QTest::newRow("a mover's block")      << "level" << QByteArray("\ngate") << QByteArray("gate") << "gate";
        QTest::newRow("a target")             << "level" << QByteArray("alertentity") << QByteArray("alarm_bell") << "alarm_bell";
        QTest::newRow("a marker the map lacks") << "ai" << QByteArray("walktomarker post_9") << QByteArray("post_9") << "";
        QTest::newRow("no name")              << "ai" << QByteArray("wait") << QByteArray("500") << "";
        // clang-format on
    }
    void caretLightsTheMark() {
        QFETCH(QString, file);
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, word);
        QFETCH(QString, lit);
        // Zoomed in far on the other corner: every mark out of view.
        View()->setFocus();
        for (int k = 0; k < 10; ++k)
            QTest::keyClick(View(), Qt::Key_Plus);
        for (int k = 0; k < 6; ++k)
            QTest::keyClick(View(), Qt::Key_Up);
        PutCaret(Editor(file), context, word);
        QTRY_COMPARE(NameOf(View()->overlays().lit), lit);
        if (!lit.isEmpty()) {
            const std::optional<QPointF> at =
                View()->markPosition(Entity(lit.toLatin1().constData()));
            QVERIFY(at && View()->rect().contains(at->toPoint()));
        }
    }

    // The route of the event at the caret: from the guard to each post in
    // turn, the one the map lacks a broken arrow; in the level script, none.
    void routeOfTheEvent() {
        PutCaret(Form1->SynEdit1, "wait 500", "500");
        QTRY_COMPARE(Links().route().steps.size(), std::size_t(4));
        const velmo::Route& route = View()->overlays().route;
        QCOMPARE(NameOf(route.character), QStringLiteral("guard"));
        QStringList steps;
        for (const velmo::RouteStep& step : route.steps)
            steps << (step.entity ? NameOf(step.entity) : "?" + QString::fromStdString(step.name));
        QCOMPARE(steps, (QStringList{"post_1", "post_2", "?post_9", "post_3"}));
        PutCaret(Form1->SynEdit1, "trigger player alarm", "alarm");
        QTRY_COMPARE(Links().route().steps.size(), std::size_t(1));
        PutCaret(Form1->SynEdit2, "wait 100", "100");
        QTRY_VERIFY(View()->overlays().route.steps.empty());
    }

    // The side lists: rows go to the first line giving the name, or light
    // the entity's mark.
    void sideLists() {
        velmo::MapPane* pane = Form1->mapPane();
        QCOMPARE(Rows(pane->missingList()), (QStringList{"post_9", "recruit"}));
        QCOMPARE(Rows(pane->unnamedList()),
                 (QStringList{"ai_soldier sniper", "ai_marker lookout"}));
        QListWidget* missing = pane->missingList();
        QTest::mouseClick(missing->viewport(), Qt::LeftButton, Qt::NoModifier,
                          missing->visualItemRect(missing->item(1)).center());
        QCOMPARE(QApplication::focusWidget(), Form1->SynEdit1);
        QCOMPARE(CaretLine(Form1->SynEdit1), 39);
        QCOMPARE(Form1->RzStatusPane4->text(), QStringLiteral("The map has no ainame 'recruit'"));
        QListWidget* unnamed = pane->unnamedList();
        QTest::mouseClick(unnamed->viewport(), Qt::LeftButton, Qt::NoModifier,
                          unnamed->visualItemRect(unnamed->item(1)).center());
        QCOMPARE(NameOf(View()->overlays().lit), QStringLiteral("lookout"));

        // A line that names the lookout and one that names a new marker:
        // after the pause the lists follow.
        PutCaret(Form1->SynEdit1, "gotomarker post_2", "post_2", 6);
        QTest::keyClick(Form1->SynEdit1, Qt::Key_Return);
        QTest::keyClicks(Form1->SynEdit1, "walktomarker lookout");
        QTest::keyClick(Form1->SynEdit1, Qt::Key_Return);
        QTest::keyClicks(Form1->SynEdit1, "runtomarker cellar");
        QTRY_COMPARE(Rows(pane->unnamedList()), QStringList{"ai_soldier sniper"});
        QTRY_COMPARE(Rows(pane->missingList()), (QStringList{"post_9", "recruit", "cellar"}));
    }

    // Another map for the pair: what was lit goes, and the side lists are
    // those of the new map.
    void anotherMap() {
        PutCaret(Form1->SynEdit1, "crouchtomarker", "post_3");
        QTRY_COMPARE(NameOf(View()->overlays().lit), QStringLiteral("post_3"));
        Form1->openMapNamed(QStringLiteral(VELMO_FIXTURES "/maps/small.map"));
        QTRY_VERIFY(View()->geometryReady() && View()->scene()->EntityCount() == 8);
        QVERIFY(!View()->overlays().lit);
        QTRY_VERIFY(!Links().sideListsPending() &&
                    Rows(Form1->mapPane()->missingList()).contains("guard"));
        // One row for a name, whichever kinds it is looked up as.
        QCOMPARE(Rows(Form1->mapPane()->missingList()).count("alarm_bell"), 1);
        QVERIFY(Rows(Form1->mapPane()->unnamedList()).contains("ai_soldier soldier2"));
    }

    // A pair of the extended game: a marker only its companion entity file
    // has is no name the map lacks, and the third name of a header names its
    // character.
    void extendedPair() {
        const QString fixture = QStringLiteral(VELMO_FIXTURES "/scripts/extended_dialect");
        for (const char* suffix : {".ai", ".script"})
            QVERIFY(QFile::copy(fixture + suffix,
                                folder_.filePath(QStringLiteral("harbour") + suffix)));
        QByteArray map = velmo::test::ReadAll(fixture + ".map");
        const QByteArray post =
            "{\n\"targetname\" \"guard_post\"\n\"classname\" \"ai_marker\"\n}\n";
        QVERIFY(map.contains(post));
        QVERIFY(velmo::test::WriteAll(folder_.filePath("harbour.map"), map.replace(post, "")));
        QVERIFY(velmo::test::WriteAll(folder_.filePath("harbour.ents"), post));
        user_.choose(folder_.filePath("harbour.ai"));
        Form1->RzButton1Click();
        // The new map's side lists are made once the view has it.
        QTRY_VERIFY(View()->geometryReady() && View()->scene()->EntityCount() == 35 &&
                    !Links().sideListsPending());
        QCOMPARE(Rows(Form1->mapPane()->missingList()), QStringList{});
        const QStringList unnamed = Rows(Form1->mapPane()->unnamedList());
        QVERIFY2(!unnamed.contains("ai_soldier guard_3"), qPrintable(unnamed.join(", ")));
    }

    // The checker's problems about an entity ring its mark, the worst
    // severity and their count; they follow the edits.
    void problemsOnTheMarks() {
        // The guard's walk to post_9 and the gate's `trigger guard halt`.
        QTRY_COMPARE(View()->overlays().problems.size(), std::size_t(2));
        const velmo::EntityProblem& guard = View()->overlays().problems.front();
        QCOMPARE(NameOf(guard.entity), QStringLiteral("guard"));
        QCOMPARE(guard.severity, velmo::MarkSeverity::Error);
        QCOMPARE(guard.count, std::size_t(2));
        PutCaret(Form1->SynEdit2, "trigger guard halt", "halt", 4);
        QTest::keyClick(Form1->SynEdit2, Qt::Key_Return);
        QTest::keyClicks(Form1->SynEdit2, "trigger guard stop");
        QTRY_COMPARE(View()->overlays().problems.front().count, std::size_t(3));
        // The tooltip tells of them.
        const velmo::Mark& mark =
            View()->scene()->Marks()[std::size_t(View()->scene()->MarkOf(Entity("guard")))];
        QVERIFY(QString::fromStdString(velmo::MarkTip(mark, &View()->overlays().problems.front()))
                    .contains("3 problems"));
    }
};

QTEST_MAIN(MapViewLinksTest)
#include "MapViewLinksTest.moc"
