// The links between a pair and its map over the routes fixture: a guard who
// walks four posts (one the map lacks), a recruit the map lacks, a sniper
// without a block, a marker no line names, a mover of the level script.

#include "maplink/MapLinks.h"
#include "check/MapNames.h"
#include "check/ScriptCheck.h"
#include "core/FileBytes.h"
#include "scan/EntityIndex.h"

#include <QtTest>

using velmo::ScriptKind;

namespace {

// VELMO_FIXTURES has to be a string literal, because it is joined with "/scripts/" at compile
// time.
std::string Fixture(const char* name) {
    return velmo::ReadFileBytes(std::string(VELMO_FIXTURES "/scripts/") + name);
}

// Latin-1 turns each byte into exactly one character, so names compare byte for byte, whatever
// their encoding.
QString FromBytes(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

// The fixture files are read and parsed once, when the test object is built, and the tests share
// the results without changing them. The helpers turn entity indexes into names and back, so that
// the tables can speak of "guard" and "post_1" rather than of numbers that depend on the map's
// order.
class MapLinksTest : public QObject {
    Q_OBJECT

    std::string aiText_ = Fixture("routes.ai");
    std::string levelText_ = Fixture("routes.script");
    std::string mapText_ = Fixture("routes.map");
    // Members are initialised in the order they are declared, so the models have to stay below the
    // texts they are read from.
    velmo::ScriptModel ai_ = velmo::ReadScript(aiText_, ScriptKind::Ai);
    velmo::ScriptModel level_ = velmo::ReadScript(levelText_, ScriptKind::Level);
    velmo::EntityIndex map_ = velmo::EntityIndex::Build(mapText_);

    velmo::PairModels pair() const { return {ai_, level_}; }
    // Only "ai" picks the AI script; another name gives the level script, as in offsetOf.
    const velmo::ScriptModel& model(const QString& file) const {
        return file == "ai" ? ai_ : level_;
    }

    // The offset of `word` inside the first `context` of a file, plus `into`.
    std::size_t offsetOf(const QString& file, const char* context, const char* word,
                         int into = 1) const {
        // The search for the word starts where the context starts, so the context picks which
        // occurrence is meant: "guard" within "trigger guard" is not the block's name. The default
        // step of 1 puts the caret behind the word's first letter. A context that is not in the
        // file gives npos; the word is taken to be in the context.
        const std::string& text = file == "ai" ? aiText_ : levelText_;
        const std::size_t at = text.find(context);
        if (at == std::string::npos)
            return std::string::npos;
        return text.find(word, at) + std::size_t(into);
    }

    // The entity's ainame, targetname or scriptname; "" for none.
    QString nameOf(std::optional<std::size_t> entity) const {
        if (!entity)
            return {};
        // The keys are tried in this order and the first one with a value wins, so an entity with
        // both an ainame and a scriptname shows its ainame.
        for (const auto key : {velmo::EntityIndex::Key::Ainame, velmo::EntityIndex::Key::Targetname,
                               velmo::EntityIndex::Key::Scriptname})
            if (!map_.Value(*entity, key).empty())
                return FromBytes(map_.Value(*entity, key));
        // An entity without a name must not look like no entity, which is the empty string.
        return QStringLiteral("(unnamed)");
    }
    // Gives the first entity shown under this name, or map_.size() when there is none, which is
    // not a valid index. "(unnamed)" works as a name here and finds the first entity without one.
    std::size_t entityNamed(const char* name) const {
        for (std::size_t e = 0; e < map_.size(); ++e)
            if (nameOf(e) == QLatin1String(name))
                return e;
        return map_.size();
    }

private slots:
    // The context and the word place the caret; an empty entity means that the caret must lead to
    // none.
    void entityAtTheCaret_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QString>("entity");
        // clang-format off
        QTest::newRow("an AI's block name")        << "ai" << QByteArray("\nguard\n") << QByteArray("guard") << "guard";
        QTest::newRow("a scripted entity's block") << "level" << QByteArray("\ngate\n") << QByteArray("gate") << "gate";
        QTest::newRow("a marker argument")         << "ai" << QByteArray("walktomarker post_1") << QByteArray("post_1") << "post_1";
        // The word stands where a marker belongs, but the map has no such marker, so the answer is
        // none rather than a near match.
        QTest::newRow("a marker the map lacks")    << "ai" << QByteArray("walktomarker post_9") << QByteArray("post_9") << "";
        QTest::newRow("a trigger's character")     << "level" << QByteArray("trigger guard") << QByteArray("guard") << "guard";
        QTest::newRow("an alerted target")         << "level" << QByteArray("alertentity alarm_bell") << QByteArray("alarm_bell") << "alarm_bell";
        QTest::newRow("a block the map lacks")     << "ai" << QByteArray("\nrecruit\n") << QByteArray("recruit") << "";
        QTest::newRow("an action's own word")      << "ai" << QByteArray("walktomarker post_1") << QByteArray("walktomarker") << "";
        QTest::newRow("a number")                  << "ai" << QByteArray("wait 500") << QByteArray("500") << "";
        // The event's name follows the character's in the same line, so this row tells the two
        // arguments apart: only the first is an entity.
        QTest::newRow("a trigger's event")         << "level" << QByteArray("trigger guard halt") << QByteArray("halt") << "";
        QTest::newRow("a comment")                 << "ai" << QByteArray("// Routes") << QByteArray("Routes") << "";
        // clang-format on
    }
    void entityAtTheCaret() {
        QFETCH(QString, file);
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, word);
        QFETCH(QString, entity);
        const std::size_t offset = offsetOf(file, context.constData(), word.constData());
        // Stops a row whose context is no longer in the fixture before its offset is used.
        QVERIFY(offset != std::string::npos);
        QCOMPARE(nameOf(velmo::EntityAt(model(file), velmo::Dialect::Original, map_, offset)),
                 entity);
    }

