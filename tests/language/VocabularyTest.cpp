// The vocabulary as the tables give it: counts per file kind and dialect,
// lookups by name in any case, the items the give and take actions find,
// the limits, and "did you mean".

#include "language/Vocabulary.h"
#include "language/Items.h"
#include "language/Limits.h"
#include "language/Store.h"
#include "language/Suggest.h"

#include <QtTest>

#include <set>
#include <stdexcept>

using velmo::Dialect;
using velmo::ItemRule;
using velmo::ScriptKind;

// Qt Test keeps each column value with its metatype, so addColumn and QFETCH need these three
// enums registered. The macro must stand at global scope, outside the unnamed namespace, and
// before the first use of the type as a column.
Q_DECLARE_METATYPE(velmo::ScriptKind)
Q_DECLARE_METATYPE(velmo::Dialect)
Q_DECLARE_METATYPE(velmo::ItemRule)

namespace {

// The view borrows the bytes without copying, so the array must outlive it; the tests pass locals
// filled by QFETCH. An empty array gives a view of length 0. The cast is needed because QByteArray
// counts with a signed type and the braces refuse a narrowing conversion.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Copies the text by its length, since a string_view need not end in a zero byte. The results go
// to QCOMPARE, which can print a QByteArray when a comparison fails.
QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row. The class has no fields, so no test
// depends on another having run before it.
class VocabularyTest : public QObject {
    Q_OBJECT

private slots:
    void counts_data() {
        // Rows are filled by position: the order and types of the values after newRow must match
        // the addColumn calls, and each QFETCH must use a column's name and type.
        QTest::addColumn<ScriptKind>("kind");
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("events");
        // clang-format off
        QTest::newRow("ai original") << ScriptKind::Ai << Dialect::Original << 82 << 25;
        QTest::newRow("ai extended") << ScriptKind::Ai << Dialect::Extended << 258 << 32;
        QTest::newRow("script original") << ScriptKind::Level << Dialect::Original << 37 << 6;
        QTest::newRow("script extended") << ScriptKind::Level << Dialect::Extended << 44 << 6;
        // clang-format on
    }
    void counts() {
        QFETCH(ScriptKind, kind);
        QFETCH(Dialect, dialect);
        QFETCH(int, actions);
        QFETCH(int, events);
        // QCOMPARE wants the same type on both sides, hence the cast of the expected int. The
        // names must be as many as the actions, so a name dropped or doubled on the way into
        // ActionNames shows as a difference.
        QCOMPARE(velmo::Actions(kind, dialect).size(), std::size_t(actions));
        QCOMPARE(velmo::ActionNames(kind, dialect).size(), std::size_t(actions));
        QCOMPARE(velmo::Events(kind, dialect).size(), std::size_t(events));
        for (const velmo::ActionInfo* action : velmo::Actions(kind, dialect)) {
            // Each action listed for a dialect must have a main form in that same dialect. The
            // tests further down follow MainForm straight to its arguments and rely on this rule.
            QVERIFY(action->MainForm(dialect));
            QVERIFY(!action->summary.empty());
        }
    }

    void itemCounts() {
        // The lists of the two dialects overlap: 68 + 163 is 231, which is 62 more than the whole
        // table holds. An item added for both dialects therefore changes all three numbers, an
        // item for one dialect changes two.
        QCOMPARE(velmo::AllItems().size(), std::size_t(169));
        QCOMPARE(velmo::Items(Dialect::Original).size(), std::size_t(68));
        QCOMPARE(velmo::Items(Dialect::Extended).size(), std::size_t(163));
        for (const Dialect dialect : {Dialect::Original, Dialect::Extended}) {
            // The counters and the set start afresh for each dialect, so a pickup name used once
            // in either dialect does not count as shared.
            int spaced = 0;
            std::set<QByteArray> seen;
            int shared = 0;
            for (const velmo::Item* item : velmo::Items(dialect)) {
                // Adds 1 for a pickup name with at least one space, however many it has; an empty
                // name adds 0. Such names matter to actions that split their arguments at spaces.
                spaced += item->pickup.find(' ') != std::string_view::npos;
                // insert reports false for a name already in the set, so this counts the repeats
                // after the first: three items with one pickup name would add 2. Names are lowered
                // because lookups ignore case, and empty ones are skipped, or items without a
                // pickup name would count as sharing it.
                if (!item->pickup.empty() && !seen.insert(Bytes(item->pickup).toLower()).second)
                    ++shared;
            }
            QCOMPARE(spaced, dialect == Dialect::Original ? 34 : 53);
            if (dialect == Dialect::Extended)
                QCOMPARE(shared, 7);
        }
    }

