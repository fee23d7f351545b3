// An action line read as the game reads it: its words joined into the
// argument text and split again by the action's reading, bound to the slots
// of its form, and the conditions of the tables applied to it, each row
// showing what the game does with one line.

#include "language/Arguments.h"
#include "language/Limits.h"
#include "language/Names.h"
#include "language/Vocabulary.h"

#include <QtTest>

#include <map>
#include <set>
#include <string>

using velmo::Dialect;
using velmo::ScriptKind;
using velmo::Verdict;

// The data tables below keep these enums in QVariant columns, and addColumn and QFETCH need a
// metatype for each type used that way. The macro specialises a Qt template, so it has to stay at
// global scope, outside the unnamed namespace and ahead of the tests.
Q_DECLARE_METATYPE(velmo::ScriptKind)
Q_DECLARE_METATYPE(velmo::Dialect)
Q_DECLARE_METATYPE(velmo::Verdict)

namespace {

// Wraps the bytes without copying them, so the QByteArray has to outlive the view and stay
// unchanged. The callers pass QFETCH locals, which live until the test function returns. The
// length comes from size(), not from a terminating zero.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The way back is a deep copy, so the result stays valid after the viewed text is gone. The size
// is passed because a string_view need not end in a zero byte.
QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A map and pair that know: the AI nazi1 (exact case) with the event
// `trigger go`, the scripted entity lift with `trigger up`, the targetnames
// door1 and m1 (m1 an ai_marker) and the spline path1.
class SmallMap : public velmo::NameOracle {
public:
    // Answers for one word and the slot it fills. `block` matters only for an event, where it
    // names whose event is meant; for the other slots it is ignored and the slot's name flags
    // decide.
    bool Knows(const velmo::ArgSlot& slot, std::string_view word,
               std::string_view block) const override {
        using namespace velmo::NameSpace;
        // An event is known only together with its block, so this case returns before the name
        // flags are looked at. For the block "lift" the word "UP" is known and "down" is not. The
        // block nazi1 has to match exactly, while lift matches in any case, as the two kinds of
        // name do below.
        if (slot.kind == velmo::ArgKind::TriggerEvent)
            return (block == "nazi1" && velmo::NamesEqual(word, "go")) ||
                   (velmo::NamesEqual(block, "lift") && velmo::NamesEqual(word, "up"));
        // Compares through NamesEqual, so a name on the list is found whatever its case: "M1"
        // finds m1.
        const auto any = [&](std::initializer_list<std::string_view> names) {
            for (const std::string_view name : names)
                if (velmo::NamesEqual(word, name))
                    return true;
            return false;
        };
        // `names` is a set of flags, and a slot may accept several kinds of name; one match is
        // enough. AiName is the one flag compared byte for byte: "Nazi1" is unknown to a slot with
        // AiName alone but known to one with AiNameAnyCase. door1 is a target name and no marker,
        // while m1 is both, which is what separates the gotomarker rows of the conditions test.
        return ((slot.names & AiName) && word == "nazi1") ||
               ((slot.names & AiNameAnyCase) && any({"nazi1"})) ||
               ((slot.names & TargetName) && any({"door1", "m1"})) ||
               ((slot.names & AiMarker) && any({"m1"})) ||
               ((slot.names & ScriptName) && any({"lift"})) ||
               ((slot.names & Spline) && any({"path1"}));
    }
};

// One action line, read as the game reads it.
struct Line {
    // Null when the script kind and dialect have no action of that name; the constructor then
    // stops, and the members below stay as they start.
    const velmo::ActionInfo* action = nullptr;
    // Set only after `action`, so a form that is not null means the action is not null either. The
    // tests check this one pointer before they use the rest.
    const velmo::ActionForm* form = nullptr;
    // The joined argument text, already cut to the limit of the kind and dialect. It owns the
    // bytes that `args` looks at, so it must not change once the line is split.
    std::string text;
    // Views, not copies. A copied Line would have views into the text of the Line it came from, so
    // the tests build one in place and only read it.
    std::vector<std::string_view> args;
    // Holds positions, not words: its numbers index `args` and the arguments of `form`, and mean
    // nothing without those two.
    velmo::Binding binding;

    // The line needs at least one word, because the first is taken without a check. The order of
    // the steps is fixed: the action's own reading is known only once its name is found, and the
    // form can be picked only once the arguments are split.
    Line(ScriptKind kind, Dialect dialect, std::string_view line) {
        std::vector<std::string_view> words;
        // This first split uses the Words reading for every action, since it has to find the
        // action's name. How the action itself reads its arguments comes into play only in the
        // second split.
        velmo::SplitArguments(line, velmo::Reading::Words, words);
        action = velmo::FindAction(kind, dialect, words.front());
        if (!action)
            return;
        // Drops the action's name. With a line of one word this is an empty span, and the joined
        // text is then empty.
        const std::span<const std::string_view> rest = std::span(words).subspan(1);
        // Joining and splitting again is not a detour, because it changes the words. `dropitem
        // "Tesla Gun" 5` first gives Tesla Gun and 5; the join puts the quotes back, and a split
        // at spaces then yields three arguments: "Tesla, then Gun" and 5, with the quote marks as
        // part of the words. The cut to the byte limit happens here as well.
        velmo::JoinArguments(rest, velmo::LimitsOf(kind, dialect).argumentBytes, text);
        velmo::SplitArguments(text, action->ReadingIn(dialect), args);
        form = velmo::PickForm(*action, dialect, args);
        velmo::BindArguments(*form, args, dialect, binding);
    }