    // The places are line numbers in the fixture scripts, so adding or removing a line there means
    // changing them here.
    void clickOnAMark_data() {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("places"); // "ai 17": file and line
        QTest::addColumn<QString>("message");
        using Kind = velmo::MarkLink::Kind;
        // clang-format off
        QTest::newRow("a character: its block")     << "guard" << int(Kind::Block) << QStringList{"ai 16"} << "";
        // A mover is named by its scriptname and its block is in the level script, while a
        // character's block is in the AI script.
        QTest::newRow("a mover: its level block")   << "gate" << int(Kind::Block) << QStringList{"level 3"} << "";
        QTest::newRow("a marker: the lines")        << "post_1" << int(Kind::Lines) << QStringList{"ai 25", "ai 34"} << "2 lines name 'post_1'";
        // The lines of the AI script come before those of the level script, and the message counts
        // both files together.
        QTest::newRow("a target of both files")     << "alarm_bell" << int(Kind::Lines) << QStringList{"ai 12", "level 13"} << "2 lines name 'alarm_bell'";
        QTest::newRow("a marker no line names")     << "lookout" << int(Kind::None) << QStringList{} << "No line of the pair names 'lookout'";
        QTest::newRow("a character without block")  << "sniper" << int(Kind::None) << QStringList{} << "No line of the pair names 'sniper'";
        // The name finds the worldspawn, which gets a message of its own instead of a count of
        // lines.
        QTest::newRow("an entity without a name")   << "(unnamed)" << int(Kind::None) << QStringList{} << "The worldspawn has no name a script could give";
        // clang-format on
    }
    void clickOnAMark() {
        QFETCH(QString, entity);
        QFETCH(int, kind);
        QFETCH(QStringList, places);
        QFETCH(QString, message);
        const std::size_t e = entityNamed(entity.toLatin1().constData());
        // entityNamed gives map_.size() for an unknown name, which must not reach LinkOfEntity as
        // an index.
        QVERIFY(e < map_.size());
        const velmo::MarkLink link = velmo::LinkOfEntity(pair(), velmo::Dialect::Original, map_, e);
        QCOMPARE(int(link.kind), kind);
        QStringList shown;
        const auto brief = [](const velmo::ScriptPlace& place) {
            return QStringLiteral("%1 %2")
                .arg(place.file == ScriptKind::Ai ? "ai" : "level")
                .arg(place.line);
        };
        // A block link has its target in place, the other kinds in lines. The lines are added
        // whatever the kind, so a block link that carried lines as well would fail the comparison.
        if (link.kind == velmo::MarkLink::Kind::Block)
            shown << brief(link.place);
        for (const velmo::Reference& reference : link.lines)
            shown << brief(reference.place);
        QCOMPARE(shown, places);
        QCOMPARE(FromBytes(link.message), message);
    }