    // Names compare ignoring case; a name of the other dialect only is
    // still found by the lookup of any dialect.
    void actions_data() {
        QTest::addColumn<ScriptKind>("kind");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("original");
        QTest::addColumn<bool>("extended");
        // The spelling the table holds, which may differ in case from the name looked up. It stays
        // empty where neither dialect has the action.
        QTest::addColumn<QByteArray>("tableName");
        // clang-format off
        QTest::newRow("any case") << ScriptKind::Ai << QByteArray("GotoMarker") << true << true << QByteArray("gotomarker");
        QTest::newRow("extended only") << ScriptKind::Ai << QByteArray("DROP_WEAPON") << false << true << QByteArray("drop_weapon");
        // The lookup hands back the table's own entry, so the capitals of the table come back
        // although the name was asked for in lower case.
        QTest::newRow("an achievement") << ScriptKind::Ai << QByteArray("achievement_vendetta1_1") << false << true << QByteArray("achievement_VENDETTA1_1");
        QTest::newRow("script, extended only") << ScriptKind::Level << QByteArray("followspline") << false << true << QByteArray("followspline");
        QTest::newRow("startcamblack in both ai") << ScriptKind::Ai << QByteArray("startcamblack") << true << true << QByteArray("startcamblack");
        // The same name as in the row above, but the answer for the original dialect changes with
        // the file kind. Kind and dialect have to be given together.
        QTest::newRow("startcamblack, extended script") << ScriptKind::Level << QByteArray("startcamblack") << false << true << QByteArray("startcamblack");
        // Searching any dialect still stays within one file kind, so an action of AI scripts is
        // not found for level scripts and the table name is empty.
        QTest::newRow("another kind's action") << ScriptKind::Level << QByteArray("giveweapon") << false << false << QByteArray();
        QTest::newRow("a function in no table") << ScriptKind::Ai << QByteArray("decoy") << false << false << QByteArray();
        // The whole name has to match; a known name followed by more letters is not accepted as
        // that action.
        QTest::newRow("a longer name") << ScriptKind::Ai << QByteArray("gotomarkers") << false << false << QByteArray();
        // clang-format on
    }
    void actions() {
        QFETCH(ScriptKind, kind);
        QFETCH(QByteArray, name);
        QFETCH(bool, original);
        QFETCH(bool, extended);
        QFETCH(QByteArray, tableName);
        QCOMPARE(velmo::FindAction(kind, Dialect::Original, View(name)) != nullptr, original);
        QCOMPARE(velmo::FindAction(kind, Dialect::Extended, View(name)) != nullptr, extended);
        // The first two lookups tell whether a dialect knows the name. This one finds it if either
        // does, which lets a caller tell a name of the other dialect from an unknown word.
        const velmo::ActionInfo* any = velmo::FindActionInAnyDialect(kind, View(name));
        QCOMPARE(any ? Bytes(any->name) : QByteArray(), tableName);
    }