    // The slots and their words: "slot=word slot=word+word", then "+extra"
    // and "missing=slot".
    QByteArray Shown() const {
        // Needs a form, so callers check `form` first. The slots come out in the order of the
        // form, not of the line, and the expected texts of the bind rows have to be written in
        // that order.
        QByteArrayList parts;
        for (std::size_t s = 0; s < form->arguments.size(); ++s) {
            // Slots without a word are left out, so a row also fails when a word lands in a slot
            // it does not name.
            if (!binding.Has(static_cast<int>(s)))
                continue;
            QByteArrayList words;
            // A slot takes a run of neighbouring arguments, given as a first index and a count.
            // Three weapons in one slot show as weapon=weapon_luger+mp40+sten.
            for (std::uint32_t a = 0; a < binding.taken[s].count; ++a)
                words << Bytes(args[binding.taken[s].first + a]);
            parts << Bytes(form->arguments[s].name) + "=" + words.join('+');
        }
        // The arguments that no slot took also form one run, starting at firstExtra; with a count
        // of zero the start is not used.
        for (std::uint32_t a = 0; a < binding.extraCount; ++a)
            parts << "+" + Bytes(args[binding.firstExtra + a]);
        // A negative index means that nothing is missing; zero is a real slot, as in the row for
        // wait without its duration.
        if (binding.missing >= 0)
            parts << "missing=" + Bytes(form->arguments[binding.missing].name);
        return parts.join(' ');
    }
};

} // namespace