    // The context places the caret in the AI script. An empty character means that the route has
    // none on the map, and an empty list that it has no steps.
    void routeOfTheEvent_data() {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QString>("character");
        QTest::addColumn<QStringList>("steps"); // a marker's name, "?name" when the map lacks it
        // clang-format off
        QTest::newRow("the guard's posts, one missing") << QByteArray("wait 500") << "guard" << QStringList{"post_1", "post_2", "?post_9", "post_3"};
        QTest::newRow("on the event's header")          << QByteArray("\tspawn\n\t{\n\t\twalktomarker post_1") << "guard" << QStringList{"post_1", "post_2", "?post_9", "post_3"};
        QTest::newRow("another event of the guard")     << QByteArray("trigger player alarm") << "guard" << QStringList{"post_1"};
        // The steps are found even though the character is not on the map.
        QTest::newRow("a character the map lacks")      << QByteArray("gotomarker post_2") << "" << QStringList{"post_2"};
        // Without a step there is no route, so the character is left out too.
        QTest::newRow("an event that walks nowhere")    << QByteArray("alertentity alarm_bell") << "" << QStringList{};
        QTest::newRow("the attributes")                 << QByteArray("aim_skill") << "" << QStringList{};
        QTest::newRow("a block's name")                 << QByteArray("\nguard\n") << "" << QStringList{};
        // clang-format on
    }
    void routeOfTheEvent() {
        QFETCH(QByteArray, context);
        QFETCH(QString, character);
        QFETCH(QStringList, steps);
        // Two characters on is past a leading tab or line end and inside the first word: for
        // "\nguard\n" it is the "u" of guard.
        const std::size_t offset = aiText_.find(context.toStdString()) + 2;
        const velmo::Route route = velmo::RouteAt(ai_, velmo::Dialect::Original, map_, offset);
        QCOMPARE(nameOf(route.character), character);
        QStringList shown;
        for (const velmo::RouteStep& step : route.steps) {
            // A step's entity and its name must agree, or the route would be drawn to a different
            // mark than the script names.
            if (step.entity)
                QCOMPARE(nameOf(step.entity), FromBytes(step.name));
            shown << (step.entity ? QString() : QStringLiteral("?")) + FromBytes(step.name);
        }
        QCOMPARE(shown, steps);
    }

    // A star names the markers its prefix starts, in the extended game.
    void routeOfAPrefix() {
        // The fixture has no star, so the test brings its own AI script and sets it against the
        // fixture's map.
        const std::string text = "guard\n{\n\tspawn\n\t{\n\t\twalktomarker post_*\n\t}\n}\n";
        const velmo::ScriptModel ai = velmo::ReadScript(text, ScriptKind::Ai);
        const std::size_t at = text.find("post_");
        const velmo::Route route = velmo::RouteAt(ai, velmo::Dialect::Extended, map_, at);
        // One line with a star is one step, standing on post_1, although the prefix also starts
        // post_2 and post_3.
        QCOMPARE(route.steps.size(), std::size_t(1));
        QCOMPARE(nameOf(route.steps[0].entity), QStringLiteral("post_1"));
        const velmo::SideLists lists =
            velmo::CollectSideLists({ai, level_}, velmo::Dialect::Extended, map_);
        // The posts are named by the star; the lookout is not.
        QVERIFY(std::find(lists.unnamed.begin(), lists.unnamed.end(), entityNamed("post_3")) ==
                lists.unnamed.end());
        QVERIFY(std::find(lists.unnamed.begin(), lists.unnamed.end(), entityNamed("lookout")) !=
                lists.unnamed.end());
    }