    // Forms that differ between the dialects.
    void forms_data() {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<Dialect>("dialect");
        // Held as an int because Reading is not registered as a metatype; forms() casts the actual
        // value the same way.
        QTest::addColumn<int>("reading");
        QTest::addColumn<QByteArray>("syntax");
        QTest::addColumn<QByteArray>("firstSlot");
        // clang-format off
        QTest::newRow("lightningdamage original") << QByteArray("lightningdamage") << Dialect::Original << int(velmo::Reading::Whole) << QByteArray("<on|other>") << QByteArray("state");
        // Compared with the original's row, both the way the arguments are read and the accepted
        // words differ, while the slot keeps its name. A form must therefore be asked for by
        // dialect.
        QTest::newRow("lightningdamage extended") << QByteArray("lightningdamage") << Dialect::Extended << int(velmo::Reading::Words) << QByteArray("<on|off>") << QByteArray("state");
        QTest::newRow("mu_queue original") << QByteArray("mu_queue") << Dialect::Original << int(velmo::Reading::Words) << QByteArray("<music_file>") << QByteArray("music_file");
        QTest::newRow("mu_queue extended") << QByteArray("mu_queue") << Dialect::Extended << int(velmo::Reading::Words) << QByteArray("<music_file> [music_file ...]") << QByteArray("music_file");
        QTest::newRow("dropitem splits at spaces") << QByteArray("dropitem") << Dialect::Extended << int(velmo::Reading::Spaces) << QByteArray("<item> [lifetime_ms] [chance_percent]") << QByteArray("item");
        // clang-format on
    }
    void forms() {
        QFETCH(QByteArray, action);
        QFETCH(Dialect, dialect);
        QFETCH(int, reading);
        QFETCH(QByteArray, syntax);
        QFETCH(QByteArray, firstSlot);
        const velmo::ActionInfo* info = velmo::FindAction(ScriptKind::Ai, dialect, View(action));
        QVERIFY(info);
        const velmo::ActionForm* form = info->MainForm(dialect);
        QVERIFY(form);
        QCOMPARE(int(info->ReadingIn(dialect)), reading);
        QCOMPARE(Bytes(form->syntax), syntax);
        // front() needs at least one argument slot, so a row added to forms_data must name an
        // action whose form takes arguments.
        QCOMPARE(Bytes(form->arguments.front().name), firstSlot);
    }

    // A slot's kind, case rule and options, as a checker reads them.
    void argumentSlots() {
        const velmo::ActionInfo* gotomarker =
            velmo::FindAction(ScriptKind::Ai, Dialect::Extended, "gotomarker");
        // Slots are numbered in the order the arguments are written: 0 is the marker, 1 the
        // firetarget and 3 the nostop flag. Inserting a slot in the table's form shifts the
        // indices used here.
        const velmo::ArgSlot& marker = gotomarker->MainForm(Dialect::Extended)->arguments[0];
        QCOMPARE(marker.kind, velmo::ArgKind::Name);
        QCOMPARE(marker.names, velmo::NameSpace::AiMarker);
        QVERIFY(marker.Has(velmo::SlotOption::Star));
        QVERIFY(
            !gotomarker->MainForm(Dialect::Original)->arguments[0].Has(velmo::SlotOption::Star));
        const velmo::ArgSlot& nostop = gotomarker->MainForm(Dialect::Extended)->arguments[3];
        QCOMPARE(nostop.presence, velmo::Presence::Flag);
        // This word list compares with exact case, so the capitals are refused. The case rule
        // belongs to the list: the accum commands below accept RANDOM_NO_ZERO in capitals.
        QVERIFY(nostop.words->Contains("nostop", Dialect::Extended));
        QVERIFY(!nostop.words->Contains("NOSTOP", Dialect::Extended));

        const velmo::ArgSlot& firetarget = gotomarker->MainForm(Dialect::Extended)->arguments[1];
        // The name spaces are flags that can be combined, so one slot may take names of several
        // kinds. The comparison is for the exact set; a third flag would fail it.
        QCOMPARE(firetarget.names, velmo::NameSpace::TargetName | velmo::NameSpace::AiName);
        QCOMPARE(velmo::KindText(firetarget), std::string("ainame or targetname"));
        // Whether case counts depends on the name space, so for a slot that takes both kinds the
        // same word may have to be compared in two ways.
        QVERIFY(velmo::ExactCase(velmo::NameSpace::AiName));
        QVERIFY(!velmo::ExactCase(velmo::NameSpace::TargetName));

        const velmo::ArgSlot& trigger =
            velmo::FindAction(ScriptKind::Ai, Dialect::Extended, "trigger")
                ->MainForm(Dialect::Extended)
                ->arguments[1];
        QCOMPARE(trigger.kind, velmo::ArgKind::TriggerEvent);

        const velmo::ArgSlot& all =
            velmo::FindAction(ScriptKind::Ai, Dialect::Original, "takeweapon")
                ->MainForm(Dialect::Original)
                ->arguments[0];
        // A slot can have a kind and a word list together: this one takes a weapon, and also the
        // word ALL.
        QCOMPARE(all.kind, velmo::ArgKind::Weapon);
        QVERIFY(all.words->Contains("ALL", Dialect::Original));

        // An accum command only the extended game knows.
        const velmo::ArgSlot& command =
            velmo::FindAction(ScriptKind::Ai, Dialect::Original, "accum")
                ->MainForm(Dialect::Original)
                ->arguments[1];
        QVERIFY(command.words->Contains("random", Dialect::Original));
        QVERIFY(!command.words->Contains("random_no_zero", Dialect::Original));
        // The slot was reached through the original's form, yet the word is found when the
        // extended dialect is asked for. The dialect given to Contains decides, not the form the
        // list came from, so callers must pass the right one.
        QVERIFY(command.words->Contains("RANDOM_NO_ZERO", Dialect::Extended));
    }

