#include "app/Settings.h"

namespace velmo {

namespace {

const QString kIndentWithTabs = QStringLiteral("editing/indentWithTabs");

} // namespace

QSettings ProgramSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velmo"),
                     QStringLiteral("velmo"));
}

bool IndentWithTabsSetting() {
    return ProgramSettings().value(kIndentWithTabs, false).toBool();
}

void SetIndentWithTabsSetting(bool on) {
    QSettings settings = ProgramSettings();
    settings.setValue(kIndentWithTabs, on);
}

} // namespace velmo