    // The checker's problems land on the entities their names are.
    void problemsOnTheMarks() {
        const std::vector<velmo::ScriptProblem> checked = velmo::CheckPair(ai_, level_, &map_);
        std::vector<velmo::EntityProblem> found = velmo::ProblemsByEntity(checked, map_);
        // The guard walks to a marker the map lacks (an error of its block)
        // and `trigger guard halt` in the gate's block names an event it
        // lacks: both ring the guard, the second the gate too.
        QCOMPARE(found.size(), std::size_t(2));
        QCOMPARE(nameOf(found[0].entity), QStringLiteral("guard"));
        QCOMPARE(found[0].severity, velmo::MarkSeverity::Error);
        // One for the marker and one for the event: the count is of problems, not of the names in
        // them.
        QCOMPARE(found[0].count, std::size_t(2));
        QVERIFY(FromBytes(found[0].message).contains("post_9"));
        QCOMPARE(nameOf(found[1].entity), QStringLiteral("gate"));
        QCOMPARE(found[1].severity, velmo::MarkSeverity::Warning);
        QVERIFY(FromBytes(found[1].message).contains("halt"));

        // The worst severity and the count, once per problem; names the map
        // lacks land nowhere.
        velmo::ScriptProblem warning, error, elsewhere;
        warning.severity = velmo::Severity::Warning;
        // The same name in two spellings: case does not matter, and one problem counts once for an
        // entity however often it names it. So the guard comes to 2 below, one from each problem,
        // and not to 3.
        warning.names = {"guard", "GUARD"};
        warning.message = "first";
        error.severity = velmo::Severity::Error;
        // One problem can land on several entities: this one reaches the guard and post_2, while
        // post_9 is not on the map and is passed over.
        error.names = {"guard", "post_9", "post_2"};
        elsewhere.names = {"nobody"};
        found = velmo::ProblemsByEntity(std::vector{warning, error, elsewhere}, map_);
        QCOMPARE(found.size(), std::size_t(2));
        QCOMPARE(nameOf(found[0].entity), QStringLiteral("guard"));
        QCOMPARE(found[0].severity, velmo::MarkSeverity::Error);
        QCOMPARE(found[0].count, std::size_t(2));
        // The severity rises to the error's, but the message is still that of the problem that
        // came first.
        QCOMPARE(FromBytes(found[0].message), QStringLiteral("first"));
        QCOMPARE(nameOf(found[1].entity), QStringLiteral("post_2"));
    }

