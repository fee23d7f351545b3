#pragma once

#include "check/Dialect.h"

#include <QSettings>

#include <string>

namespace velmo {

// The program's settings file: velmo/velmo.ini in the user's configuration
// folder (~/.config/velmo/velmo.ini), kept from run to run.
QSettings ProgramSettings();

// Whether the editors indent with tab characters (the Edit menu's "Indent
// with Tabs"); off until the user turns it on.
bool IndentWithTabsSetting();
void SetIndentWithTabsSetting(bool on);

// The game a pair is read as, chosen for the pair named by `aiPath` (its
// path as the file system takes it); automatic until one is chosen.
DialectChoice DialectSetting(const std::string& aiPath);
void SetDialectSetting(const std::string& aiPath, DialectChoice choice);

} // namespace velmo
