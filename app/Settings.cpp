/*
 * Reads and writes the program's settings, each call through a QSettings object of its own, so no
 * value is held between calls. What is not stored reads as a default: spaces for indenting, and
 * the automatic dialect, which is itself kept by having no entry.
 */
#include "app/Settings.h"

namespace velmo {

namespace {

const QString kIndentWithTabs = QStringLiteral("editing/indentWithTabs");

} // namespace

// QSettings cannot be copied; returning it works because the temporary is built directly in the
// caller's object.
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

namespace {

// A pair's key: its path's bytes in hex, which any path's bytes can be and
// the settings file keeps as they are.
QString DialectKey(const std::string& aiPath) {
    // Hex also keeps the path's slashes from being read as settings groups: "a.ai" gives
    // "dialects/612e6169".
    return QStringLiteral("dialects/") +
           QString::fromLatin1(QByteArray(aiPath.data(), qsizetype(aiPath.size())).toHex());
}

} // namespace

DialectChoice DialectSetting(const std::string& aiPath) {
    DialectChoice choice = DialectChoice::Auto;
    if (aiPath.empty())
        return choice;
    const QByteArray name = ProgramSettings().value(DialectKey(aiPath)).toByteArray();
    // An unknown name counts as automatic, whatever the failed call left in choice.
    if (!DialectChoiceFromName(std::string_view(name.constData(), std::size_t(name.size())),
                               choice))
        return DialectChoice::Auto;
    return choice;
}

void SetDialectSetting(const std::string& aiPath, DialectChoice choice) {
    if (aiPath.empty())
        return;
    QSettings settings = ProgramSettings();
    if (choice == DialectChoice::Auto)
        settings.remove(DialectKey(aiPath));
    else
        settings.setValue(DialectKey(aiPath),
                          QString::fromLatin1(std::string(DialectChoiceName(choice)).c_str()));
}

} // namespace velmo