    void events_data() {
        QTest::addColumn<ScriptKind>("kind");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("original");
        QTest::addColumn<bool>("extended");
        // An EventMatch held as an int, with -1 for a name that is no event in either dialect.
        QTest::addColumn<int>("match");
        // clang-format off
        QTest::newRow("any case") << ScriptKind::Ai << QByteArray("EnemySight") << true << true << int(velmo::EventMatch::Text);
        QTest::newRow("pain") << ScriptKind::Ai << QByteArray("pain") << true << true << int(velmo::EventMatch::Health);
        QTest::newRow("no match function") << ScriptKind::Ai << QByteArray("spawn") << true << true << int(velmo::EventMatch::None);
        // The match is read from the lookup in any dialect, so an event that the original lacks
        // still has its match checked.
        QTest::newRow("extended only") << ScriptKind::Ai << QByteArray("respawn") << false << true << int(velmo::EventMatch::None);
        QTest::newRow("script stopcam") << ScriptKind::Level << QByteArray("stopcam") << true << true << int(velmo::EventMatch::None);
        QTest::newRow("attributes is no event") << ScriptKind::Ai << QByteArray("attributes") << false << false << -1;
        // clang-format on
    }
    void events() {
        QFETCH(ScriptKind, kind);
        QFETCH(QByteArray, name);
        QFETCH(bool, original);
        QFETCH(bool, extended);
        QFETCH(int, match);
        QCOMPARE(velmo::FindEvent(kind, Dialect::Original, View(name)) != nullptr, original);
        QCOMPARE(velmo::FindEvent(kind, Dialect::Extended, View(name)) != nullptr, extended);
        const velmo::EventInfo* any = velmo::FindEventInAnyDialect(kind, View(name));
        QCOMPARE(any ? int(any->match) : -1, match);
    }

    void attributesAndConditions() {
        QVERIFY(velmo::AttributeNames().Contains("aim_accuracy", Dialect::Original));
        QVERIFY(velmo::AttributeNames().Contains("PAIN_THRESHOLD_SCALE", Dialect::Original));
        // The list is asked about a name followed by a value. The whole text is compared, so a
        // caller has to cut the name off first.
        QVERIFY(!velmo::AttributeNames().Contains("leader 0.5", Dialect::Original));
        using Status = velmo::AnimConditionValues::Status;
        // Values are read only for a condition whose status is Listed. The other statuses keep
        // apart the reasons for having no usable list, and an unknown condition is not the same as
        // a known one without values.
        QCOMPARE(velmo::AnimConditionValuesOf("leaning").status, Status::Listed);
        QVERIFY(
            velmo::AnimConditionValuesOf("LEANING").values->Contains("left", Dialect::Original));
        QCOMPARE(velmo::AnimConditionValuesOf("UNDERWATER").status, Status::NoValues);
        QCOMPARE(velmo::AnimConditionValuesOf("WEAPONS").status, Status::NotCopied);
        QCOMPARE(velmo::AnimConditionValuesOf("HEALTH_LEVEL").status, Status::Unterminated);
        QCOMPARE(velmo::AnimConditionValuesOf("swimming").status, Status::Unknown);
        const velmo::EventInfo* statechange =
            velmo::FindEvent(ScriptKind::Ai, Dialect::Original, "statechange");
        // The size is compared first because QCOMPARE leaves the test on a failure; the lines that
        // index element 0 then run only when it exists.
        QCOMPARE(statechange->conditions.size(), std::size_t(1));
        QCOMPARE(statechange->conditions[0].code, velmo::StopCode::UnknownState);
        QCOMPARE(statechange->conditions[0].time, velmo::StopTime::Load);
    }

