#include "editing/ChangedLines.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

using velmo::ChangedLines;

namespace {

// The same record kept line by line: a flag per line, and one for every line
// past them.
struct Model {
    std::vector<bool> lines = std::vector<bool>(300, true);
    bool rest = true;

    void markFrom(long line) {
        for (std::size_t i = line; i < lines.size(); ++i)
            lines[i] = true;
        rest = true;
    }

    void replaced(long first, long last, long added) {
        const long count = last - first + 1 + added;
        std::vector<bool> result(lines.begin(), lines.begin() + first);
        result.insert(result.end(), count, true);
        result.insert(result.end(), lines.begin() + last + 1, lines.end());
        if (count <= 0)
            result[first] = true; // the line after the joined ones, marked to be safe
        lines = result;
    }

    void coloured(long from, long to) {
        for (long i = from; i < to; ++i)
            lines[i] = false;
    }

    void mark(long from, long to) {
        for (long i = from; i < to; ++i)
            lines[i] = true;
    }
};

} // namespace

class ChangedLinesTest : public QObject {
    Q_OBJECT

private slots:
    // Random marks, replacements and colourings agree with the line-by-line
    // model: the ranges move with the lines and join and split correctly.
    void followsTheLines() {
        QRandomGenerator random(4711);
        ChangedLines changed;
        Model model;
        for (int step = 0; step < 3000; ++step) {
            const long size = long(model.lines.size());
            const long line = random.bounded(int(size) - 20);
            switch (random.bounded(5)) {
            case 0:
                if (random.bounded(10) == 0) {
                    changed.markFrom(line);
                    model.markFrom(line);
                }
                break;
            case 4: {
                const long to = std::min(line + random.bounded(0, 50), size);
                changed.mark(line, to);
                model.mark(line, to);
                break;
            }
            case 1: {
                // At most the replaced lines go, and with merged line ends
                // none may be left of them.
                const long last = line + random.bounded(4);
                const long added = random.bounded(int(line - last - 1), 4);
                if (size + added < 200 || size + added > 400)
                    break;
                changed.replaced(line, last, added);
                model.replaced(line, last, added);
                break;
            }
            default: {
                const long to = line + random.bounded(1, 60);
                changed.coloured(line, std::min(to, size));
                model.coloured(line, std::min(to, size));
            }
            }
            for (long i = 0; i < long(model.lines.size()); ++i)
                QVERIFY2(changed.contains(i) == model.lines[i],
                         qPrintable(QString("step %1, line %2").arg(step).arg(i)));
            QCOMPARE(changed.contains(ChangedLines::End - 1), model.rest);
        }
    }

    void nextFrom() {
        ChangedLines changed;
        changed.coloured(0, 100);
        changed.replaced(10, 10, 2);
        QCOMPARE(changed.nextFrom(0), 10L);
        QCOMPARE(changed.nextFrom(11), 11L);
        QCOMPARE(changed.nextFrom(13), 102L);
        changed.coloured(102, ChangedLines::End);
        QCOMPARE(changed.nextFrom(13), ChangedLines::End);
    }
};

QTEST_GUILESS_MAIN(ChangedLinesTest)
#include "ChangedLinesTest.moc"
