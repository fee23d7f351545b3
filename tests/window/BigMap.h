#pragma once

// A level with many map objects, as the window tests need it to keep the
// program busy: `triggers` ai_trigger entities targeting "trigger_N", `ais`
// soldiers named "soldier_N", and `brushes` brushes of world geometry in
// front of them, which the scanner reads past.

#include <QByteArray>

namespace velmo::test {

inline QByteArray BigMap(int triggers, int ais, int brushes = 0) {
    QByteArray map = "// entity 0\n{\n\"classname\" \"worldspawn\"\n";
    for (int brush = 0; brush < brushes; ++brush)
        map += "// brush " + QByteArray::number(brush) +
               "\n{\n( 0 0 0 ) ( 0 64 0 ) ( 0 0 64 ) common/caulk 0 0 0 0.5 0.5 0 0 0\n}\n";
    map += "}\n";
    for (int n = 0; n < triggers; ++n)
        map += "{\n\"target\" \"trigger_" + QByteArray::number(n) +
               "\"\n\"classname\" \"ai_trigger\"\n}\n";
    for (int n = 0; n < ais; ++n)
        map += "{\n\"ainame\" \"soldier_" + QByteArray::number(n) +
               "\"\n\"origin\" \"0 0 0\"\n\"classname\" \"ai_soldier\"\n}\n";
    return map;
}

} // namespace velmo::test