    // Which item a name finds, by the rule of the action that looks it up.
    void items_data() {
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<ItemRule>("rule");
        QTest::addColumn<QByteArray>("classname");
        QTest::addColumn<QByteArray>("tag");
        // Short names for the rules and dialects, so that each row below fits on one line.
        const auto first = ItemRule::FirstMatch;
        const auto last = ItemRule::LastMatch;
        const auto classname = ItemRule::ClassnameFirst;
        const auto o = Dialect::Original;
        const auto e = Dialect::Extended;
        // clang-format off
        QTest::newRow("classname, any case") << e << QByteArray("WEAPON_MAUSERRIFLE") << first << QByteArray("weapon_mauserRifle") << QByteArray("WP_MAUSER");
        QTest::newRow("pickup name") << e << QByteArray("luger") << first << QByteArray("weapon_luger") << QByteArray("WP_LUGER");
        // The item found is the ammo, but its tag is that of the weapon it belongs to, the same
        // WP_LUGER as in the row for the luger itself.
        QTest::newRow("ammo gives its weapon") << o << QByteArray("9mm") << classname << QByteArray("ammo_9mm") << QByteArray("WP_LUGER");
        QTest::newRow("multi-word pickup name") << o << QByteArray("1921 Chateau Lafite") << last << QByteArray("holdable_wine") << QByteArray("HI_WINE");
        QTest::newRow("shared pickup, first") << o << QByteArray("health") << first << QByteArray("item_health_wall_box") << QByteArray("none");
        // Two items share this pickup name. The first match is the wall box and the last the plain
        // wall item, so the order of the items in the table is part of what the rules depend on.
        QTest::newRow("shared pickup, last") << o << QByteArray("health") << last << QByteArray("item_health_wall") << QByteArray("none");
        QTest::newRow("giveweapon: the later pickup match") << e << QByteArray("Dynamite Weapon") << classname << QByteArray("weapon_dynamite_eng") << QByteArray("WP_DYNAMITE_ENG");
        QTest::newRow("giveweapon: original has one") << o << QByteArray("Dynamite Weapon") << classname << QByteArray("weapon_dynamite") << QByteArray("WP_DYNAMITE");
        // With the extended items, this name finds weapon_dynamite by the first match, but
        // weapon_dynamite_eng by ClassnameFirst two rows up. Only the rule differs, since case is
        // ignored.
        QTest::newRow("selectweapon: the first") << e << QByteArray("dynamite weapon") << first << QByteArray("weapon_dynamite") << QByteArray("WP_DYNAMITE");
        QTest::newRow("giveweapon: classname stops the scan") << e << QByteArray("weapon_monster_attack1") << classname << QByteArray("weapon_monster_attack1") << QByteArray("WP_MONSTER_ATTACK1");
        // ClassnameFirst falls back to pickup names and there takes the later match, here the
        // ammo. In the row above, the classname of the weapon decides, and the later ammo does not
        // replace it.
        QTest::newRow("giveweapon: shared pickup, the later") << e << QByteArray("MonsterAttack1") << classname << QByteArray("ammo_monster_attack1") << QByteArray("WP_MONSTER_ATTACK1");
        QTest::newRow("ammo_127mm original") << o << QByteArray("ammo_127mm") << first << QByteArray("ammo_127mm") << QByteArray("WP_VENOM");
        // One classname can have a different tag in each dialect, so an item found for one dialect
        // must not be reused for the other.
        QTest::newRow("ammo_127mm extended") << e << QByteArray("ammo_127mm") << first << QByteArray("ammo_127mm") << QByteArray("WP_MG42M");
        QTest::newRow("garand, original: no pickup name") << o << QByteArray("garand") << first << QByteArray() << QByteArray();
        QTest::newRow("garand, extended") << e << QByteArray("garand") << first << QByteArray("NOT_weapon_garandRifle") << QByteArray("WP_GARAND");
        // The original does have this item, though the row for garand finds nothing there: it can
        // be reached by its classname but not by a pickup name.
        QTest::newRow("NOT_weapon_garandRifle, original") << o << QByteArray("not_weapon_garandrifle") << first << QByteArray("NOT_weapon_garandRifle") << QByteArray("WP_GARAND");
        QTest::newRow("original only") << e << QByteArray("weapon_gauntlet") << first << QByteArray() << QByteArray();
        // Items may have an empty pickup name, as itemCounts allows for. Without a rule for empty
        // input, an empty name could match one of those.
        QTest::newRow("an empty name finds nothing") << o << QByteArray() << first << QByteArray() << QByteArray();
        QTest::newRow("a powerup") << e << QByteArray("Veil Shield") << last << QByteArray("item_xshield_dummy") << QByteArray("PW_XSHIELD");
        // clang-format on
    }
    void items() {
        QFETCH(Dialect, dialect);
        QFETCH(QByteArray, name);
        QFETCH(ItemRule, rule);
        QFETCH(QByteArray, classname);
        QFETCH(QByteArray, tag);
        const velmo::Item* item = velmo::FindItem(dialect, View(name), rule);
        // A lookup that finds nothing becomes two empty texts. That stays distinct from an item
        // found without a real tag, whose tag is the word none.
        QCOMPARE(item ? Bytes(item->classname) : QByteArray(), classname);
        QCOMPARE(item ? Bytes(item->tag) : QByteArray(), tag);
    }

