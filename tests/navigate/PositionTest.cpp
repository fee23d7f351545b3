// What stands at an offset: rows of a script with the caret written as '|',
// and what the position says there.

#include "navigate/Position.h"

#include <QtTest>

using velmo::Position;
using velmo::ScriptKind;

namespace {

// Turns a role into the word the rows use, so a row can state role and index as one text. The
// switch has no default, so compilers that check enum switches can warn when an enumerator is
// added without a word here. A value outside the enumerators gives an empty text.
QString RoleName(Position::Role role) {
    switch (role) {
    case Position::Role::None:
        return "none";
    case Position::Role::BlockName:
        return "block";
    case Position::Role::EventHeader:
        return "header";
    case Position::Role::ActionName:
        return "action";
    case Position::Role::Argument:
        return "argument";
    case Position::Role::Attribute:
        return "attribute";
    }
    return {};
}

} // namespace

// Qt Test runs each private slot as a test and feeds whatStandsThere from the slot of the same
// name ending in _data.
class PositionTest : public QObject {
    Q_OBJECT

private slots:
    void whatStandsThere_data() {
        // Each row must stream its values in this column order, and the QFETCH names below must
        // match the column names.
        QTest::addColumn<QByteArray>("text"); // '|' marks the caret
        QTest::addColumn<QString>("role");    // and its index: "argument 2"
        QTest::addColumn<bool>("onWord");
        QTest::addColumn<QString>("action"); // the action's name in the vocabulary
        QTest::addColumn<QString>("slot");   // the argument's slot, by name and kind
        // clang-format off
        QTest::newRow("the file's start") << QByteArray("|") << "block 0" << false << "" << "";
        QTest::newRow("a block's name") << QByteArray("sold|ier\n{\n}\n") << "block 0" << true << "" << "";
        QTest::newRow("after a block") << QByteArray("a\n{\n}\n|") << "block 0" << false << "" << "";
        QTest::newRow("where an event goes") << QByteArray("a\n{\n\t|\n}\n") << "header 0" << false << "" << "";
        QTest::newRow("an event's name") << QByteArray("a\n{\n\tspa|wn\n\t{\n\t}\n}\n") << "header 0" << true << "" << "";
        // Words in an event's header count from 0: trigger is 0, so the caret inside alarm gives
        // 1.
        QTest::newRow("an event's second word") << QByteArray("a\n{\n\ttrigger al|arm\n\t{\n\t}\n}\n") << "header 1" << true << "" << "";
        QTest::newRow("after an event's name") << QByteArray("a\n{\n\ttrigger |\n\t{\n\t}\n}\n") << "header 1" << false << "" << "";
        QTest::newRow("where an action goes") << QByteArray("a\n{\n\tspawn\n\t{\n\t\t|\n\t}\n}\n") << "action 0" << false << "" << "";
        // The line end closes the action. On the line of wait the same blanks would lead to an
        // argument; here a new action starts at index 0.
        QTest::newRow("after an action, next line") << QByteArray("a\n{\n\tspawn\n\t{\n\t\twait 5\n\t\t|\n\t}\n}\n") << "action 0" << false << "" << "";
        QTest::newRow("an action's name") << QByteArray("a\n{\n\tspawn\n\t{\n\t\tgotoma|rker m1\n\t}\n}\n") << "action 0" << true << "gotomarker" << "";
        QTest::newRow("an action's first argument") << QByteArray("a\n{\n\tspawn\n\t{\n\t\tgotomarker m|1\n\t}\n}\n") << "argument 1" << true << "gotomarker" << "markername ai_marker";
        QTest::newRow("the place of a first argument") << QByteArray("a\n{\n\tspawn\n\t{\n\t\tgotomarker |\n\t}\n}\n") << "argument 1" << false << "gotomarker" << "markername ai_marker";
        // The action's name holds index 0 and player index 1, so the empty place after the blank
        // is 2, and its slot is known before anything is typed there.
        QTest::newRow("the place of a second argument") << QByteArray("a\n{\n\tspawn\n\t{\n\t\ttrigger player |\n\t}\n}\n") << "argument 2" << false << "trigger" << "event trigger_event";
        QTest::newRow("a quoted argument") << QByteArray("a\n{\n\tspawn\n\t{\n\t\tgotocast \"na|zi\"\n\t}\n}\n") << "argument 1" << true << "gotocast" << "ainame ainame";
        // An action outside the vocabulary still has its words counted, but there is no info to
        // name it, so the action column is empty.
        QTest::newRow("an unknown action") << QByteArray("a\n{\n\tspawn\n\t{\n\t\tdance wi|ldly\n\t}\n}\n") << "argument 1" << true << "" << "";
        QTest::newRow("a comment after an action") << QByteArray("a\n{\n\tspawn\n\t{\n\t\twait 5 // lo|ng\n\t}\n}\n") << "none 0" << false << "" << "";
        QTest::newRow("a block comment") << QByteArray("a\n{\n/* a |\n}\n*/ }\n") << "none 0" << false << "" << "";
        // Inside the attributes block the key fov is word 0 and its value 90 is word 1.
        QTest::newRow("an attribute") << QByteArray("a\n{\n\tattributes\n\t{\n\t\tfov 9|0\n\t}\n}\n") << "attribute 1" << true << "" << "";
        QTest::newRow("a header's second name") << QByteArray("guard_1 gua|rd_2\n{\n}\n") << "block 1" << true << "" << "";
        // A header runs on over line ends until its brace, so a name on the second line continues
        // the count instead of starting a new block.
        QTest::newRow("a header's name on its next line") << QByteArray("guard_1\ngua|rd_2\n{\n}\n") << "block 1" << true << "" << "";
        QTest::newRow("where one more name goes") << QByteArray("guard_1 guard_2 |\n{\n}\n") << "block 2" << false << "" << "";
        // clang-format on
    }

