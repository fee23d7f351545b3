// The colouring scheme colours some words as commands that are no action of
// either file kind in either dialect: keywords of actions, words of other
// lists and slips. An entry of several words counts by its first word
// ("godmode on" is the action godmode). The list below is the one the
// scheme holds today; a change to the scheme or to the tables shows here.

#include "editing/ColourScheme.h"
#include "language/Vocabulary.h"

#include <QtTest>

namespace {

// The scheme's command entries that are no action.
const QByteArrayList kNotActions = {
    "both",       // playanim's body part
    "persistent", // changelevel's flag
    "HOLDFRAME",  // playanim's flag
    "player",     // the player's ainame
    "forever",    // wait's and playanim's duration
    "Blank",      // no word of the language
    "nostop",     // gotomarker's flag
    "crouch",     // movetype's keyword
    "default",    // movetype's and setmovespeed's keyword
    "denyaction", // not an action (deny and denyactivate are)
    "firetarget", // gotomarker's and gotocast's argument
    "legs",       // playanim's body part
    "nostats",    // no word of the language
    "persistant", // a misspelt persistent
    "run",        // movetype's keyword
    "torso",      // playanim's body part
    "walk",       // movetype's keyword
};

} // namespace

class SchemeCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void commandsThatAreNoAction() {
        const velmo::ColourScheme& scheme = velmo::BuiltInColourScheme();
        const velmo::KeywordList* commands = nullptr;
        for (const velmo::KeywordList& list : scheme.keywordLists)
            if (list.id == velmo::StyleId::Commands)
                commands = &list;
        QVERIFY(commands);
        QByteArrayList notActions;
        for (const std::string& entry : commands->entries()) {
            const std::string_view first = std::string_view(entry).substr(0, entry.find(' '));
            bool action = false;
            for (const velmo::ScriptKind kind : {velmo::ScriptKind::Ai, velmo::ScriptKind::Level})
                action = action || velmo::FindActionInAnyDialect(kind, first);
            if (!action)
                notActions << QByteArray::fromStdString(entry);
        }
        QCOMPARE(notActions, kNotActions);
    }
};

QTEST_APPLESS_MAIN(SchemeCommandsTest)
#include "SchemeCommandsTest.moc"
