/*
 * Works on the program's windows from outside Qt, as another X client would. Clicks go through the
 * xdotool program, while properties, geometry and window states go over a single XCB connection
 * that is opened on first use and then shared. Failed reads give an empty value and failed tools
 * give false, but a display that cannot be reached ends the test program.
 */
#include "tests/window/Display.h"

#include <QProcess>
#include <QWidget>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace velmo::test {

namespace {

// A connection of the test's own to the display, apart from the program's:
// what it reads is what any other client sees.
class Server {
public:
    Server() : connection_(xcb_connect(nullptr, nullptr)) {
        // xcb_connect returns a connection object even when it fails, so the error must be asked
        // for; a null check would miss it.
        if (xcb_connection_has_error(connection_))
            qFatal("cannot connect to the X display");
    }
    ~Server() { xcb_disconnect(connection_); }

    xcb_connection_t* connection() const { return connection_; }

    // The 0 lets the server create the atom if it does not exist yet. Replies belong to the caller
    // and are released with free, which accepts null.
    xcb_atom_t atom(const char* name) const {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_window_t root() const {
        return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }

    // WM_STATE is both the property's name and its type. It holds two 32-bit items, the state and
    // the icon window, here none.
    void setWmState(xcb_window_t window, std::uint32_t state) const {
        const xcb_atom_t wmState = atom("WM_STATE");
        const std::uint32_t data[2] = {state, XCB_WINDOW_NONE};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2,
                            data);
    }

private:
    xcb_connection_t* connection_;
};

Server& TheServer() {
    static Server server;
    return server;
}

// Goes to the top-level window first, so a child widget such as a button may be passed.
xcb_window_t XWindow(QWidget* window) {
    return xcb_window_t(window->window()->winId());
}

// ICCCM window states.
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

} // namespace

// Blocks for up to 20 seconds without running the event loop, so a click sent this way is handled
// only once the test processes events again. On failure `output` is left untouched; it may be
// null.
bool RunTool(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        qWarning("%s %s failed: %s %s", qPrintable(program), qPrintable(arguments.join(' ')),
                 qPrintable(tool.errorString()), tool.readAllStandardError().constData());
        // A tool that ran out of time is still running, and it has to end before its QProcess is
        // destroyed.
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    if (output)
        *output = tool.readAllStandardOutput();
    return true;
}

bool ClickAt(QWidget* target, QPoint point, int times, int delayMs) {
    // xdotool counts from the corner of the window it is given, so the point is converted first:
    // (5, 5) in a button placed at (20, 30) becomes (25, 35). The last argument, 1, is the left
    // mouse button.
    const QPoint inWindow = target->mapTo(target->window(), point);
    return RunTool(QStringLiteral("xdotool"),
                   {"mousemove", "--window", QString::number(XWindow(target)),
                    QString::number(inWindow.x()), QString::number(inWindow.y()), "click",
                    "--repeat", QString::number(times), "--delay", QString::number(delayMs), "1"});
}

bool Click(QWidget* target, int times, int delayMs) {
    return ClickAt(target, target->rect().center(), times, delayMs);
}

QByteArray WindowProperty(QWidget* window, const char* name) {
    xcb_connection_t* c = TheServer().connection();
    // The length is counted in 32-bit units, so at most 16384 bytes are read and a longer value is
    // cut. A property that is not set gives an empty array.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, XWindow(window), TheServer().atom(name),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                               nullptr);
    QByteArray value;
    if (reply) {
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
        std::free(reply);
    }
    return value;
}

QRect WindowGeometryOnScreen(QWidget* window) {
    xcb_connection_t* c = TheServer().connection();
    const xcb_window_t w = XWindow(window);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    // The geometry reply places a window relative to its parent, which may be a window manager's
    // frame. Translating the window's own (0, 0) to the root gives the place on screen.
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, w, TheServer().root(), 0, 0), nullptr);
    QRect rect;
    if (geometry && origin)
        rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    return rect;
}

void IconifyAsWindowManager(QWidget* window) {
    xcb_connection_t* c = TheServer().connection();
    // The state is written before the unmap; the server handles one connection's requests in
    // order, so the window is already marked iconic when it disappears.
    TheServer().setWmState(XWindow(window), kIconicState);
    xcb_unmap_window(c, XWindow(window));
    xcb_flush(c);
}

void RestoreAsWindowManager(QWidget* window) {
    xcb_connection_t* c = TheServer().connection();
    xcb_map_window(c, XWindow(window));
    TheServer().setWmState(XWindow(window), kNormalState);
    // XCB buffers requests, and without the flush the state change could stay unsent. Nothing here
    // waits for the program to react.
    xcb_flush(c);
}

} // namespace velmo::test