    // The names the pair gives that the map lacks, at their first line, and
    // the entities of the script kinds that no line names.
    void sideLists() {
        // Each missing name is written out as its name, name space, first line and number of uses,
        // so one comparison covers all four and the order too.
        velmo::SideLists lists = velmo::CollectSideLists(pair(), velmo::Dialect::Original, map_);
        QStringList missing;
        for (const velmo::MissingName& name : lists.missing)
            missing << QStringLiteral("%1 %2 line %3 x%4")
                           .arg(FromBytes(name.name),
                                FromBytes(velmo::NameSpacesText(name.nameSpaces)))
                           .arg(name.first.line)
                           .arg(name.uses);
        QCOMPARE(missing,
                 (QStringList{"post_9 ai_marker line 28 x1", "recruit ainame line 39 x1"}));
        QStringList unnamed;
        for (const std::size_t entity : lists.unnamed)
            unnamed << nameOf(entity);
        // The sniper stands on the map but has no block and no line that names it, and the lookout
        // is a marker that nothing walks to.
        QCOMPARE(unnamed, (QStringList{"sniper", "lookout"}));

        // The checker's own verdicts join them once.
        velmo::ScriptProblem alert;
        // The kind and the stop code together make this a problem about an unknown name;
        // missingNamesByParts shows that the stop code alone is not enough.
        alert.kind = velmo::ProblemKind::Condition;
        alert.stop = velmo::StopCode::UnknownName;
        alert.file = ScriptKind::Level;
        alert.line = 9;
        alert.names = {"ghost"};
        // A copy that differs only in its name, which the pair's own list already has, so it must
        // not come up a second time.
        velmo::ScriptProblem again = alert;
        again.names = {"post_9"};
        const std::vector<velmo::MissingName> more =
            velmo::MissingFromProblems(std::vector{alert, again, alert}, lists.missing);
        // Three problems leave one name: post_9 is listed already and the second ghost repeats the
        // first.
        QCOMPARE(more.size(), std::size_t(1));
        QCOMPARE(FromBytes(more[0].name), QStringLiteral("ghost"));
        QCOMPARE(more[0].first.file, ScriptKind::Level);
        QCOMPARE(more[0].first.line, std::uint32_t(9));
    }

    // A header of several names in the extended game's AI script: each name
    // is its character's, over the routes map and a companion entity file
    // that adds a marker.
    void headerOfSeveralNames_data() {
        // The link picks which function the row asks and so what the found strings mean; the test
        // below branches on it.
        QTest::addColumn<QString>("link");    // entity, mark, route, unnamed or missing
        QTest::addColumn<QByteArray>("word"); // the caret's word, or the entity's name
        QTest::addColumn<QStringList>("found");
        // clang-format off
        QTest::newRow("entity: a header's second name") << "entity" << QByteArray("guard") << QStringList{"guard"};
        QTest::newRow("entity: a name on the header's next line") << "entity" << QByteArray("sniper") << QStringList{"sniper"};
        QTest::newRow("mark: to its own name in the header") << "mark" << QByteArray("guard") << QStringList{"ai 1:9"};
        QTest::newRow("mark: a name on the next line") << "mark" << QByteArray("sniper") << QStringList{"ai 2:1"};
        // The recruit comes first in the header but is not on the map, so the route starts at the
        // guard. RouteAt is given only the map, so the companion's convoy_stop shows as missing
        // here.
        QTest::newRow("route: from the first name the map has") << "route" << QByteArray("post_1")
            << QStringList{"guard", "post_1", "?convoy_stop", "?ghost_post"};
        // The guard and the sniper are named by the header and post_1 by the walk. The gate is
        // left over because this row's level script is empty.
        QTest::newRow("side list: every name names its entity") << "unnamed" << QByteArray()
            << QStringList{"post_2", "post_3", "lookout", "gate", "player"};
        // The companion file has convoy_stop, so of the two markers the map lacks only ghost_post
        // is missing.
        QTest::newRow("side list: a companion's name is not missing") << "missing" << QByteArray()
            << QStringList{"recruit", "ghost_post"};
        // clang-format on
    }
    void headerOfSeveralNames() {
        QFETCH(QString, link);
        QFETCH(QByteArray, word);
        QFETCH(QStringList, found);
        const std::string text = "recruit guard\nsniper\n{\n\tspawn\n\t{\n\t\twalktomarker post_1\n"
                                 "\t\tgotomarker convoy_stop\n\t\tgotomarker ghost_post\n\t}\n}\n";
        // The dialect is given to the reading as well as to the lookups below, since it is the
        // extended game that allows several names in a header.
        const velmo::ScriptModel ai =
            velmo::ReadScript(text, ScriptKind::Ai, velmo::Dialect::Extended);
        const velmo::ScriptModel level =
            velmo::ReadScript("", ScriptKind::Level, velmo::Dialect::Extended);
        // A map of a single marker, convoy_stop, standing in for the companion file.
        const std::vector<velmo::EntityIndex> companions{velmo::EntityIndex::Build(
            "{\n\"classname\" \"ai_marker\"\n\"targetname\" \"convoy_stop\"\n}\n")};
        const velmo::MapNames names(map_, companions);
        // The first occurrence counts: guard and sniper are found in the header, post_1 in the
        // walk. The mark and side list rows make no use of the offset.
        const std::size_t offset = text.find(word.toStdString()) + 1;
        QStringList shown;
        if (link == "entity") {
            shown << nameOf(velmo::EntityAt(ai, velmo::Dialect::Extended, map_, offset));
        } else if (link == "mark") {
            const velmo::MarkLink mark = velmo::LinkOfEntity({ai, level}, velmo::Dialect::Extended,
                                                             map_, entityNamed(word.constData()));
            QCOMPARE(mark.kind, velmo::MarkLink::Kind::Block);
            shown << QStringLiteral("ai %1:%2").arg(mark.place.line).arg(mark.place.column);
        } else if (link == "route") {
            const velmo::Route route = velmo::RouteAt(ai, velmo::Dialect::Extended, map_, offset);
            shown << nameOf(route.character);
            for (const velmo::RouteStep& step : route.steps)
                shown << (step.entity ? QString() : QStringLiteral("?")) + FromBytes(step.name);
        } else {
            // The names of the map and its companions are passed beside the map: the map gives the
            // entities that may go unnamed, the names decide what is missing.
            const velmo::SideLists lists =
                velmo::CollectSideLists({ai, level}, velmo::Dialect::Extended, map_, names);
            for (const std::size_t entity : lists.unnamed)
                if (link == "unnamed")
                    shown << nameOf(entity);
            for (const velmo::MissingName& missing : lists.missing)
                if (link == "missing")
                    shown << FromBytes(missing.name);
        }
        QCOMPARE(shown, found);
    }