// Qt Test runs each function with a _data partner once per row of that partner's table, and the
// others once. The tests share no state: each builds its own Line, map and context. Q_OBJECT in a
// source file is why the .moc is included at the end; without it the private slots would not be
// found.
class ArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    void join() {
        std::string text;
        // One word with a space, one with a tab and one plain, because the join treats the first
        // two differently: only the space brings quotes. The unquoted tab is then a place where a
        // later split divides the word.
        const std::vector<std::string_view> words = {"Dynamite Weapon", "x\ty", "z"};
        velmo::JoinArguments(words, 1023, text);
        QCOMPARE(QByteArray::fromStdString(text), QByteArray("\"Dynamite Weapon\" x\ty z"));
        // The limit counts the added quote: one quote and the eight letters of Dynamite make 9
        // bytes, so the cut falls inside the group and the closing quote is lost. The text is used
        // again on purpose, to show that the join replaces what was there.
        velmo::JoinArguments(words, 9, text);
        QCOMPARE(QByteArray::fromStdString(text), QByteArray("\"Dynamite"));
        // No words must give an empty text, even though `text` still holds the result of the call
        // before.
        velmo::JoinArguments({}, 63, text);
        QVERIFY(text.empty());
    }

    void split_data() {
        QTest::addColumn<QByteArray>("text");
        // The reading travels as an int and is cast back in split(), so this enum needs no
        // metatype of its own.
        QTest::addColumn<int>("reading");
        QTest::addColumn<QByteArray>("expected");
        const int words = int(velmo::Reading::Words);
        // clang-format off
        QTest::newRow("a quoted group is one word") << QByteArray("\"Dynamite Weapon\" 5") << words << QByteArray("Dynamite Weapon|5");
        QTest::newRow("a tab splits too") << QByteArray("x\ty") << words << QByteArray("x|y");
        QTest::newRow("a comment ends the words") << QByteArray("a //b c") << words << QByteArray("a");
        // The literal is in two pieces because a hex escape takes every hex digit that follows it,
        // and the b would otherwise become part of the number.
        QTest::newRow("bytes above 127 are blanks") << QByteArray("a\xe9" "b") << words << QByteArray("a|b");
        // An empty quoted word counts as the end of the text, not as a word to skip, so the b
        // after it is lost.
        QTest::newRow("an empty quoted word ends them") << QByteArray("a \"\" b") << words << QByteArray("a");
        QTest::newRow("whole keeps the quotes") << QByteArray("\"Dynamite Weapon\"") << int(velmo::Reading::Whole) << QByteArray("\"Dynamite Weapon\"");
        // Under this reading a quote is a character like any other: the group breaks at its space
        // and each half keeps its own quote mark.
        QTest::newRow("spaces keep the quotes") << QByteArray("\"Tesla Gun\" 5") << int(velmo::Reading::Spaces) << QByteArray("\"Tesla|Gun\"|5");
        QTest::newRow("none reads nothing") << QByteArray("a b") << int(velmo::Reading::None) << QByteArray();
        // clang-format on
    }
    void split() {
        QFETCH(QByteArray, text);
        QFETCH(int, reading);
        QFETCH(QByteArray, expected);
        // The parts are views into `text`, so they are copied into byte arrays while that local is
        // still alive.
        std::vector<std::string_view> out;
        velmo::SplitArguments(View(text), velmo::Reading(reading), out);
        QByteArrayList parts;
        for (const std::string_view part : out)
            parts << Bytes(part);
        QCOMPARE(parts.join('|'), expected);
    }

    // Leading blanks are skipped and reading stops at the first byte that is no digit, so "
    // -12abc" gives -12. A word without digits gives 0 and is no error, and a number too large for
    // 32 bits stops at the largest int, 2147483647.
    void gameInteger() {
        QCOMPARE(velmo::GameInteger("  -12abc"), -12);
        QCOMPARE(velmo::GameInteger("forever"), 0);
        QCOMPARE(velmo::GameInteger("99999999999"), 2147483647);
    }

    // Which slot each word fills.
    void bind_data() {
        QTest::addColumn<ScriptKind>("kind");
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("expected");
        const auto ai = ScriptKind::Ai;
        const auto level = ScriptKind::Level;
        const auto o = Dialect::Original;
        const auto e = Dialect::Extended;
        // clang-format off
        QTest::newRow("wait: a letter starts the facetarget") << ai << o << QByteArray("wait 500 nazi1") << QByteArray("duration_ms=500 facetarget=nazi1");
        // The optional move range is told from the target by how the word begins: 64 goes to
        // moverange and leaves nazi1 for facetarget, while in the row above nazi1 comes second and
        // moverange stays empty.
        QTest::newRow("wait: a number is the move range") << ai << o << QByteArray("wait 500 64 nazi1") << QByteArray("duration_ms=500 moverange=64 facetarget=nazi1");
        QTest::newRow("wait forever") << ai << o << QByteArray("wait forever") << QByteArray("duration_ms=forever");
        QTest::newRow("wait without its duration") << ai << o << QByteArray("wait") << QByteArray("missing=duration_ms");
        // door1 is neither the holdframe flag nor a loop count, so those two optional slots are
        // passed over and the word falls through to the target.
        QTest::newRow("playanim: a third word that fits nothing is the target") << ai << o << QByteArray("playanim salute both door1") << QByteArray("animation=salute body_part=both target=door1");
        QTest::newRow("playanim with all its words") << ai << o << QByteArray("playanim salute torso holdframe forever door1") << QByteArray("animation=salute body_part=torso holdframe=holdframe numloops=forever target=door1");
        QTest::newRow("gotomarker: nostop anywhere") << ai << e << QByteArray("gotomarker m1 nostop") << QByteArray("markername=m1 nostop=nostop");
        // In the AI script this flag is matched byte for byte. NOSTOP is therefore an ordinary
        // word and takes the next free slot, firetarget.
        QTest::newRow("gotomarker: NOSTOP is no flag") << ai << e << QByteArray("gotomarker m1 NOSTOP") << QByteArray("markername=m1 firetarget=NOSTOP");
        // Here the flag is found in capitals too, unlike the row above. The word is shown as it
        // was written, and the flags appear in the form's order although the line gives them the
        // other way round.
        QTest::newRow("script gotomarker: flags in any order") << level << o << QByteArray("gotomarker door1 100 WAIT turntotarget deccel") << QByteArray("targetname=door1 speed=100 accel=deccel turntotarget=turntotarget wait=WAIT");
        // The first word belongs to the target whatever it says; only words after the fixed ones
        // are looked at as flags.
        QTest::newRow("script gotomarker: a flag word as the target") << level << o << QByteArray("gotomarker wait 100") << QByteArray("targetname=wait speed=100");
        // A flag brings the word after it along: 15 goes to fps because it follows rate, and
        // forever to looping_for because it follows looping.
        QTest::newRow("script playanim: flags and their values") << level << o << QByteArray("playanim 0 10 rate 15 looping forever") << QByteArray("startframe=0 endframe=10 looping=looping looping_for=forever rate=rate fps=15");
        // The flag itself is bound, and the slot reported as missing is the value it calls for.
        QTest::newRow("script playanim: rate without its number") << level << o << QByteArray("playanim 0 10 rate") << QByteArray("startframe=0 endframe=10 rate=rate missing=fps");
        QTest::newRow("followspline: the accum form") << level << e << QByteArray("followspline accum 3 path1 200 wait roll 0 90") << QByteArray("accum=accum index=3 splinename=path1 speed=200 wait=wait roll=roll roll_start=0 roll_end=90");
        QTest::newRow("followspline: the direction form") << level << e << QByteArray("followspline 1 path1 200 length 64") << QByteArray("direction=1 splinename=path1 speed=200 length=length length_n=64");
        QTest::newRow("printlabel: the form its first word picks") << level << e << QByteArray("printlabel param 2 10 20") << QByteArray("command=param index=2 x=10 y=20");
        // A first word that picks none of the special forms still gets a form, so the line can be
        // bound and the conditions can judge the word later.
        QTest::newRow("printlabel: an unknown first word") << level << e << QByteArray("printlabel shout") << QByteArray("command=shout");
        QTest::newRow("giveweaponfull: every word a weapon") << ai << e << QByteArray("giveweaponfull weapon_luger mp40 sten") << QByteArray("weapon=weapon_luger+mp40+sten");
        QTest::newRow("giveweaponfull: a random keyword") << ai << e << QByteArray("giveweaponfull smg_random") << QByteArray("random=smg_random");
        QTest::newRow("changelevel: the exit time and a flag") << ai << o << QByteArray("changelevel escape2 4000 persistent") << QByteArray("mapname=escape2 exit_ms=4000 persistent=persistent");
        QTest::newRow("whole: one argument") << ai << o << QByteArray("selectweapon Tesla Gun") << QByteArray("weapon=Tesla Gun");
        // Six groups of ten digits with five spaces make 65 bytes. The cut at 63 keeps five groups
        // with their spaces, 55 bytes, and 8 digits of the sixth.
        QTest::newRow("whole: cut to 63 bytes in the original AI script") << ai << o << QByteArray("print 0123456789 0123456789 0123456789 0123456789 0123456789 0123456789") << QByteArray("text=0123456789 0123456789 0123456789 0123456789 0123456789 01234567");
        // The action takes its text as one argument, so the second word becomes part of the state
        // and is not left over. In the next row headlook splits its words, and there the same word
        // is an extra.
        QTest::newRow("extra words") << ai << o << QByteArray("godmode on now") << QByteArray("state=on now");
        QTest::newRow("words: extra words left over") << ai << o << QByteArray("headlook on now") << QByteArray("state=on +now");
        QTest::newRow("dropitem: split at spaces") << ai << e << QByteArray("dropitem \"Tesla Gun\" 5") << QByteArray("item=\"Tesla lifetime_ms=Gun\" chance_percent=5");
        // clang-format on
    }
    void bind() {
        QFETCH(ScriptKind, kind);
        QFETCH(Dialect, dialect);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, expected);
        const Line read(kind, dialect, View(line));
        // Stops the row when the action is unknown, since Shown() reads through the form.
        QVERIFY(read.form);
        QCOMPARE(read.Shown(), expected);
    }

    // What the conditions of the tables say of a line. `code` names the
    // condition looked for (the first of the line's dialect with that code
    // and argument); `verdict` is what it answers.
    void conditions_data() {
        QTest::addColumn<ScriptKind>("kind");
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QByteArray>("line");
        // Whether the line stands in the player's block. The words alone cannot tell this, and
        // some conditions turn on it.
        QTest::addColumn<bool>("playerBlock");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QByteArray>("outcome"); // outcome, time, certainty and the message's start
        const auto ai = ScriptKind::Ai;
        const auto level = ScriptKind::Level;
        const auto o = Dialect::Original;
        const auto e = Dialect::Extended;
        const auto holds = Verdict::Holds;
        const auto not_ = Verdict::DoesNotHold;
        // For conditions that look at the line as a whole or at where it stands, and so name no
        // slot.
        const QByteArray none;
        // clang-format off
        QTest::newRow("gotomarker: unknown marker, original") << ai << o << QByteArray("gotomarker nowhere") << false << QByteArray("unknown-marker") << QByteArray("markername") << holds << QByteArray("fatal run high AI Scripting: can't find ai_marker");
        // The same line and the same verdict as the row above, but another outcome: each dialect
        // has its own entry in the table, and the outcome is read from that entry.
        QTest::newRow("gotomarker: unknown marker, extended") << ai << e << QByteArray("gotomarker nowhere") << false << QByteArray("unknown-marker") << QByteArray("markername") << holds << QByteArray("nothing run medium");
        QTest::newRow("gotomarker: a door is no marker") << ai << o << QByteArray("gotomarker door1") << false << QByteArray("unknown-marker") << QByteArray("markername") << holds << QByteArray("fatal run high AI Scripting: can't find ai_marker");
        // A row whose condition does not hold still gives an outcome, because the outcome
        // describes the table's entry and is checked whatever the verdict is.
        QTest::newRow("gotomarker: the marker") << ai << o << QByteArray("gotomarker M1") << false << QByteArray("unknown-marker") << QByteArray("markername") << not_ << QByteArray("fatal run high AI Scripting: can't find ai_marker");
        QTest::newRow("gotomarker in the player's block") << ai << e << QByteArray("gotomarker m1") << true << QByteArray("not-in-player-block") << none << holds << QByteArray("crash run medium");
        QTest::newRow("gotocast: ainames are exact case") << ai << o << QByteArray("gotocast Nazi1") << false << QByteArray("unknown-ainame") << QByteArray("ainame") << holds << QByteArray("fatal run high AI Scripting: can't find AI cast");
        // SmallMap knows no name "player", so this answer has to come from the language code
        // before or beside the map. The same goes for self* further down.
        QTest::newRow("gotocast: the player") << ai << o << QByteArray("gotocast player") << false << QByteArray("unknown-ainame") << QByteArray("ainame") << not_ << QByteArray("fatal run high AI Scripting: can't find AI cast");
        QTest::newRow("ai trigger: an unknown name does nothing") << ai << o << QByteArray("trigger Nazi1 go") << false << QByteArray("unknown-name") << QByteArray("name") << holds << QByteArray("nothing run medium");
        QTest::newRow("script trigger: an unknown name stops the game") << level << o << QByteArray("trigger Nazi1 go") << false << QByteArray("unknown-name") << QByteArray("name") << holds << QByteArray("fatal run high G_Scripting: trigger has unknown name");
        QTest::newRow("script trigger: a scriptname in any case") << level << o << QByteArray("trigger LIFT up") << false << QByteArray("unknown-name") << QByteArray("name") << not_ << QByteArray("fatal run high G_Scripting: trigger has unknown name");
        QTest::newRow("trigger: the block lacks the event") << level << o << QByteArray("trigger lift down") << false << QByteArray("unknown-trigger-event") << QByteArray("event") << holds << QByteArray("nothing run medium");
        QTest::newRow("ai trigger: self, extended") << ai << e << QByteArray("trigger self* go") << false << QByteArray("unknown-name") << QByteArray("name") << not_ << QByteArray("nothing run medium");
        QTest::newRow("trigger without its event") << ai << o << QByteArray("trigger nazi1") << false << QByteArray("missing-argument") << QByteArray("event") << holds << QByteArray("fatal run high AI scripting: trigger must have");
        // The missing event counts only when the name is known: with nazi1 the condition holds,
        // with nobody it does not. This fits the row where an unknown name makes the AI's trigger
        // do nothing.
        QTest::newRow("trigger to nobody without its event") << ai << o << QByteArray("trigger nobody") << false << QByteArray("missing-argument") << QByteArray("event") << not_ << QByteArray("fatal run high AI scripting: trigger must have");
        QTest::newRow("script alertentity, original") << level << o << QByteArray("alertentity nowhere") << false << QByteArray("unknown-targetname") << QByteArray("targetname") << holds << QByteArray("fatal run high G_Scripting: alertentity cannot find");
        QTest::newRow("ai alertentity, extended: the event stops") << ai << e << QByteArray("alertentity nowhere") << false << QByteArray("unknown-name") << QByteArray("name") << holds << QByteArray("hang run medium");
        QTest::newRow("ai alertentity: an ainame in any case") << ai << o << QByteArray("alertentity NAZI1") << false << QByteArray("unknown-name") << QByteArray("name") << not_ << QByteArray("fatal run high AI Scripting: alertentity cannot find");
        QTest::newRow("giveweapon: the first word at load") << ai << o << QByteArray("giveweapon Tesla Gun") << false << QByteArray("unknown-item-at-load") << QByteArray("weapon") << holds << QByteArray("fatal load high RegisterItem: NULL");
        QTest::newRow("giveweapon: the classname") << ai << o << QByteArray("giveweapon weapon_tesla") << false << QByteArray("unknown-item-at-load") << QByteArray("weapon") << not_ << QByteArray("fatal load high RegisterItem: NULL");
        // This row and the next judge the same quoted line at two moments. The quotes keep the two
        // words together for the check at load, yet the same text is expected to be an unknown
        // item when the action runs.
        QTest::newRow("giveweapon: quoted passes the load") << ai << o << QByteArray("giveweapon \"Tesla Gun\"") << false << QByteArray("unknown-item-at-load") << QByteArray("weapon") << not_ << QByteArray("fatal load high RegisterItem: NULL");
        QTest::newRow("giveweapon: quoted fails when run") << ai << o << QByteArray("giveweapon \"Tesla Gun\"") << false << QByteArray("unknown-item") << QByteArray("weapon") << holds << QByteArray("fatal run high AI Scripting: giveweapon");
        QTest::newRow("giveweapon: a health item") << ai << e << QByteArray("giveweapon item_health") << false << QByteArray("not-a-weapon") << QByteArray("weapon") << holds << QByteArray("fatal run high AI Scripting: giveweapon");
        QTest::newRow("giveweapon: a powerup sets another weapon") << ai << e << QByteArray("giveweapon Stamina") << false << QByteArray("non-weapon-tag") << QByteArray("weapon") << holds << QByteArray("nothing run medium");
        QTest::newRow("giveweapon: ammo gives its weapon") << ai << o << QByteArray("giveweapon 9mm") << false << QByteArray("not-a-weapon") << QByteArray("weapon") << not_ << QByteArray("fatal run high AI Scripting: giveweapon");
        QTest::newRow("giveweapon: garand, original") << ai << o << QByteArray("giveweapon garand") << false << QByteArray("unknown-item") << QByteArray("weapon") << holds << QByteArray("fatal run high AI Scripting: giveweapon");
        QTest::newRow("giveweapon: garand, extended") << ai << e << QByteArray("giveweapon garand") << false << QByteArray("unknown-item") << QByteArray("weapon") << not_ << QByteArray("fatal run high AI Scripting: giveweapon");
        // The first weapon is a good one, so the row passes only if the check goes through all the
        // words the slot took.
        QTest::newRow("giveweaponfull: every word counts") << ai << e << QByteArray("giveweaponfull mp40 item_health") << false << QByteArray("not-a-weapon") << QByteArray("weapon") << holds << QByteArray("fatal run high AI Scripting: giveweapon");
        QTest::newRow("takeweapon all") << ai << o << QByteArray("takeweapon ALL") << false << QByteArray("unknown-item") << QByteArray("weapon") << not_ << QByteArray("fatal run high AI Scripting: takeweapon");
        QTest::newRow("givearmor: a known item of another type") << ai << o << QByteArray("givearmor Knife") << false << QByteArray("wrong-item-type") << QByteArray("armor_item") << holds << QByteArray("nothing run medium");
        QTest::newRow("setammo: an unknown item hangs") << ai << o << QByteArray("setammo nothing 5") << false << QByteArray("unknown-item") << QByteArray("ammo_item") << holds << QByteArray("hang run medium");
        QTest::newRow("savegame outside the player's block") << ai << o << QByteArray("savegame") << false << QByteArray("player-block-only") << none << holds << QByteArray("fatal run high AI Scripting: savegame attempted");
        QTest::newRow("savegame in the player's block") << ai << o << QByteArray("savegame") << true << QByteArray("player-block-only") << none << not_ << QByteArray("fatal run high AI Scripting: savegame attempted");
        QTest::newRow("fireattarget in the player's block") << ai << o << QByteArray("fireattarget door1") << true << QByteArray("not-in-player-block") << none << holds << QByteArray("fatal run high AI Scripting: fireattarget called");
        QTest::newRow("wait's facetarget, in any case for a targetname") << ai << o << QByteArray("wait 500 DOOR1") << false << QByteArray("unknown-name") << QByteArray("facetarget") << not_ << QByteArray("fatal run high AI Scripting: wait cannot find");
        // The word is still bound to facetarget; it is the player's block that keeps the condition
        // from holding. The same unknown name outside that block would be looked up.
        QTest::newRow("the player's wait reads no facetarget") << ai << o << QByteArray("wait 500 nobody") << true << QByteArray("unknown-name") << QByteArray("facetarget") << not_ << QByteArray("fatal run high AI Scripting: wait cannot find");
        QTest::newRow("accum: index 8") << ai << o << QByteArray("accum 8 inc 1") << false << QByteArray("index-range") << QByteArray("index") << holds << QByteArray("fatal run high AI Scripting: accum buffer");
        // With the row above this fixes the upper edge of the range: 7 is the last index accepted
        // and 8 the first refused.
        QTest::newRow("accum: index 7") << ai << o << QByteArray("accum 7 inc 1") << false << QByteArray("index-range") << QByteArray("index") << not_ << QByteArray("fatal run high AI Scripting: accum buffer");
        // The %s is part of the message as the table stores it. Nothing is filled in before the
        // comparison.
        QTest::newRow("accum: an unknown command") << ai << o << QByteArray("accum 0 add 1") << false << QByteArray("keyword") << QByteArray("command") << holds << QByteArray("fatal run high AI Scripting: accum %s: unknown");
        QTest::newRow("accum: random_no_zero, original") << ai << o << QByteArray("accum 0 random_no_zero 5") << false << QByteArray("keyword") << QByteArray("command") << holds << QByteArray("fatal run high AI Scripting: accum %s: unknown");
        // Together with the next row this sets the lowest accepted value at 2.
        QTest::newRow("accum: random_no_zero 1, extended") << ai << e << QByteArray("accum 0 random_no_zero 1") << false << QByteArray("number-range") << QByteArray("value") << holds << QByteArray("fatal run high");
        QTest::newRow("accum: random_no_zero 2, extended") << ai << e << QByteArray("accum 0 random_no_zero 2") << false << QByteArray("number-range") << QByteArray("value") << not_ << QByteArray("fatal run high");
        QTest::newRow("accum: random 0") << ai << o << QByteArray("accum 0 random 0") << false << QByteArray("division-by-zero") << QByteArray("value") << holds << QByteArray("crash run medium");
        QTest::newRow("accum: without its value") << level << o << QByteArray("accum 0 inc") << false << QByteArray("missing-argument") << QByteArray("value") << holds << QByteArray("fatal run high Scripting: accum %s requires");
        QTest::newRow("on/off: another word") << ai << o << QByteArray("godmode maybe") << false << QByteArray("keyword") << QByteArray("state") << holds << QByteArray("fatal run high AI Scripting: godmode requires");
        QTest::newRow("on/off in any case") << ai << o << QByteArray("zoom ON") << false << QByteArray("keyword") << QByteArray("state") << not_ << QByteArray("fatal run high AI_Scripting: syntax: zoom");
        QTest::newRow("missionsuccess: a second word") << ai << o << QByteArray("missionsuccess 1 quietly") << false << QByteArray("keyword") << QByteArray("nodisplay") << holds << QByteArray("fatal run high AI Scripting: missionsuccess with");
        QTest::newRow("missionsuccess nodisplay") << level << o << QByteArray("missionsuccess 1 NoDisplay") << false << QByteArray("keyword") << QByteArray("nodisplay") << not_ << QByteArray("fatal run high AI Scripting: missionsuccess with");
        // Equal start and end frames leave a span of zero to divide by. In the next row frames 4
        // to 9 are apart and the condition does not hold.
        QTest::newRow("script playanim: looping on one frame") << level << o << QByteArray("playanim 4 4 looping forever") << false << QByteArray("division-by-zero") << QByteArray("endframe") << holds << QByteArray("crash run medium");
        QTest::newRow("script playanim: looping frames") << level << o << QByteArray("playanim 4 9 looping forever") << false << QByteArray("division-by-zero") << QByteArray("endframe") << not_ << QByteArray("crash run medium");
        QTest::newRow("anim_condition without values") << ai << o << QByteArray("anim_condition UNDERWATER yes") << false << QByteArray("no-value-list") << QByteArray("condition") << holds << QByteArray("crash run medium");
        QTest::newRow("anim_condition: an unknown value, original") << ai << o << QByteArray("anim_condition leaning up") << false << QByteArray("keyword") << QByteArray("value") << holds << QByteArray("fatal run high BG_IndexForString");
        // The list of weapons is not part of the language tables, so the answer is neither yes nor
        // no. Compare leaning in the row above, whose values are known and where "up" is plainly
        // wrong.
        QTest::newRow("anim_condition: a value of game data") << ai << o << QByteArray("anim_condition weapons luger") << false << QByteArray("keyword") << QByteArray("value") << Verdict::Undecided << QByteArray("fatal run high BG_IndexForString");
        QTest::newRow("spawncast") << ai << e << QByteArray("spawncast anything") << false << QByteArray("always-fatal") << none << holds << QByteArray("fatal run high AI Scripting: spawncast");
        QTest::newRow("playanim: an animation is game data") << ai << o << QByteArray("playanim salute both") << false << QByteArray("unknown-data") << QByteArray("animation") << Verdict::Undecided << QByteArray("fatal run medium BG_AnimationIndexForString");
        QTest::newRow("playanim: a body part, extended") << ai << e << QByteArray("playanim salute arms") << false << QByteArray("keyword") << QByteArray("body_part") << holds << QByteArray("nothing run medium");
        QTest::newRow("followspline: an unknown spline") << level << e << QByteArray("followspline 0 door1 100") << false << QByteArray("unknown-spline") << QByteArray("splinename") << holds << QByteArray("fatal run high G_Scripting: can't find spline");
        QTest::newRow("wm: outside 1-6") << level << o << QByteArray("wm_number_of_objectives 7") << false << QByteArray("number-range") << QByteArray("count") << holds << QByteArray("fatal run high G_ScriptAction_NumberofObjectives");
        QTest::newRow("cvar objective, exact case") << ai << o << QByteArray("cvar objective 1") << false << QByteArray("reserved-name") << QByteArray("cvarname") << holds << QByteArray("nothing run medium");
        QTest::newRow("cvar Objective") << ai << o << QByteArray("cvar Objective 1") << false << QByteArray("reserved-name") << QByteArray("cvarname") << not_ << QByteArray("nothing run medium");
        QTest::newRow("transitiontomod: bad characters") << ai << e << QByteArray("transitiontomod my.mod start") << false << QByteArray("bad-characters") << QByteArray("game_folder") << holds << QByteArray("hang run medium");
        QTest::newRow("applyloadout: game data") << ai << e << QByteArray("applyloadout heavy") << false << QByteArray("unknown-data") << QByteArray("loadout_name") << Verdict::Undecided << QByteArray("hang run medium");
        // clang-format on
    }
    void conditions() {
        QFETCH(ScriptKind, kind);
        QFETCH(Dialect, dialect);
        QFETCH(QByteArray, line);
        QFETCH(bool, playerBlock);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, argument);
        QFETCH(Verdict, verdict);
        QFETCH(QByteArray, outcome);
        const Line read(kind, dialect, View(line));
        QVERIFY(read.form);
        const velmo::StopCondition* condition = nullptr;
        // The dialect is tested as well as the code and argument, because both dialects can have
        // an entry with the same two and another outcome. The loop stops at the first match, so
        // the order of the table matters if there are several.
        for (const velmo::StopCondition& c : read.action->conditions)
            if (c.In(dialect) && velmo::StopCodeName(c.code) == View(code) &&
                c.argument == View(argument)) {
                condition = &c;
                break;
            }
        // A row that names a condition the table lacks ends here, before the null pointer is used.
        QVERIFY2(condition, "no such condition");
        // The context keeps only a pointer to the map, so the map is a local that lives through
        // the call to Evaluate.
        const SmallMap map;
        velmo::ConditionContext context;
        context.dialect = dialect;
        context.playerBlock = playerBlock;
        context.names = &map;
        QCOMPARE(velmo::Evaluate(*condition, *read.form, read.binding, read.args, context),
                 verdict);
        // Indexed by the value of the outcome, so the words must stay in the order of the enum. An
        // outcome added to the enum needs its word here at the same position.
        static const char* const kOutcomes[] = {"fatal", "crash", "hang", "nothing", "undefined"};
        QByteArray shown = QByteArray(kOutcomes[int(condition->outcome)]) + " " +
                           (condition->time == velmo::StopTime::Load ? "load" : "run") + " " +
                           (condition->certainty == velmo::Certainty::High ? "high" : "medium");
        // Without a message no space is added, so the text ends after the certainty, as in
        // "nothing run medium".
        if (!condition->message.empty())
            shown += " " + Bytes(condition->message);
        // Only the start is compared, so a row can give the first words of a long message or leave
        // the message out. A failure prints the whole text.
        QVERIFY2(shown.startsWith(outcome), shown.constData());
    }

    // Without a map, conditions on names stay undecided.
    void withoutNames() {
        const Line read(ScriptKind::Ai, Dialect::Original, "gotomarker nowhere");
        // The names are left unset. The same line with SmallMap gives Holds in the conditions
        // test; here the answer must be Undecided, which is different from saying that the marker
        // exists.
        velmo::ConditionContext context;
        for (const velmo::StopCondition& c : read.action->conditions)
            if (c.code == velmo::StopCode::UnknownMarker && c.In(Dialect::Original))
                QCOMPARE(velmo::Evaluate(c, *read.form, read.binding, read.args, context),
                         Verdict::Undecided);
    }

    void messages() {
        const velmo::ActionInfo* playsound =
            velmo::FindAction(ScriptKind::Ai, Dialect::Original, "playsound");
        // Relies on the syntax error being the first entry for playsound, and checks that the line
        // breaks inside the message are kept as they are.
        QCOMPARE(Bytes(playsound->conditions[0].message),
                 QByteArray("AI Scripting: syntax error\n\nplaysound <soundname OR scriptname>"));
        QCOMPARE(playsound->load, velmo::LoadEffect::Sound);
        QCOMPARE(velmo::FindAction(ScriptKind::Ai, Dialect::Original, "giveweapon")->load,
                 velmo::LoadEffect::Item);
    }

    void stateChangeHeader() {
        QVERIFY(velmo::StateChangeWordPasses("Relaxed"));
        QVERIFY(velmo::StateChangeWordPasses("x"));
        QVERIFY(!velmo::StateChangeWordPasses("alarmed"));
    }

    // Every condition names a code, and every slot it names is a slot of a
    // form of its dialect: the tables are read whole.
    void everyConditionHasItsSlot() {
        for (const ScriptKind kind : {ScriptKind::Ai, ScriptKind::Level})
            for (const Dialect dialect : {Dialect::Original, Dialect::Extended})
                for (const velmo::ActionInfo* action : velmo::Actions(kind, dialect))
                    for (const velmo::StopCondition& c : action->conditions) {
                        // Entries of the other dialect are checked when the loop reaches that
                        // dialect, and an entry without an argument has no slot to look for.
                        if (!c.In(dialect) || c.argument.empty())
                            continue;
                        bool found = false;
                        // One form with the slot is enough, since the forms of an action differ in
                        // their slots, but it has to be a form of the same dialect. SlotIndex is
                        // negative when the form lacks the name, so a misspelt slot in a table
                        // fails here with the name of its action.
                        for (const velmo::ActionForm& form : action->forms)
                            found = found || (form.In(dialect) && form.SlotIndex(c.argument) >= 0);
                        QVERIFY2(found, action->name.data());
                    }
    }
};

// Runs without an application object: the tests only call functions on text and tables and need
// neither an event loop nor a display.
QTEST_APPLESS_MAIN(ArgumentsTest)
#include "ArgumentsTest.moc"
