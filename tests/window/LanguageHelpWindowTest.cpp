// The language's help through the real window under a window manager, on
// the shipped-style extended pair with its map: the pointer resting on an
// action shows its documentation; typing an action and a blank through the
// X server shows its signature above the line and the map's markers in the
// completion list below it, both on screen at once, and Enter takes the
// name typed.

#include "app/Globals.h"
#include "app/Navigation.h"
#include "app/SignatureHelp.h"
#include "app/Unit1.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "editing/SignatureTip.h"
#include "tests/support/Windows.h"
#include "tests/window/Display.h"

#include <QListView>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

namespace {

using velmo::ScriptKind;
using velmo::test::RunTool;
using Names = std::vector<std::string>;
using Sci = QsciScintillaBase;

bool Keys(const QStringList& keys) {
    return RunTool("xdotool", QStringList{"key", "--delay", "40"} + keys);
}

bool TypeText(const QString& text) {
    return RunTool("xdotool", {"type", "--delay", "60", text});
}

// The screen point over the byte at `position` of the editor.
QPoint PointOf(ScriptEditor* editor, long position) {
    const QPoint point(int(editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position)) + 3,
                       int(editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position)) + 5);
    return editor->viewport()->mapToGlobal(point);
}

// The line of `position` brought into view.
void Show(ScriptEditor* editor, long position) {
    editor->SendScintilla(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(position), position);
    QCoreApplication::processEvents();
}

bool MovePointer(QPoint point) {
    return RunTool("xdotool",
                   {"mousemove", QString::number(point.x()), QString::number(point.y())});
}

} // namespace

class LanguageHelpWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    velmo::test::User user_;

private slots:
    void init() {
        QVERIFY(user_.openWindows());
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        for (const char* extension : {".ai", ".script", ".map"})
            QVERIFY(
                QFile::copy(QStringLiteral(VELMO_FIXTURES "/scripts/extended_dialect") + extension,
                            folder_.filePath(QStringLiteral("harbour") + extension)));
        user_.choose(folder_.filePath("harbour.ai"));
        Form1->RzButton1Click();
        QTRY_VERIFY(Form1->mapEntities());
    }
    void cleanup() {
        QToolTip::hideText();
        user_.closeWindows();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    void hoverOverAnAction() {
        ScriptEditor* editor = Form1->SynEdit1;
        const long at = long(editor->bytes().indexOf("walktomarker pier_1"));
        QVERIFY(at >= 0);
        Show(editor, at);
        // On the word, then a pixel on, as a hand rests there.
        QVERIFY(MovePointer(PointOf(editor, at + 2)));
        QVERIFY(MovePointer(PointOf(editor, at + 2) + QPoint(1, 0)));
        QTRY_VERIFY(QToolTip::isVisible());
        const QStringList lines = QToolTip::text().split('\n');
        QCOMPARE(lines.front(),
                 QString("walktomarker <markername> [firetarget [noattack]] [nostop]"));
        QVERIFY2(
            lines.contains(
                "  markername: an ai_marker's targetname; a trailing * takes every name it begins"),
            qPrintable(QToolTip::text()));
    }

    void signatureAndCompletionWhileTyping() {
        ScriptEditor* editor = Form1->SynEdit1;
        const long at = long(editor->bytes().indexOf("wait 1500 pier_2_look"));
        QVERIFY(at >= 0);
        Show(editor, at);
        QVERIFY(velmo::test::ClickAt(editor->viewport(),
                                     editor->viewport()->mapFromGlobal(PointOf(editor, at))));
        QTRY_VERIFY(editor->hasFocus());
        QVERIFY(Keys({"End", "Return"}));
        QVERIFY(TypeText("gotomarker "));

        velmo::SignatureTip* tip = Form1->signatureHelp().tip(ScriptKind::Ai);
        velmo::CompletionList* list = Form1->navigation().contextCompletion(ScriptKind::Ai);
        QTRY_VERIFY(tip->isVisible());
        QTRY_VERIFY(list->popup()->isVisible());
        QCOMPARE(tip->syntax(),
                 QString("gotomarker <markername> [firetarget [noattack]] [nostop]"));
        QCOMPARE(tip->boldPart(), QString("<markername>"));
        const Names shown = list->shownItems();
        QVERIFY(shown.size() >= 3);
        QCOMPARE(Names(shown.begin(), shown.begin() + 3), (Names{"pier_1", "pier_2", "pier_3"}));
        QCOMPARE(list->shownDetails().front(), std::string("ai_marker"));
        // The tip above the line, the list below it: neither covers the other.
        const QRect tipPlace = velmo::test::WindowGeometryOnScreen(tip);
        const QRect listPlace = velmo::test::WindowGeometryOnScreen(list->popup());
        QVERIFY2(
            tipPlace.bottom() < listPlace.top(),
            qPrintable(QString("tip %1, list %2").arg(tipPlace.bottom()).arg(listPlace.top())));

        QVERIFY(TypeText("pier_2"));
        QTRY_COMPARE(list->shownItems(), (Names{"pier_2"}));
        QVERIFY(Keys({"Return"}));
        QTRY_VERIFY(!list->popup()->isVisible());
        QTRY_COMPARE(
            QByteArray::fromStdString(editor->lineList().at(std::size_t(editor->caretLine())))
                .trimmed(),
            QByteArray("gotomarker pier_2"));
        // The next blank moves the bold part on; Escape twice closes the
        // list, then the tip.
        QVERIFY(TypeText(" "));
        QTRY_COMPARE(tip->boldPart(), QString("firetarget"));
        QTRY_VERIFY(list->popup()->isVisible());
        QVERIFY(Keys({"Escape"}));
        QTRY_VERIFY(!list->popup()->isVisible());
        QVERIFY(tip->isVisible());
        QTRY_VERIFY(editor->hasFocus());
        QVERIFY(Keys({"Escape"}));
        QTRY_VERIFY(!tip->isVisible());
    }
};

QTEST_MAIN(LanguageHelpWindowTest)
#include "LanguageHelpWindowTest.moc"