    void weaponLookups() {
        const auto health =
            velmo::LookUpWeapon(Dialect::Extended, "item_health", ItemRule::ClassnameFirst);
        // The result answers three separate questions: whether an item was found, whether it has a
        // tag, and whether the tag is a weapon's. Here only the first holds, so a caller must not
        // take a found item for a weapon.
        QVERIFY(health.item && !health.tagged && !health.weapon);
        const auto stamina =
            velmo::LookUpWeapon(Dialect::Extended, "Stamina", ItemRule::ClassnameFirst);
        // A tag alone is not enough either: this item is tagged but gives no weapon. The name is a
        // pickup name, and the classname checked next shows which item it led to.
        QVERIFY(stamina.item && stamina.tagged && !stamina.weapon);
        QCOMPARE(Bytes(stamina.item->classname), QByteArray("item_stamina_brandy"));
        const auto magic =
            velmo::LookUpWeapon(Dialect::Extended, "weapon_magicammo", ItemRule::ClassnameFirst);
        // A classname that begins with weapon_ does not mean the item has a tag, so the answer has
        // to come from the table and not from the name.
        QVERIFY(magic.item && !magic.tagged);
        const auto knife = velmo::LookUpWeapon(Dialect::Original, "knife", ItemRule::FirstMatch);
        QVERIFY(knife.item && knife.weapon);
    }

    void limits_data() {
        QTest::addColumn<ScriptKind>("kind");
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<int>("events");
        // One number serves two limits: limits() compares it with both argumentBytes and
        // headerBytes, so a row cannot express different values for them.
        QTest::addColumn<int>("argument");
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("sounds");
        // clang-format off
        QTest::newRow("ai original") << ScriptKind::Ai << Dialect::Original << 64 << 63 << 1 << 256;
        QTest::newRow("ai extended") << ScriptKind::Ai << Dialect::Extended << 128 << 1023 << 32 << 1024;
        // The argument limit depends on kind and dialect together: level scripts have 1023 in the
        // original already, where AI scripts have 63. The limits for events and sounds follow the
        // dialect alone, and more than one name per header is allowed only in extended AI scripts.
        QTest::newRow("script original") << ScriptKind::Level << Dialect::Original << 64 << 1023 << 1 << 256;
        QTest::newRow("script extended") << ScriptKind::Level << Dialect::Extended << 128 << 1023 << 1 << 1024;
        // clang-format on
    }
    void limits() {
        QFETCH(ScriptKind, kind);
        QFETCH(Dialect, dialect);
        QFETCH(int, events);
        QFETCH(int, argument);
        QFETCH(int, names);
        QFETCH(int, sounds);
        const velmo::Limits limits = velmo::LimitsOf(kind, dialect);
        // The same in all four rows, so it has no column.
        QCOMPARE(limits.actionsPerEvent, 63);
        QCOMPARE(limits.eventsPerBlock, events);
        QCOMPARE(limits.argumentBytes, argument);
        QCOMPARE(limits.headerBytes, argument);
        QCOMPARE(limits.namesPerHeader, names);
        QCOMPARE(limits.soundTable, sounds);
        QCOMPARE(limits.ifDirectives, dialect == Dialect::Extended);
    }

