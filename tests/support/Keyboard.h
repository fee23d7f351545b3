#pragma once

// The keyboard of the window tests: keys go where the focus is, as a
// user's keys do, and pass through the window's shortcuts first.

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace velmo::test {

inline QWidget* KeyTarget() {
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(KeyTarget(), key, modifiers);
}

// Any character, the 8-bit ones and those beyond included, arrives as the
// text of a key press.
inline void Type(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(KeyTarget(), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, KeyTarget(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
}

} // namespace velmo::test