    // The problems of a pair taken in parts come to what they give whole.
    void problemsInParts() {
        std::vector<velmo::ScriptProblem> problems(7);
        // The guard has problems 0, 2 and 6, post_1 has 1 and 4, the gate has 5, and nobody is not
        // on the map. In parts of three, the guard's and post_1's problems fall into different
        // parts, so joining has to add to entries that exist already.
        const char* const names[] = {"guard",  "post_1", "guard", "nobody",
                                     "post_1", "gate",   "guard"};
        for (std::size_t k = 0; k < problems.size(); ++k) {
            problems[k].names = {names[k]};
            // Only problem 4 is an error. It is in the second part, after post_1 came in as a
            // warning from the first, so the join has to raise the severity of an entry it already
            // holds.
            problems[k].severity = k == 4 ? velmo::Severity::Error : velmo::Severity::Warning;
            problems[k].message = std::to_string(k);
        }
        const std::vector<velmo::EntityProblem> whole = velmo::ProblemsByEntity(problems, map_);
        std::vector<velmo::EntityProblem> parts;
        // The parts are problems 0 to 2, 3 to 5 and 6 alone. The length is cut for the last one
        // because a subspan may not reach past its span.
        for (std::size_t first = 0; first < problems.size(); first += 3)
            velmo::JoinEntityProblems(
                parts, velmo::ProblemsByEntity(
                           std::span(problems).subspan(
                               first, std::min<std::size_t>(3, problems.size() - first)),
                           map_));
        QCOMPARE(parts.size(), whole.size());
        for (std::size_t k = 0; k < whole.size(); ++k) {
            // Entries are compared place by place, so the parts must give the same order as the
            // whole, not just the same entities.
            QCOMPARE(parts[k].entity, whole[k].entity);
            QCOMPARE(parts[k].severity, whole[k].severity);
            QCOMPARE(parts[k].count, whole[k].count);
            QCOMPARE(parts[k].message, whole[k].message);
        }
        // Guard, post_1 and gate: this keeps the comparison above from passing on two empty lists.
        QCOMPARE(whole.size(), std::size_t(3));
    }

