#pragma once

#include <QSettings>

namespace velmo {

// The program's settings file: velmo/velmo.ini in the user's configuration
// folder (~/.config/velmo/velmo.ini), kept from run to run.
QSettings ProgramSettings();

// Whether the editors indent with tab characters (the Edit menu's "Indent
// with Tabs"); off until the user turns it on.
bool IndentWithTabsSetting();
void SetIndentWithTabsSetting(bool on);

} // namespace velmo
