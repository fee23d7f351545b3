#pragma once

#include "language/Kinds.h"

#include <QObject>

class ScriptEditor;

namespace velmo {

class Workspace;

// Tells the workspace every change of the two editors' texts: each edit as
// the editor reports it, and a text loaded, cleared or added to as the whole
// text anew. A text whose length the workspace does not share any more (a
// change no notice told of) is handed over whole.
class WorkspaceFeed : public QObject {
    Q_OBJECT

public:
    WorkspaceFeed(Workspace& workspace, ScriptEditor& ai, ScriptEditor& level,
                  QObject* parent = nullptr);

    // Hands both texts over whole when the workspace holds another length.
    void makeSure();

private:
    void edited(ScriptKind file, bool insertion, long position, long length);
    void replaced(ScriptKind file);
    ScriptEditor& editor(ScriptKind file) const { return file == ScriptKind::Ai ? ai_ : level_; }

    Workspace& workspace_;
    ScriptEditor& ai_;
    ScriptEditor& level_;
};

} // namespace velmo