    // The checker's missing names gathered a part at a time and set against
    // a side list give what MissingFromProblems gives of each file's whole
    // problems, AI script first and by place.
    void missingNamesByParts_data() {
        QTest::addColumn<int>("part");
        QTest::newRow("a problem at a time") << 1;
        QTest::newRow("two at a time") << 2;
        // More than either file has problems, so each file goes in as one part.
        QTest::newRow("all at once") << 100;
    }
    void missingNamesByParts() {
        QFETCH(int, part);
        // Makes a problem with one unknown name. The line is set to the offset, so that places
        // stay distinct and follow the same order by either measure.
        const auto problem = [](ScriptKind file, std::size_t offset, std::string name,
                                velmo::ProblemKind kind = velmo::ProblemKind::Condition) {
            velmo::ScriptProblem made;
            made.kind = kind;
            made.stop = velmo::StopCode::UnknownName;
            made.file = file;
            made.offset = offset;
            made.line = std::uint32_t(offset);
            made.names = {std::move(name)};
            return made;
        };
        // Out of place order, a name again, a listed name, a problem of
        // another kind, the same name in both files.
        const std::vector<velmo::ScriptProblem> ai = {
            problem(ScriptKind::Ai, 40, "ghost"), problem(ScriptKind::Ai, 10, "wraith"),
            problem(ScriptKind::Ai, 50, "ghost"), problem(ScriptKind::Ai, 20, "listed"),
            problem(ScriptKind::Ai, 30, "other", velmo::ProblemKind::UnclosedBlock)};
        const std::vector<velmo::ScriptProblem> level = {problem(ScriptKind::Level, 5, "ghost"),
                                                         problem(ScriptKind::Level, 1, "shade")};
        std::vector<velmo::MissingName> listed(1);
        // Capitals on purpose: the problem's "listed" has to be recognised in another case.
        listed[0].name = "LISTED";
        velmo::ProblemMissingNames names;
        // Parts never mix the files: each call to Add names the file its problems come from.
        // Reading the file from the first problem needs both lists to be non-empty.
        for (const auto* problems : {&ai, &level})
            for (std::size_t first = 0; first < problems->size(); first += std::size_t(part))
                names.Add(problems->front().file,
                          std::span(*problems).subspan(
                              first, std::min(std::size_t(part), problems->size() - first)));
        // Comes after the last part and before the names are asked for.
        names.Finish();
        QStringList found;
        for (const velmo::MissingName& missing : names.Besides(velmo::NamesOf(listed)))
            found << QStringLiteral("%1 %2 %3")
                         .arg(missing.first.file == ScriptKind::Ai ? "ai" : "level")
                         .arg(missing.first.offset)
                         .arg(QString::fromStdString(missing.name));
        QStringList whole;
        // MissingFromProblems gets each file's problems in one piece and starts anew for each, so
        // ghost comes up once per file here as well.
        for (const auto* problems : {&ai, &level})
            for (const velmo::MissingName& missing : velmo::MissingFromProblems(*problems, listed))
                whole << QStringLiteral("%1 %2 %3")
                             .arg(missing.first.file == ScriptKind::Ai ? "ai" : "level")
                             .arg(missing.first.offset)
                             .arg(QString::fromStdString(missing.name));
        // In the AI script ghost is at 40 and 50 and keeps the earlier place, and wraith at 10
        // moves ahead of it though it was added later. "listed" drops out by the side list and
        // "other" by its kind.
        QCOMPARE(found,
                 (QStringList{"ai 10 wraith", "ai 40 ghost", "level 1 shade", "level 5 ghost"}));
        // Only the set of names is compared with the whole, so both lists are sorted. This must
        // follow the check above, which is about the order itself.
        whole.sort();
        found.sort();
        QCOMPARE(found, whole);
    }
};

// No application object is created, as these tests work on texts and models without events or
// windows.
QTEST_APPLESS_MAIN(MapLinksTest)
#include "MapLinksTest.moc"
