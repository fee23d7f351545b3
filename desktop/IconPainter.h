#pragma once

#include <QImage>

class QPainter;

namespace velmo {

// Paints the program's icon into the square from (0, 0) to (size, size): the
// shapes of desktop/org.velmo.ScriptEditor.svg, on the same 256-unit grid.
void PaintProgramIcon(QPainter& painter, int size);

// The icon as a size x size image, transparent outside its rounded tile.
QImage ProgramIconImage(int size);

} // namespace velmo
