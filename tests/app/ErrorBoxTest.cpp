/*
 * Checks the text shown for a failed command: the full stop rule on its own, then the path from a
 * thrown Failure through RunCommand to a seam that collects the text in place of a box. It runs
 * without a GUI application.
 */
#include "app/ErrorBox.h"
#include "core/Failure.h"

#include <QtTest>

class ErrorBoxTest : public QObject {
    Q_OBJECT

private slots:
    // A full stop is added when the last character comes after "." in the
    // character table.
    void fullStopRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("letter")         << "Stream write error" << "Stream write error.";
        QTest::newRow("full stop")      << "Done."              << "Done.";
        // "/" is 0x2F, directly after "." at 0x2E, so it is the lowest character that gets a full
        // stop; "-" at 0x2D is the highest that does not.
        QTest::newRow("slash")          << "a/"                 << "a/.";
        QTest::newRow("digit")          << "code 5"             << "code 5.";
        QTest::newRow("closing paren")  << "(x)"                << "(x)";
        QTest::newRow("exclamation")    << "Stop!"              << "Stop!";
        QTest::newRow("minus")          << "a-"                 << "a-";
        QTest::newRow("empty")          << ""                   << "";
        QTest::newRow("non-ASCII")      << QString::fromUtf8("caf\u00e9") << QString::fromUtf8("caf\u00e9.");
        // clang-format on
    }
    void fullStopRule() {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(velmo::ErrorBoxText(message), text);
    }

    void commandFailureReachesTheBox() {
        QStringList shown;
        velmo::SetErrorBoxSeam([&](const QString& text) { shown << text; });
        bool after = false;
        velmo::RunCommand([&] {
            throw velmo::Failure("Cannot open file \"/x/y.map\". No such file or directory");
            after = true;
        });
        velmo::RunCommand([] {});
        // Reset before the checks, because a failing QCOMPARE returns at once and would leave a
        // seam that refers to the destroyed local list.
        velmo::SetErrorBoxSeam({});
        QCOMPARE(shown, QStringList{"Cannot open file \"/x/y.map\". No such file or directory."});
        QVERIFY(!after);
        QCOMPARE(velmo::ApplicationTitle(), QString("Velmo Script Editor"));
    }
};

QTEST_GUILESS_MAIN(ErrorBoxTest)
#include "ErrorBoxTest.moc"