    void whatStandsThere() {
        QFETCH(QByteArray, text);
        QFETCH(QString, role);
        QFETCH(bool, onWord);
        QFETCH(QString, action);
        QFETCH(QString, slot);
        // Each row needs a '|'. Its index becomes the caret's offset once the mark is removed:
        // "sold|ier" gives 4, between d and i.
        const qsizetype caret = text.indexOf('|');
        text.remove(caret, 1);
        const std::string bytes(text.constData(), std::size_t(text.size()));
        const velmo::ScriptModel model =
            velmo::ReadScript(bytes, ScriptKind::Ai, velmo::Dialect::Extended);
        const Position position =
            velmo::PositionAt(model, velmo::Dialect::Extended, std::size_t(caret));
        QCOMPARE(RoleName(position.role) + ' ' + QString::number(position.index), role);
        QCOMPARE(position.OnWord(), onWord);
        // info is null where no known action applies. The null QString made for that compares
        // equal to the row's empty text.
        QCOMPARE(position.info ? QString::fromLatin1(position.info->name.data(),
                                                     qsizetype(position.info->name.size()))
                               : QString(),
                 action);
        // An empty slot column skips this check; it does not claim that the slot is null.
        if (!slot.isEmpty()) {
            QVERIFY(position.slot != nullptr);
            QCOMPARE(QString::fromLatin1(position.slot->name.data(),
                                         qsizetype(position.slot->name.size())) +
                         ' ' + QString::fromStdString(velmo::KindText(*position.slot)),
                     slot);
        }
    }

    // A caret in virtual space past the line's end stands after blanks.
    void pastTheWordAtTheLineEnd() {
        const std::string bytes = "a\n{\n\tspawn\n\t{\n\t\tgotomarker\n\t}\n}\n";
        const velmo::ScriptModel model = velmo::ReadScript(bytes, ScriptKind::Ai);
        // The name gotomarker is 10 characters long, so end is the offset of the line break right
        // after it.
        const std::size_t end = bytes.find("gotomarker") + 10;
        // A caret touching the end of a word still belongs to that word.
        QCOMPARE(velmo::PositionAt(model, velmo::Dialect::Extended, end).role,
                 Position::Role::ActionName);
        // The offset is the same; only the last argument differs. It moves the answer from the
        // name on to argument 1, as if a blank had been typed.
        const Position past = velmo::PositionAt(model, velmo::Dialect::Extended, end, true);
        QCOMPARE(past.role, Position::Role::Argument);
        QCOMPARE(past.index, 1u);
        QVERIFY(past.slot != nullptr);
    }

    void typedPartStopsAtTheCaret() {
        const std::string bytes = "a\n{\n\tspawn\n\t{\n\t\tgotocast \"nazi\"\n\t}\n}\n";
        const velmo::ScriptModel model = velmo::ReadScript(bytes, ScriptKind::Ai);
        // Two characters into the word, the caret stands between "na" and "zi".
        const std::size_t caret = bytes.find("nazi") + 2;
        const Position position = velmo::PositionAt(model, velmo::Dialect::Extended, caret);
        // The typed part leaves out both the opening quote and the rest of the word; inQuote tells
        // separately that a quote is open.
        QCOMPARE(velmo::TypedPart(model, position), std::string_view("na"));
        QVERIFY(position.inQuote);
    }
};

QTEST_APPLESS_MAIN(PositionTest)
#include "PositionTest.moc"
