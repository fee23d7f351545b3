#pragma once

// What the benchmarks of the editor widget share: a clock of the paints of a
// watched widget, running an action until the view is painted, and the two
// editors compared, ours and a bare QScintilla editor of a few lines.
// Each runs on whatever platform Qt is given: offscreen through the bench
// targets, `xvfb-run -a` for a window system.

#include "bench/Figures.h"
#include "core/FileBytes.h"
#include "editing/ScriptEditor.h"
#include "editing/ScriptLexer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace velmo::bench {

// Notes when each paint of the watched widget ends.
class PaintClockApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool watchedPaint = receiver == watched && event->type() == QEvent::Paint;
        const bool result = QApplication::notify(receiver, event);
        if (watchedPaint) {
            lastPaintEnd = clock.nsecsElapsed();
            lastPaintCpu = CpuMs();
            ++paints;
        }
        return result;
    }

    QObject* watched = nullptr;
    QElapsedTimer clock;
    qint64 lastPaintEnd = 0;
    double lastPaintCpu = 0;
    long paints = 0;
};

inline PaintClockApplication* App() {
    return static_cast<PaintClockApplication*>(QCoreApplication::instance());
}

struct Timing {
    double wallMs = 0; // from the action to the end of the last paint
    double cpuMs = 0;  // CPU of the process from the action to the same point
};

// Runs `action` and the event loop until the view has painted and then
// stayed unpainted for `settledMs`. "Until painted" is the end of the last
// paint of the view before that quiet time; work done after the action
// that paints again counts.
inline Timing UntilPainted(QWidget* view, const std::function<void()>& action,
                           qint64 settledMs = 150, qint64 giveUpMs = 120000) {
    PaintClockApplication* const app = App();
    app->watched = view;
    app->clock.start();
    app->paints = 0;
    const double cpu = CpuMs();
    action();
    while (true) {
        QApplication::processEvents();
        const qint64 now = app->clock.nsecsElapsed();
        if (app->paints > 0 && now - app->lastPaintEnd > settledMs * 1000000)
            break;
        if (now > giveUpMs * 1000000)
            break; // never painted: the figure shows it
        QThread::usleep(200);
    }
    Timing timing;
    timing.wallMs = app->lastPaintEnd / 1e6;
    timing.cpuMs = app->lastPaintCpu - cpu;
    app->watched = nullptr;
    return timing;
}

// CPU of the process from `action` until the first paint of the view after
// it has ended and the event loop has nothing left to do.
inline double CpuUntilNextPaint(QWidget* view, const std::function<void()>& action,
                                qint64 giveUpMs = 120000) {
    PaintClockApplication* const app = App();
    app->watched = view;
    app->clock.start();
    app->paints = 0;
    const double cpu = CpuMs();
    action();
    while (app->paints == 0 && app->clock.elapsed() < giveUpMs)
        QApplication::processEvents();
    QApplication::processEvents();
    const double used = CpuMs() - cpu;
    app->watched = nullptr;
    return used;
}

// One of the editors compared: how it is made and how it opens a file.
struct Contender {
    const char* name;
    std::function<std::unique_ptr<QsciScintilla>()> make;
    std::function<void(QsciScintilla&, const QString& path)> open;
};

// Makes the contender's editor, shows it at 800 x 600 and waits until the
// empty editor is exposed and painted.
inline std::unique_ptr<QsciScintilla> Shown(const Contender& contender) {
    std::unique_ptr<QsciScintilla> editor = contender.make();
    editor->resize(800, 600);
    editor->show();
    UntilPainted(editor->viewport(), [] {});
    return editor;
}

// The left editor, opening a file as the main window does.
inline Contender Ours() {
    return {"ours",
            [] {
                return std::unique_ptr<QsciScintilla>(
                    new ScriptEditor(ScriptEditor::AiScriptSettings()));
            },
            [](QsciScintilla& editor, const QString& path) {
                static_cast<ScriptEditor&>(editor).loadFileBytes(
                    velmo::ReadFileBytes(QFile::encodeName(path).toStdString()));
            }};
}

// A plain editor as a program of a few lines would set it up: bytes in,
// the text font, nothing else.
inline Contender Bare() {
    return {"bare QScintilla",
            [] {
                auto editor = std::make_unique<QsciScintilla>();
                editor->setUtf8(false);
                editor->setFont(velmo::ScriptTextFont());
                return editor;
            },
            [](QsciScintilla& editor, const QString& path) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    std::abort();
                const QByteArray bytes = file.readAll();
                editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, static_cast<uintptr_t>(0),
                                     bytes.constData());
                editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
            }};
}

// Writes `bytes` to `path`; false when that fails.
inline bool WriteFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

} // namespace velmo::bench