    void placesAndRemovedEntities() {
        QVERIFY(velmo::IsRemovedAtSpawn(Dialect::Original, "INFO_NULL"));
        QVERIFY(!velmo::IsRemovedAtSpawn(Dialect::Original, "path_corner_2"));
        QVERIFY(velmo::IsRemovedAtSpawn(Dialect::Extended, "info_train_spline_main"));
        QCOMPARE(velmo::SkillFolders().size(), std::size_t(5));
        const std::vector<std::string> ents =
            velmo::EntityFiles(Dialect::Extended, "escape1", "hard");
        // The order counts: the file in the skill's folder comes before the common one. The extra
        // parentheses keep the preprocessor from splitting the braced list at its comma into more
        // macro arguments.
        QCOMPARE(ents, (std::vector<std::string>{"maps/hard/escape1.ents", "maps/escape1.ents"}));
        // The original dialect has no such files at all, so the list is empty instead of holding
        // the common path.
        QVERIFY(velmo::EntityFiles(Dialect::Original, "escape1", "hard").empty());
        QCOMPARE(velmo::AiScriptFiles(Dialect::Extended, "escape1", "max"),
                 (std::vector<std::string>{"maps/max/escape1.ai", "maps/escape1.ai"}));
        // The skill is given but has no effect in the original, which leaves only the common path.
        QCOMPARE(velmo::AiScriptFiles(Dialect::Original, "escape1", "max"),
                 std::vector<std::string>{"maps/escape1.ai"});
        QCOMPARE(velmo::LevelScriptFile("escape1"), std::string("maps/escape1.script"));
    }

    void nearestNames_data() {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QByteArray>("expected");
        // clang-format off
        QTest::newRow("one letter missing") << QByteArray("gotomarkr") << QByteArray("gotomarker");
        QTest::newRow("swapped letters, any case") << QByteArray("SELECTWAEPON") << QByteArray("selectweapon");
        // mu_start needs one added letter, mu_stop two changed ones (a to o, t to p), so mu_start
        // comes first. The expected names are in that order, joined by spaces.
        QTest::newRow("several near, nearest first") << QByteArray("mu_stat") << QByteArray("mu_start mu_stop");
        QTest::newRow("nothing near") << QByteArray("xyzzy") << QByteArray();
        // A word that is itself an action gives no suggestions, not even itself, so an empty
        // result does not mean that the word is unknown.
        QTest::newRow("a known name is no slip") << QByteArray("wait") << QByteArray();
        // clang-format on
    }
    void nearestNames() {
        QFETCH(QByteArray, word);
        QFETCH(QByteArray, expected);
        const velmo::Suggestions found =
            velmo::NearestNames(View(word), velmo::ActionNames(ScriptKind::Ai, Dialect::Original));
        QByteArrayList names;
        // The result is kept in a named variable, so whatever List() refers to lives until the
        // loop ends.
        for (const std::string_view name : found.List())
            names << Bytes(name);
        QCOMPARE(names.join(' '), expected);
    }

    // A fault in a table names its file and line.
    void faultyTable() {
        const std::string_view header = "list\twords\tdialects\tcase\n";
        velmo::language_store::Store store;
        try {
            velmo::language_store::ReadStore(
                store, std::string(header) + "on_off\ton|off\tsome\tany\n", "", "", "", "");
            // Reached only if ReadStore returns normally. Without it, a reader that accepted the
            // row would pass the test, since the comparison stands in the catch block.
            QFAIL("no fault reported");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QByteArray(error.what()),
                     QByteArray("language/data/keywords.tsv:2: unknown dialects 'some'"));
        }
    }
};

// Makes a main() without an application object, which is enough for tests that need no event loop.
// The moc file is included after the class because Q_OBJECT is used in a source file, not a
// header.
QTEST_APPLESS_MAIN(VocabularyTest)
#include "VocabularyTest.moc"
