// The main window resized by the window manager, as a user drags its edge:
// it stops at a minimum size at which every control shows whole (with the
// find bar open too), and above it keeps the resizing rule: the left editor
// keeps its width, "Open Map" its distance to the right edge.

#include "app/FindBar.h"
#include "app/Globals.h"
#include "app/ProblemsView.h"
#include "app/Unit1.h"
#include "editing/ScriptEditor.h"
#include "tests/support/Windows.h"
#include "tests/window/Display.h"

#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QtTest>

namespace {

using velmo::test::RunTool;

// Asks the window manager for a size of the window's client area.
bool ResizeTo(QWidget* window, int width, int height) {
    return RunTool("xdotool", {"windowsize", QString::number(window->winId()),
                               QString::number(width), QString::number(height)});
}

// The controls that are not whole in the window as it is: outside it, or
// smaller than they need to show what they hold.
QStringList NotWhole() {
    QStringList broken;
    const QRect window = Form1->rect();
    for (QWidget* control : Form1->findChildren<QWidget*>()) {
        if (!control->isVisible() || control->window() != Form1 ||
            control->objectName().isEmpty() || control->objectName().startsWith("qt_"))
            continue;
        const QRect inWindow(control->mapTo(Form1, QPoint()), control->size());
        QSize needed;
        if (auto* label = qobject_cast<QLabel*>(control))
            needed = label->text().isEmpty() ? QSize() : label->minimumSizeHint();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        else if (qobject_cast<ScriptEditor*>(control))
            // A few lines of text and a scroll bar.
            needed = QSize(100, 4 * control->fontMetrics().height());
        if (!window.contains(inWindow))
            broken << control->objectName() + " reaches out of the window";
        else if (control->width() < needed.width() || control->height() < needed.height())
            broken << QStringLiteral("%1 is %2 x %3, needs %4 x %5")
                          .arg(control->objectName())
                          .arg(control->width())
                          .arg(control->height())
                          .arg(needed.width())
                          .arg(needed.height());
    }
    return broken;
}

} // namespace

class ResizeTest : public QObject {
    Q_OBJECT

    velmo::test::User user_;

private slots:
    void init() {
        QVERIFY(user_.openWindows());
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        // A long count of problems, laid out as a check lays it out.
        Form1->problemsView().checkNow();
        Form1->ProblemCountPane->setText("12 errors, 34 warnings");
        emit Form1->problemsView().countChanged();
    }
    void cleanup() { user_.closeWindows(); }

    void smallestSize_data() {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<bool>("findBar");
        QTest::newRow("250 x 170") << QSize(250, 170) << false;
        QTest::newRow("500 x 350") << QSize(500, 350) << false;
        QTest::newRow("250 x 170, the find bar open") << QSize(250, 170) << true;
        QTest::newRow("500 x 350, the find bar open") << QSize(500, 350) << true;
    }
    void smallestSize() {
        QFETCH(QSize, asked);
        QFETCH(bool, findBar);
        if (findBar)
            Form1->FindBar1->openReplace();
        const QSize minimum = Form1->minimumSize().expandedTo(Form1->minimumSizeHint());
        QVERIFY(minimum.width() > asked.width() || minimum.height() > asked.height());
        const QSize before = Form1->size();
        QVERIFY(ResizeTo(Form1, asked.width(), asked.height()));
        QTRY_VERIFY(Form1->size() != before);
        QTest::qWait(200);
        QCOMPARE(Form1->size(), asked.expandedTo(minimum));
        const QStringList broken = NotWhole();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join("; ")));
    }

    void resizingRuleAboveTheMinimum() {
        const int left = Form1->SynEdit1->width();
        const int mapGap = Form1->width() - Form1->Button1->mapTo(Form1, QPoint()).x();
        QVERIFY(ResizeTo(Form1, 1000, 700));
        QTRY_COMPARE(Form1->size(), QSize(1000, 700));
        QCOMPARE(Form1->SynEdit1->width(), left);
        QCOMPARE(Form1->width() - Form1->Button1->mapTo(Form1, QPoint()).x(), mapGap);
        QVERIFY(NotWhole().isEmpty());
    }
};

QTEST_MAIN(ResizeTest)
#include "ResizeTest.moc"
