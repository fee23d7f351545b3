#include "app/Application.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "generate/Unit3.h"
#include "generate/Unit4.h"
#include "tests/support/Windows.h"
#include "tests/window/Display.h"
#include "tests/window/Roads.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace velmo::test;

namespace {

// The program's own controls in a window: named, not parts of the
// platform's compound widgets (editors, scroll bars, the status bar's grip),
// nor of the dialogs the window owns.
QList<QWidget*> Controls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* control : window->findChildren<QWidget*>())
        if (control->window() == window && !control->objectName().isEmpty() &&
            !control->objectName().startsWith("qt_"))
            controls << control;
    return controls;
}

QString Describe(const QWidget* control) {
    const QFontInfo used(control->font());
    return QStringLiteral("%1 (font %2 %3 pt asked, %4 %5 pt used)")
        .arg(control->objectName(), control->font().family())
        .arg(control->font().pointSizeF())
        .arg(used.family())
        .arg(used.pointSizeF());
}

// Why a control does not show its whole text, or nothing when it does: the
// space its text needs in the font actually used, against the space it has.
QString Clipped(QWidget* control) {
    const QRect inWindow(control->mapTo(control->window(), QPoint()), control->size());
    if (!control->window()->rect().contains(inWindow))
        return Describe(control) + " reaches out of its window";
    QSize needed, room = control->size();
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->text().isEmpty())
            return {};
        needed = label->sizeHint();
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        if (box->text().isEmpty())
            return {};
        // The box's own height need not hold the focus frame's margin.
        needed = QSize(box->sizeHint().width(), box->fontMetrics().height());
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).size();
        needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    }
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return {};
    return QStringLiteral("%1 needs %2 x %3 px, has %4 x %5")
        .arg(Describe(control))
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

QStringList ClippedControls(QWidget* window) {
    QStringList clipped;
    for (QWidget* control : Controls(window))
        if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control))
            if (const QString why = Clipped(control); !why.isEmpty())
                clipped << why;
    return clipped;
}

QPoint Centre(const QRect& rect) {
    // Twice the centre, so that odd sizes compare exactly.
    return rect.topLeft() * 2 + QPoint(rect.width(), rect.height());
}

} // namespace

Q_DECLARE_METATYPE(std::function<Road()>)

// What the windows show with the fonts this machine really has (the
// requested Tahoma and Verdana are often missing, and the fonts standing in
// are wider), and where the dialogs appear on the screen.
class LayoutTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    User user_;

private slots:
    void initTestCase() {
        velmo::SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QVERIFY(folder_.isValid());
    }
    void init() {
        QVERIFY(user_.openWindows());
        Form3->finishPauseMs = 10;
        Form4->Timer1->setInterval(10);
    }
    void cleanup() {
        user_.closeWindows();
        QFile::remove(folder_.filePath("level1.ai"));
        QFile::remove(folder_.filePath("level1.script"));
    }

    // Every label, check box and button of every window shows its whole
    // text, shown or hidden at the moment (the wizard's other pages, the
    // loading dialog's generation step).
    void everyTextShows_data() {
        QTest::addColumn<QString>("window");
        for (const char* name : {"Form1", "Form2", "Form3", "Form4"})
            QTest::newRow(name) << QString(name);
    }
    void everyTextShows() {
        QFETCH(QString, window);
        QWidget* form = nullptr;
        for (QWidget* w : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2),
                           static_cast<QWidget*>(Form3), static_cast<QWidget*>(Form4)})
            if (w->objectName() == window)
                form = w;
        QVERIFY(form);
        const QStringList clipped = ClippedControls(form);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
    }

    // The question, line by line, in the font the label really uses.
    void confirmationShowsItsQuestion() {
        const QLabel* label = Form2->RzLabel1;
        const QFontMetrics metrics(label->font());
        const QRect room = label->contentsRect();
        const QStringList lines = label->text().split('\n');
        QCOMPARE(lines.size(), 3);
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= room.width(),
                     qPrintable(QStringLiteral("\"%1\" needs %2 px in %3")
                                    .arg(line)
                                    .arg(metrics.horizontalAdvance(line))
                                    .arg(Describe(label))));
        QVERIFY(metrics.lineSpacing() * 2 + metrics.height() <= room.height());
        // The buttons stay below the text and inside the dialog.
        QVERIFY(Form2->RzButton1->y() >= label->geometry().bottom());
        QVERIFY(Form2->rect().contains(Form2->RzButton3->geometry()));
    }

    // The status bar's panes start at their places along the bottom edge,
    // and each shows its longest text whole.
    void statusPanes() {
        QCOMPARE(Form1->RzStatusPane2->geometry(), QRect(0, 0, 100, 19));
        QCOMPARE(Form1->RzStatusPane3->geometry(), QRect(100, 0, 285, 19));
        QCOMPARE(Form1->RzStatusBar1->mapTo(Form1, QPoint()).x(), 0);
        QCOMPARE(Form1->RzStatusBar1->geometry().bottom(), Form1->rect().bottom());
        QCOMPARE(WindowGeometryOnScreen(Form1).x(),
                 Form1->RzStatusPane2->mapToGlobal(QPoint()).x());
        for (const auto& [pane, text] :
             {std::pair{Form1->RzStatusPane2, "Modified"},
              {Form1->RzStatusPane3, "Loading of the list of triggers..."},
              {Form1->RzStatusPane3, "Loading of the list of ai's..."}}) {
            pane->setText(text);
            QVERIFY2(Clipped(pane).isEmpty(), qPrintable(Clipped(pane)));
        }
    }

    // Each dialog appears centred over the main window, as the X server
    // places it; the main window itself is centred on the screen.
    void centred_data() {
        QTest::addColumn<std::function<Road()>>("road");
        User& user = user_;
        const QString folder = folder_.path();
        using R = std::function<Road()>;
        // clang-format off
        QTest::newRow("confirmation")               << R(roads::Confirmation);
        QTest::newRow("wizard")                     << R(roads::Wizard);
        QTest::newRow("loading dialog")             << R([&user, folder] { return roads::LoadingDialog(user, folder); });
        QTest::newRow("Open Script's dialog")       << R(roads::OpenScriptDialog);
        QTest::newRow("confirmation's save dialog") << R(roads::ConfirmationSaveDialog);
        QTest::newRow("wizard's map dialog")        << R(roads::WizardMapDialog);
        QTest::newRow("error box")                  << R([&user, folder] { return roads::ErrorBox(user, folder); });
        QTest::newRow("question")                   << R([&user, folder] { return roads::Question(user, folder); });
        // clang-format on
    }
    void centred() {
        QFETCH(std::function<Road()>, road);
        QRect main, dialog;
        QVERIFY(LookAt(road(), [&](QWidget* window) {
            main = WindowGeometryOnScreen(Form1);
            dialog = WindowGeometryOnScreen(window);
        }));
        QVERIFY(!dialog.isEmpty());
        const QPoint offset = Centre(dialog) - Centre(main);
        QVERIFY2(std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1,
                 qPrintable(QStringLiteral("the dialog at %1,%2 %3x%4 over the main window at "
                                           "%5,%6 %7x%8")
                                .arg(dialog.x())
                                .arg(dialog.y())
                                .arg(dialog.width())
                                .arg(dialog.height())
                                .arg(main.x())
                                .arg(main.y())
                                .arg(main.width())
                                .arg(main.height())));
    }

    void mainWindowCentredOnTheScreen() {
        const QRect screen = Form1->screen()->availableGeometry();
        const QPoint offset = Centre(WindowGeometryOnScreen(Form1)) - Centre(screen);
        QVERIFY(std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1);
    }
};

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
