#pragma once

class ScriptEditor;

namespace velmo {

// Moves to a place of an editor as a jump there does: the editor's window
// comes to the front and the editor takes the focus, the caret stands at
// `position` with nothing selected, and a line out of view is scrolled to
// the middle of the view (a line in view stays where it is).
void MoveToPlace(ScriptEditor& editor, long position);

} // namespace velmo
