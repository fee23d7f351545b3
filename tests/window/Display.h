#pragma once

// What the real-window tests need of the X display they run on: real input
// (pointer clicks through the X server, so they reach the program through its
// event loop like a user's), what the server shows of a window (its title
// properties, its place), and the part of a window manager that minimises
// and restores windows, since the test display has none.

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QStringList>

class QWidget;

namespace velmo::test {

// Runs an external tool to its end; false (with a warning) when it cannot be
// started, times out or fails. Its standard output goes to `output`.
bool RunTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);

// Clicks the left button `times` times, `delayMs` apart, over the middle of
// `target` (or at `point` in its coordinates), through the X server. The
// clicks wait in the program's event queue until it next processes events.
bool Click(QWidget* target, int times = 1, int delayMs = 20);
bool ClickAt(QWidget* target, QPoint point, int times = 1, int delayMs = 20);

// A text property of the window's X window, as the server holds it, e.g.
// "_NET_WM_NAME" (what title bars show) or "WM_NAME".
QByteArray WindowProperty(QWidget* window, const char* name);
// The window's place and size on the screen, as the server holds them.
QRect WindowGeometryOnScreen(QWidget* window);

// What a window manager does when the user minimises a window (the state
// becomes Iconic and the window is unmapped) and restores it (mapped again,
// state Normal). The program sees these changes as the window system's own.
void IconifyAsWindowManager(QWidget* window);
void RestoreAsWindowManager(QWidget* window);

} // namespace velmo::test
