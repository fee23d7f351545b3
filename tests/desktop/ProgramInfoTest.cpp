/*
 * Passes argument lists to velmo::InfoOptionText and checks whether a text comes back and which
 * one. Each row holds the arguments without the program name and a tag for the expected answer:
 * empty, "version" or "help". infoOptions turns the row into an argv and picks its checks by that
 * tag.
 */
#include "desktop/ProgramInfo.h"

#include <QList>
#include <QtTest>

#include <vector>

// Which arguments ask for --help or --version; the installed program's own
// answers are checked by the install test.
class ProgramInfoTest : public QObject {
    Q_OBJECT

private slots:
    void infoOptions_data() {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("answer");
        // clang-format off
        QTest::newRow("no arguments")        << QList<QByteArray>{}                    << QByteArray();
        QTest::newRow("files only")          << QList<QByteArray>{"a.ai", "b.map"}     << QByteArray();
        QTest::newRow("version")             << QList<QByteArray>{"--version"}         << QByteArray("version");
        QTest::newRow("help")                << QList<QByteArray>{"--help"}            << QByteArray("help");
        QTest::newRow("short help")          << QList<QByteArray>{"-h"}                << QByteArray("help");
        QTest::newRow("after a file")        << QList<QByteArray>{"a.ai", "--version"} << QByteArray("version");
        // Both options are valid here, so the order of the arguments decides.
        QTest::newRow("first one wins")      << QList<QByteArray>{"--help", "--version"} << QByteArray("help");
        // After "--" the rest are file names, even when they look like options.
        QTest::newRow("file named --help")   << QList<QByteArray>{"--", "--help"}      << QByteArray();
        // Options must match in full: neither a longer word nor "-help" for "-h" counts.
        QTest::newRow("not an option")       << QList<QByteArray>{"--versions", "-help"} << QByteArray();
        // clang-format on
    }
    void infoOptions() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, answer);
        // The program name takes the first place, so two arguments give a count of 3. The pointers
        // added below borrow from arguments, which outlives the call.
        std::vector<const char*> argv{"velmo"};
        for (const QByteArray& argument : arguments)
            argv.push_back(argument.constData());
        const std::optional<std::string> text =
            velmo::InfoOptionText(static_cast<int>(argv.size()), argv.data());
        // An empty tag means that no text is returned at all, which is not the same as an empty
        // text.
        if (answer.isEmpty()) {
            QVERIFY(!text);
        } else if (answer == "version") {
            QVERIFY(text);
            QCOMPARE(QByteArray::fromStdString(*text),
                     QByteArray("velmo (Velmo Script Editor) " VELMO_VERSION "\n"));
        } else {
            // Checked first, since the lines below dereference text.
            QVERIFY(text);
            QVERIFY(QByteArray::fromStdString(*text).startsWith("Usage: velmo "));
            // The completion keys, which no menu item owns, are told here.
            for (const char* key : {"Ctrl+Shift+W", "Ctrl+Shift+T", "Ctrl+Shift+A"})
                QVERIFY2(QByteArray::fromStdString(*text).contains(key), key);
        }
    }
};

QTEST_GUILESS_MAIN(ProgramInfoTest)
#include "ProgramInfoTest.moc"
