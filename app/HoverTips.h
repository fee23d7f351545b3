#pragma once

#include "workspace/Assist.h"

#include <QObject>

#include <functional>

class ScriptEditor;

namespace velmo {

class Workspace;

// The tips over the two editors: when the mouse rests on the text, every
// hover source (HoverSources) is asked about the byte under it, and what
// they say shows as one tip, which goes when the mouse leaves the bytes it
// is about.
class HoverTips : public QObject {
    Q_OBJECT

public:
    // `beforeLookup` runs first, so that the workspace holds the text on
    // screen and its problems.
    HoverTips(Workspace& workspace, ScriptEditor& ai, ScriptEditor& level,
              std::function<void()> beforeLookup, QObject* parent = nullptr);

    HoverSources& sources() { return sources_; }
    // The text a tip at `offset` of `file` shows; empty for none.
    QString textAt(ScriptKind file, long offset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Workspace& workspace_;
    ScriptEditor& ai_;
    ScriptEditor& level_;
    std::function<void()> beforeLookup_;
    HoverSources sources_;
};

} // namespace velmo
