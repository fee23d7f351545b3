/*
 * Checks the functions that work out what Tab, Shift+Tab, Enter, Backspace and the trimming of
 * blanks do to one script line, on plain strings without an editor widget. A table row holds a
 * line in caret notation; Parse turns it into bytes and a column, the tested function returns a
 * LineEdit, and Apply carries the edit out and writes the result back in the same notation. Lines
 * above the caret come from a Document, which hands out views into its own strings and so must
 * outlive the call. Columns count from 0 in the code, from 1 in the row names.
 */
#include "editing/Indentation.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace velmo;

namespace {

// A caret line in the tables: "|" marks the caret; "~" before a final "|"
// stands for virtual space past the line end. "\t" is a tab.
struct CaretLine {
    // The bytes that are really in the line, with the caret mark and the virtual space taken out.
    std::string text;
    // Counted in columns, not bytes, and may lie beyond the end of the text: "a~~|" has one byte
    // but column 3.
    int column = 0;
};

// The notation must hold a "|"; the first one is taken as the caret, so a line under test cannot
// contain that character as text.
CaretLine Parse(const QByteArray& notation) {
    const qsizetype bar = notation.indexOf('|');
    qsizetype virtualSpace = 0;
    // Only an unbroken run of "~" directly left of the bar counts as virtual space; a "~" anywhere
    // else stays in the text.
    while (virtualSpace < bar && notation[bar - 1 - virtualSpace] == '~')
        ++virtualSpace;
    QByteArray text = notation;
    // One call removes the run and the bar together, as they are neighbours. Text after the bar
    // closes up to the text before it.
    text.remove(bar - virtualSpace, virtualSpace + 1);
    const std::string bytes = text.toStdString();
    // The offset is turned into a column first, since a tab before the caret is wider than one
    // byte; virtual space then adds one column per "~". For "ab \t~~|" that is 8 + 2 = 10.
    return {bytes, ColumnAt(bytes, std::size_t(bar - virtualSpace)) + int(virtualSpace)};
}

// The reverse of Parse. A caret at or past the line's width is padded with one "~" per missing
// column, none when it stands exactly at the end.
QByteArray Show(const std::string& text, int column) {
    const int width = LineWidth(text);
    QByteArray shown = QByteArray::fromStdString(text);
    if (column >= width)
        return shown + QByteArray(column - width, '~') + '|';
    // A column inside a tab gives the tab's own offset, so such a caret is shown in front of the
    // tab and looks the same as one that really stands there.
    shown.insert(qsizetype(OffsetAtColumn(text, column)), '|');
    return shown;
}

// The caret line after `edit`, in the same notation.
QByteArray Apply(const CaretLine& line, const LineEdit& edit) {
    // Works on a copy, and ignores line.column: the caret shown is the one the edit asks for,
    // measured in the text after the replacement.
    std::string text = line.text;
    text.replace(edit.from, edit.to - edit.from, edit.insert);
    return Show(text, edit.caretColumn);
}

// Keeps the order, so the last entry is the line directly above the caret's.
std::vector<std::string> Lines(const QByteArrayList& above) {
    std::vector<std::string> lines;
    for (const QByteArray& line : above)
        lines.push_back(line.toStdString());
    return lines;
}

// The lines above, then a line for the caret's own (which the rules never
// read through the source).
struct Document {
    // Owns the text that the views from source() point into.
    std::vector<std::string> lines;
    // The index just past the last line above, which makes the caret's line the next one. With no
    // lines above it is 0, the first line.
    int caretLine() const { return int(lines.size()); }
    LineSource source() const {
        // Captures this, so the Document may not be moved or destroyed while the source is in use.
        // at() throws for an index out of range, and the caret's own line is out of range here: a
        // rule that asked for it would fail its test instead of reading something wrong.
        return [this](int line) { return std::string_view(lines.at(std::size_t(line))); };
    }
};

} // namespace

class IndentationTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs columns() once for each row added here. The column names and types must agree
    // with the QFETCH lines, which look them up by name at run time.
    void columns_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("column");
        // clang-format off
        QTest::newRow("plain bytes")            << QByteArray("abc") << 2 << 2;
        // The tab starts at column 2 and reaches to the next stop, so the offset after it, 3, is
        // column 8.
        QTest::newRow("a tab to the next stop") << QByteArray("ab\tc") << 3 << 8;
        // A tab that starts on a stop is a full 8 columns wide, never empty: two of them end at
        // 16.
        QTest::newRow("a tab on a stop")        << QByteArray("\t\tx") << 2 << 16;
        // Bytes above 127 are not joined into characters: two bytes take columns 0 and 1, and the
        // tab then runs from 2 to 8.
        QTest::newRow("8-bit bytes, one each")  << QByteArray("\xe9\xff\t") << 3 << 8;
        // clang-format on
    }
    void columns() {
        QFETCH(QByteArray, line);
        QFETCH(int, offset);
        QFETCH(int, column);
        const std::string text = line.toStdString();
        QCOMPARE(ColumnAt(text, std::size_t(offset)), column);
        // The way back must give the same offset, which holds for columns where a byte begins or
        // the line ends.
        QCOMPARE(int(OffsetAtColumn(text, column)), offset);
    }

    void offsetInsideATab() {
        // Columns inside a tab give the tab; beyond the line, its end.
        QCOMPARE(OffsetAtColumn("a\tb", 5), std::size_t(1));
        // A column past the end is cut down to the line's length, 3 bytes here, so the result can
        // be used as an offset into the text.
        QCOMPARE(OffsetAtColumn("a\tb", 40), std::size_t(3));
        // Blanks and tabs are measured together: two blanks, a tab to column 8, one more blank
        // make 9.
        QCOMPARE(IndentationOf("  \t x"), 9);
        // A line of nothing but blanks counts in full, up to its end.
        QCOMPARE(IndentationOf(" \t "), 9);
        QCOMPARE(PreviousTabStop(0), 0);
        // Both tab stop functions leave a stop they are already on: 8 goes back to 0 and forward
        // to 16. Only column 0 stays put, having nothing before it.
        QCOMPARE(PreviousTabStop(8), 0);
        QCOMPARE(PreviousTabStop(9), 8);
        QCOMPARE(NextTabStop(8), 16);
    }

    // Tab with nothing selected.
    void smartTab_data() {
        QTest::addColumn<QByteArrayList>("above");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QByteArray>("after");
        // clang-format off
        QTest::newRow("next tab stop")                 << QByteArrayList{} << QByteArray("ab|c") << false << QByteArray("ab      |c");
        // Words above start at columns 0 and 4. From column 0 the target has to be further right,
        // so it is 4.
        QTest::newRow("below the next word above")     << QByteArrayList{"abc def"} << QByteArray("|x") << false << QByteArray("    |x");
        // Column 2 lies inside "abc"; the next word start above is 4, so two blanks are added.
        QTest::newRow("from inside a word above")      << QByteArrayList{"abc def ghi"} << QByteArray("ab|") << false << QByteArray("ab  |");
        // Word starts are compared by column, not by byte: "b" is byte 2 but column 8.
        QTest::newRow("words after a tab above")       << QByteArrayList{"a\tb"} << QByteArray("|") << false << QByteArray("        |");
        // "ab" has no word beyond column 3, so the search goes on to the line above it, where
        // "def" starts at column 5.
        QTest::newRow("a short line above is passed")  << QByteArrayList{"abc  def", "ab"} << QByteArray("abc|") << false << QByteArray("abc  |");
        QTest::newRow("no word start above: tab stop") << QByteArrayList{"abcdefghijkl"} << QByteArray("ab|") << false << QByteArray("ab      |");
        // The edit fills the virtual space as well: column 3 to the stop at 8, which gives seven
        // real blanks after "a".
        QTest::newRow("from virtual space")            << QByteArrayList{} << QByteArray("a~~|") << false << QByteArray("a       |");
        QTest::newRow("trimming: beyond the text")     << QByteArrayList{} << QByteArray("ab|") << true << QByteArray("ab~~~~~~|");
        // With trimming the blanks right of the caret are removed too, and the caret stands at
        // column 8 without any text under it.
        QTest::newRow("trimming: trailing blanks go")  << QByteArrayList{} << QByteArray("ab|  ") << true << QByteArray("ab~~~~~~|");
        // Trimming changes nothing when text follows the caret, since that text can only be moved
        // by real blanks.
        QTest::newRow("trimming: text follows")        << QByteArrayList{} << QByteArray("ab|c") << true << QByteArray("ab      |c");
        QTest::newRow("trimming: from virtual space")  << QByteArrayList{} << QByteArray("~~~~~~~~~|") << true << QByteArray("~~~~~~~~~~~~~~~~|");
        // clang-format on
    }
    void smartTab() {
        QFETCH(QByteArrayList, above);
        QFETCH(QByteArray, before);
        QFETCH(bool, trim);
        QFETCH(QByteArray, after);
        const Document document{Lines(above)};
        const CaretLine line = Parse(before);
        QCOMPARE(Apply(line, SmartTab(document.source(), document.caretLine(), line.text,
                                      line.column, trim)),
                 after);
    }

    // Shift+Tab with nothing selected.
    void unindent_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("unindentsLine");
        QTest::addColumn<QByteArray>("after");
        // Twelve columns of virtual space, between the stops at 8 and 16, so a step back has to
        // land on 8 and not on 4.
        const QByteArray twelve(12, '~');
        // clang-format off
        QTest::newRow("virtual indentation: previous tab stop")    << twelve + '|' << true << QByteArray("~~~~~~~~|");
        QTest::newRow("virtual indentation at column 5")           << QByteArray("~~~~|") << true << QByteArray("|");
        QTest::newRow("virtual space after text")                  << QByteArray("abc~~~~~~~~~~~~~~~~~|") << true << QByteArray("abc~~~~~~~~~~~~~|");
        // Here the caret is at column 14 and the line has 12 real blanks. The caret goes to the
        // stop at 8, and the blanks beyond it are deleted.
        QTest::newRow("virtual past blanks: the line unindents")   << QByteArray("            ~~|") << true << QByteArray("        |");
        // The line loses one tab width wherever the caret stands in the blanks: 12 become 4, and
        // the caret ends up in front of the text.
        QTest::newRow("in the leading blanks: one tab width less") << QByteArray("     |       ab") << true << QByteArray("    |ab");
        // The indentation is 10 columns wide, so 2 remain. The tab cannot be shortened and gives
        // way to blanks.
        QTest::newRow("a tab in the leading blanks")               << QByteArray("\t  |x") << true << QByteArray("  |x");
        QTest::newRow("at column 1")                               << QByteArray("|ab") << true << QByteArray("|ab");
        // Within the text nothing is deleted; only the caret moves, from column 10 to 8.
        QTest::newRow("in the text: previous tab stop")            << QByteArray("abcdefghij|x") << true << QByteArray("abcdefgh|ijx");
        // The same place as in the unindenting rows, but with unindentsLine off the blanks stay
        // and only the caret moves from 10 to 8.
        QTest::newRow("caret only: in the leading blanks")         << QByteArray("          |ab") << false << QByteArray("        |  ab");
        QTest::newRow("caret only: virtual space")                 << twelve + '|' << false << QByteArray("~~~~~~~~|");
        // clang-format on
    }
    void unindent() {
        QFETCH(QByteArray, before);
        QFETCH(bool, unindentsLine);
        QFETCH(QByteArray, after);
        const CaretLine line = Parse(before);
        QCOMPARE(Apply(line, Unindent(line.text, line.column, unindentsLine)), after);
    }

    // A line of a selected block, indented and unindented by one step: what
    // the line had stays, one step comes or goes.
    void blockLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("indented");     // with spaces
        QTest::addColumn<QByteArray>("indentedTabs"); // with tabs
        QTest::addColumn<QByteArray>("unindented");
        // The strings in this table hold real tab characters, not "\t". Turning them into blanks,
        // as some editors do on saving, would change what the rows test.
        const QByteArray eight(8, ' ');
        // clang-format off
        QTest::newRow("a line's own tab stays")  << QByteArray("	spawn")      << eight + "	spawn" << QByteArray("		spawn")   << QByteArray("spawn");
        QTest::newRow("two tabs")                << QByteArray("		x")        << eight + "		x"   << QByteArray("			x")     << QByteArray("	x");
        QTest::newRow("blanks")                  << QByteArray("    x")        << eight + "    x"   << QByteArray("	    x")     << QByteArray("x");
        // Unindenting takes away at most one tab width: 12 blanks leave 4.
        QTest::newRow("blanks past a tab width") << QByteArray("            x") << eight + "            x" << QByteArray("	            x") << QByteArray("    x");
        // Two blanks and the tab after them fill one tab width together, so they go as one step
        // and the second tab stays.
        QTest::newRow("blanks ending in a tab")  << QByteArray("  		x")      << eight + "  		x" << QByteArray("	  		x")   << QByteArray("	x");
        QTest::newRow("no indentation")          << QByteArray("x y")          << eight + "x y"     << QByteArray("	x y")       << QByteArray("x y");
        QTest::newRow("an empty line stays")     << QByteArray()               << QByteArray()      << QByteArray()              << QByteArray();
        // clang-format on
    }
    void blockLines() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, indented);
        QFETCH(QByteArray, indentedTabs);
        QFETCH(QByteArray, unindented);
        // Applies the edit without showing a caret, as this test compares the text alone.
        const auto apply = [&](const LineEdit& edit) {
            std::string text = line.toStdString();
            text.replace(edit.from, edit.to - edit.from, edit.insert);
            return QByteArray::fromStdString(text);
        };
        QCOMPARE(apply(IndentLine(line.toStdString(), IndentWith::Spaces)), indented);
        QCOMPARE(apply(IndentLine(line.toStdString(), IndentWith::Tabs)), indentedTabs);
        QCOMPARE(apply(UnindentLine(line.toStdString())), unindented);
    }

    // With tabs on: Tab and the indentation of a new line put tabs up to the
    // last tab stop, blanks after it.
    void indentWithTabs_data() {
        QTest::addColumn<QByteArrayList>("above");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("tab"); // after Tab
        QTest::addColumn<QByteArray>(
            "newLine"); // the new line after Enter, `before` after the caret
        // clang-format off
        QTest::newRow("to a tab stop")             << QByteArrayList{}          << QByteArray("|x")   << QByteArray("	|x")        << QByteArray("|x");
        // "abc" above starts at column 11, past the stop at 8: one tab, then three blanks. The new
        // line's indentation is made in the same way.
        QTest::newRow("below a word above")        << QByteArrayList{"	   abc def"} << QByteArray("|x") << QByteArray("	   |x") << QByteArray("	   |x");
        // From column 2 a single tab is enough to reach the stop at 8. A new line has no line
        // above to follow here and stays at column 0.
        QTest::newRow("from inside the first stop") << QByteArrayList{}         << QByteArray("ab|c") << QByteArray("ab	|c")      << QByteArray("|abc");
        QTest::newRow("two stops above")           << QByteArrayList{"		y"}   << QByteArray("|z")   << QByteArray("		|z")      << QByteArray("		|z");
        // What counts is the width above, not its bytes: ten blanks come out as a tab and two
        // blanks.
        QTest::newRow("blanks above become tabs")  << QByteArrayList{"          y"} << QByteArray("|z") << QByteArray("	  |z")    << QByteArray("	  |z");
        // clang-format on
    }
    void indentWithTabs() {
        QFETCH(QByteArrayList, above);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, tab);
        QFETCH(QByteArray, newLine);
        const Document document{Lines(above)};
        const CaretLine line = Parse(before);
        QCOMPARE(Apply(line, SmartTab(document.source(), document.caretLine(), line.text,
                                      line.column, false, IndentWith::Tabs)),
                 tab);
        // After Enter the new line begins with the text that followed the caret, so the same text
        // is used again with the caret at column 0.
        const CaretLine rest{std::string(line.text), 0};
        QCOMPARE(Apply(rest, IndentNewLine(document.source(), document.caretLine(), rest.text,
                                           false, IndentWith::Tabs)),
                 newLine);
    }

    // Backspace with nothing selected; "-" for an ordinary Backspace.
    void smartBackspace_data() {
        QTest::addColumn<QByteArrayList>("above");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // clang-format off
        QTest::newRow("back to the indentation above")  << QByteArrayList{"  a", "      b"} << QByteArray("      |") << QByteArray("  |");
        // The line of eight blanks is skipped; the nearest line with text and less indentation
        // than column 4 is at 2.
        QTest::newRow("blank lines above are passed")   << QByteArrayList{"  a", "        "} << QByteArray("    |x") << QByteArray("  |x");
        QTest::newRow("no line indented less: column 1") << QByteArrayList{"    a"} << QByteArray("    |") << QByteArray("|");
        QTest::newRow("virtual indentation")            << QByteArrayList{"a", "    b"} << QByteArray("~~~~|") << QByteArray("|");
        // The line right above is at 8, no less than the caret, so the search goes on to "  a" at
        // 2.
        QTest::newRow("virtual indentation, deeper")    << QByteArrayList{"  a", "        b"} << QByteArray("~~~~~~~~|") << QByteArray("~~|");
        QTest::newRow("virtual space past blanks")      << QByteArrayList{"  a"} << QByteArray("  ~~~|") << QByteArray("  |");
        QTest::newRow("virtual past more blanks")       << QByteArrayList{"  a"} << QByteArray("      ~~|") << QByteArray("  |");
        // The target, column 4, falls inside the first tab. Both tabs go and four blanks take
        // their place.
        QTest::newRow("a tab spanning the target")      << QByteArrayList{"    a"} << QByteArray("\t\t|") << QByteArray("    |");
        // In this row and the two after it SmartBackspace returns no edit, which leaves the key to
        // the ordinary Backspace.
        QTest::newRow("text left of the caret")         << QByteArrayList{"a"} << QByteArray("  x|") << QByteArray("-");
        QTest::newRow("virtual space after text")       << QByteArrayList{"a"} << QByteArray("x~~~|") << QByteArray("-");
        QTest::newRow("at column 1")                    << QByteArrayList{"a"} << QByteArray("|  x") << QByteArray("-");
        // clang-format on
    }
    void smartBackspace() {
        QFETCH(QByteArrayList, above);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const Document document{Lines(above)};
        const CaretLine line = Parse(before);
        const std::optional<LineEdit> edit =
            SmartBackspace(document.source(), document.caretLine(), line.text, line.column);
        QCOMPARE(edit ? Apply(line, *edit) : QByteArray("-"), after);
    }

    // After Enter: the new line holds what followed the caret.
    void newLine_data() {
        QTest::addColumn<QByteArrayList>("above");
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QByteArray>("after");
        // clang-format off
        QTest::newRow("the indentation above")            << QByteArrayList{"    x"} << QByteArray() << false << QByteArray("    |");
        // Trimming is on, yet the blanks are real, as the moved "y" needs them to stand at column
        // 4.
        QTest::newRow("before the moved text")            << QByteArrayList{"    x"} << QByteArray("y") << true << QByteArray("    |y");
        QTest::newRow("tabs count as their width")        << QByteArrayList{"\t x"} << QByteArray("y") << false << QByteArray("         |y");
        QTest::newRow("trimming: virtual indentation")    << QByteArrayList{"    x"} << QByteArray() << true << QByteArray("~~~~|");
        // Lines without text tell nothing about the indentation when trimming empties them, so
        // they are passed over up to "  x".
        QTest::newRow("trimming: blank lines are passed") << QByteArrayList{"  x", "", "      "} << QByteArray() << true << QByteArray("~~|");
        // Without trimming the empty line above counts as it stands, and the indentation is 0.
        QTest::newRow("no trimming: the line above only") << QByteArrayList{"  x", ""} << QByteArray() << false << QByteArray("|");
        QTest::newRow("first line")                       << QByteArrayList{} << QByteArray("y") << false << QByteArray("|y");
        // clang-format on
    }
    void newLine() {
        QFETCH(QByteArrayList, above);
        QFETCH(QByteArray, rest);
        QFETCH(bool, trim);
        QFETCH(QByteArray, after);
        const Document document{Lines(above)};
        // The column is a filler: IndentNewLine takes no caret, and Apply uses the one in the
        // edit.
        const CaretLine line{rest.toStdString(), 0};
        QCOMPARE(
            Apply(line, IndentNewLine(document.source(), document.caretLine(), line.text, trim)),
            after);
    }

    // Trimming an edited line: the caret keeps its column.
    void trimming_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // clang-format off
        QTest::newRow("blanks after the text")        << QByteArray("ab  |") << QByteArray("ab~~|");
        QTest::newRow("a tab is as wide as it shows") << QByteArray("\t|") << QByteArray("~~~~~~~~|");
        QTest::newRow("after text and a tab")         << QByteArray("abc\t|") << QByteArray("abc~~~~~|");
        // The caret is at column 3, one past "ab". All the blanks go, on both sides of it, and one
        // column of virtual space keeps it there.
        QTest::newRow("caret inside the blanks")      << QByteArray("ab |\t") << QByteArray("ab~|");
        QTest::newRow("caret in the text")            << QByteArray("a|b \t") << QByteArray("a|b");
        // The tab ends at 8 and the caret stands at 10, so eight columns of virtual space follow
        // "ab".
        QTest::newRow("caret in virtual space")       << QByteArray("ab \t~~|") << QByteArray("ab~~~~~~~~|");
        QTest::newRow("nothing to trim")              << QByteArray("a b|") << QByteArray("a b|");
        // clang-format on
    }
    void trimming() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const CaretLine line = Parse(before);
        QCOMPARE(Apply(line, TrimTrailingBlanks(line.text, line.column)), after);
    }

    // Space and Tab with trimming when only blanks follow the caret.
    void caretBeyondText_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("target");
        QTest::addColumn<QByteArray>("after"); // "-" when text follows
        // clang-format off
        QTest::newRow("at the line end")      << QByteArray("ab|") << 3 << QByteArray("ab~|");
        QTest::newRow("before blanks")        << QByteArray("ab|  ") << 3 << QByteArray("ab~|");
        QTest::newRow("in virtual space")     << QByteArray("ab~~|") << 5 << QByteArray("ab~~~|");
        // The trailing tab is dropped and the caret goes to 9, seven columns past the two letters.
        QTest::newRow("past a trailing tab")  << QByteArray("ab\t|") << 9 << QByteArray("ab~~~~~~~|");
        QTest::newRow("text follows")         << QByteArray("a|b") << 2 << QByteArray("-");
        // clang-format on
    }
    void caretBeyondText() {
        QFETCH(QByteArray, before);
        QFETCH(int, target);
        QFETCH(QByteArray, after);
        const CaretLine line = Parse(before);
        const std::optional<LineEdit> edit = CaretBeyondText(line.text, line.column, target);
        QCOMPARE(edit ? Apply(line, *edit) : QByteArray("-"), after);
    }

    // "grouped" is true where the deletion can leave blanks at the line end, so that trimming them
    // would be a second edit to undo together with it.
    void backspaceUndoGrouping_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("grouped");
        // clang-format off
        QTest::newRow("inside the text")          << QByteArray("abcd") << 2 << false << false;
        QTest::newRow("last character")           << QByteArray("abcd") << 4 << false << false;
        QTest::newRow("no blank before the last")  << QByteArray("a bc") << 4 << false << false;
        // Deleting "b" leaves "a ", whose blank is now at the line end.
        QTest::newRow("a blank before the last")  << QByteArray("a b") << 3 << false << true;
        // Only blanks follow the caret, so they are at the line end whatever is deleted before
        // them.
        QTest::newRow("blanks follow the caret")  << QByteArray("ab  ") << 2 << false << true;
        // A selection gives true even though this line has no blanks at all.
        QTest::newRow("a selection at the end")   << QByteArray("abc") << 3 << true << true;
        // clang-format on
    }
    void backspaceUndoGrouping() {
        QFETCH(QByteArray, line);
        QFETCH(int, offset);
        QFETCH(bool, selection);
        QFETCH(bool, grouped);
        QCOMPARE(
            BackspaceMayLeaveTrailingBlanks(line.toStdString(), std::size_t(offset), selection),
            grouped);
    }
};

// No application object is made, since these tests need neither widgets nor events.
QTEST_APPLESS_MAIN(IndentationTest)
#include "IndentationTest.moc"
