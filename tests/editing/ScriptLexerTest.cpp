#include "editing/ScriptLexer.h"
#include "editing/TwinStyles.h"
#include "tests/editing/FreshColouring.h"

#include <QRandomGenerator>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

#include <memory>

using velmo::RangeState;
using velmo::ScriptLexer;
using velmo::ScriptTokenizer;
using velmo::StyleId;
using velmo::test::Colouring;
using velmo::test::FreshColouring;
using Sci = QsciScintillaBase;

Q_DECLARE_METATYPE(velmo::StyleId)

namespace {

long Send(const QsciScintilla& editor, unsigned int message, long wParam = 0, long lParam = 0) {
    return editor.SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

// An 8-bit editor coloured by its own lexer.
struct Editor {
    Editor() {
        widget.setUtf8(false);
        widget.setLexer(lexer);
    }

    void setText(const QByteArray& text) {
        widget.SendScintilla(Sci::SCI_SETTEXT, static_cast<uintptr_t>(0), text.constData());
    }

    QByteArray text() const {
        const long length = Send(widget, Sci::SCI_GETLENGTH);
        QByteArray bytes(length + 1, '\0');
        widget.SendScintilla(Sci::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                             static_cast<void*>(bytes.data()));
        bytes.resize(length);
        return bytes;
    }

    void insert(long position, const QByteArray& bytes) {
        widget.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<uintptr_t>(position),
                             bytes.constData());
    }

    void remove(long position, long length) {
        Send(widget, Sci::SCI_DELETERANGE, position, length);
    }

    long positionOf(long line, long column = 0) const {
        return Send(widget, Sci::SCI_POSITIONFROMLINE, line) + column;
    }

    // Styles from the first unstyled position on, as painting would.
    void styleUpTo(long position) {
        Send(widget, Sci::SCI_COLOURISE, Send(widget, Sci::SCI_GETENDSTYLED), position);
    }
    void styleAll() { styleUpTo(-1); }

    QsciScintilla widget;
    ScriptLexer* lexer = new ScriptLexer(&widget);
};

// Compares the styles and end states of the lines [first, last] with a
// fresh colouring; by default, of every line the editor counts as styled.
bool MatchesFreshColouring(Editor& editor, QString* fault, long first = 0, long last = -1) {
    const QByteArray text = editor.text();
    const Colouring expected = FreshColouring(text);
    const long lineCount = Send(editor.widget, Sci::SCI_GETLINECOUNT);
    if (last < 0) {
        const long styled = Send(editor.widget, Sci::SCI_GETENDSTYLED);
        last = Send(editor.widget, Sci::SCI_LINEFROMPOSITION, styled) - (styled < text.size());
    }
    last = std::min(last, lineCount - 1);
    const long from = editor.positionOf(first);
    const long to = last + 1 < lineCount ? editor.positionOf(last + 1) : long(text.size());
    for (long position = from; position < to; ++position) {
        const int style = ScriptLexer::StyleAt(editor.widget, position);
        if (style != expected.styles.at(position)) {
            const long line = Send(editor.widget, Sci::SCI_LINEFROMPOSITION, position);
            *fault = QString("line %1, column %2: style %3 instead of %4 in \"%5\"")
                         .arg(line + 1)
                         .arg(position - editor.positionOf(line) + 1)
                         .arg(style)
                         .arg(int(expected.styles.at(position)))
                         .arg(editor.widget.text(int(line)).trimmed());
            return false;
        }
    }
    for (long line = first; line <= last; ++line)
        if (editor.lexer->endState(int(line)) != expected.ends[line]) {
            *fault = QString("line %1 ends in the wrong state").arg(line + 1);
            return false;
        }
    return true;
}

QByteArray Lines(const QByteArray& line, int count) {
    QByteArray result;
    for (int i = 0; i < count; ++i)
        result += line + '\n';
    return result;
}

} // namespace

class ScriptLexerTest : public QObject {
    Q_OBJECT

private slots:
    void stylesFollowTheScheme_data() {
        QTest::addColumn<StyleId>("style");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("font");
        const QColor text = QGuiApplication::palette().color(QPalette::Text);
        // clang-format off
        QTest::newRow("default") << StyleId::Default << text << "";
        QTest::newRow("New") << StyleId::New << QColor(0, 0, 255) << "bold";
        QTest::newRow("comment") << StyleId::Comment << QColor(0, 128, 128) << "italic underline";
        QTest::newRow("attributes") << StyleId::Attributes << QColor(128, 0, 128) << "bold";
        QTest::newRow("notrules") << StyleId::NotRules << QColor(128, 0, 128) << "bold";
        QTest::newRow("leader") << StyleId::Leader << QColor(128, 0, 128) << "bold";
        QTest::newRow("events") << StyleId::Events << QColor(255, 0, 255) << "bold";
        QTest::newRow("commands") << StyleId::Commands << QColor(255, 0, 0) << "bold";
        QTest::newRow("accum") << StyleId::Accum << QColor(0, 128, 128) << "bold italic underline";
        QTest::newRow("brush") << StyleId::Brush << QColor(0, 128, 128) << "bold italic";
        QTest::newRow("weapons") << StyleId::Weapons << QColor(128, 0, 0) << "";
        QTest::newRow("anim") << StyleId::Anim << QColor(0, 0, 255) << "bold";
        QTest::newRow("numbers") << StyleId::Numbers << QColor(0, 128, 128) << "bold";
        QTest::newRow("{}") << StyleId::Braces << QColor(0, 0, 255) << "bold";
        QTest::newRow("directive, the tokenizer's own") << StyleId::Directive << QColor(0xa0, 0x50, 0) << "bold";
        // clang-format on
    }

    // The editor's style of each number carries the scheme's colours and
    // font style on the editors' font.
    void stylesFollowTheScheme() {
        QFETCH(StyleId, style);
        QFETCH(QColor, colour);
        QFETCH(QString, font);
        Editor editor;
        const int number = static_cast<int>(style);
        auto bgr = [](const QColor& c) { return long(c.red() | c.green() << 8 | c.blue() << 16); };
        QCOMPARE(Send(editor.widget, Sci::SCI_STYLEGETFORE, number), bgr(colour));
        QCOMPARE(Send(editor.widget, Sci::SCI_STYLEGETBACK, number),
                 bgr(QGuiApplication::palette().color(QPalette::Base)));
        QStringList words;
        // QScintilla keeps the weight negated.
        if (std::abs(Send(editor.widget, Sci::SCI_STYLEGETWEIGHT, number)) >= QFont::Bold)
            words << "bold";
        if (Send(editor.widget, Sci::SCI_STYLEGETITALIC, number))
            words << "italic";
        if (Send(editor.widget, Sci::SCI_STYLEGETUNDERLINE, number))
            words << "underline";
        QCOMPARE(words.join(' '), font);
        const QFont base = velmo::ScriptTextFont();
        QCOMPARE(Send(editor.widget, Sci::SCI_STYLEGETSIZE, number), long(base.pointSize()));
        QByteArray family(256, '\0');
        editor.widget.SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<unsigned long>(number),
                                    static_cast<void*>(family.data()));
        QCOMPARE(QString::fromLatin1(family.constData()), base.family());
        QCOMPARE(editor.lexer->description(number).isEmpty(), false);
    }

    void edits_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QByteArray>("inserted");
        // clang-format off
        QTest::newRow("typing } in column 1 opens the range")
            << QByteArray("spawn\nsoldier1\nspawn\n{\nspawn\n") << 1 << 0 << 0 << QByteArray("}");
        QTest::newRow("deleting the } closes it")
            << QByteArray("spawn\n}soldier1\nspawn\n{\nspawn\n") << 1 << 0 << 1 << QByteArray();
        QTest::newRow("typing { at a line start ends the range early")
            << QByteArray("}\nsoldier1\nspawn\nwait\n{\nspawn\n") << 2 << 0 << 0 << QByteArray("{");
        QTest::newRow("deleting the { lets the range run on")
            << QByteArray("}\nsoldier1\n  {\nspawn\n}\nx\n{\nwait\n") << 2 << 2 << 1 << QByteArray();
        QTest::newRow("a { after a name does not end it")
            << QByteArray("}\nsoldier1\nspawn\n{\nspawn\n") << 1 << 8 << 0 << QByteArray(" {");
        QTest::newRow("a line break puts the { in column 1")
            << QByteArray("}\nsoldier1 {\nspawn\n{\nspawn\n") << 1 << 8 << 0 << QByteArray("\n");
        QTest::newRow("joining lines takes the { off column 1")
            << QByteArray("}\nsoldier1\n{\nspawn\n{\nwait\n") << 1 << 8 << 1 << QByteArray(" ");
        QTest::newRow("pasting a block with its own range")
            << QByteArray("spawn\nwait\n") << 1 << 0 << 0 << QByteArray("}\nname\n{\nspawn\n}\nname2\n");
        QTest::newRow("a comment mark changes nothing below")
            << QByteArray("spawn\n}\nx\n{\nwait\n") << 0 << 0 << 0 << QByteArray("//");
        QTest::newRow("typing at the end of the text, undone")
            << QByteArray("x {") << 0 << 3 << 0 << QByteArray("{");
        QTest::newRow("deleting the last line's text leaves it empty")
            << QByteArray("x\n}") << 1 << 0 << 1 << QByteArray();
        QTest::newRow("a line end inserted into a CR LF pair")
            << QByteArray("}\r\nx\r\n{\r\nspawn") << 1 << 2 << 0 << QByteArray("\r\n");
        QTest::newRow("carriage return line ends")
            << QByteArray("spawn\r\nsoldier1\r\nspawn\r\n{\r\nspawn\r\n") << 1 << 0 << 0 << QByteArray("}");
        // clang-format on
    }

    // After an edit the editor's styles and line states equal a fresh
    // colouring of the new text.
    void edits() {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, removed);
        QFETCH(QByteArray, inserted);
        // The text fits the shown editor, so each paint asks for all of it.
        Editor editor;
        editor.widget.resize(400, 300);
        editor.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.widget));
        editor.setText(text);
        editor.widget.repaint();
        QString fault;
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));

        const long position = editor.positionOf(line, column);
        if (removed > 0)
            editor.remove(position, removed);
        if (!inserted.isEmpty())
            editor.insert(position, inserted);
        QVERIFY(editor.text() != text);
        editor.widget.repaint();
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));

        editor.widget.undo();
        if (removed > 0 && !inserted.isEmpty())
            editor.widget.undo();
        QCOMPARE(editor.text(), text);
        editor.widget.repaint();
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));
    }

    // Lines that move up into the part coloured so far after lines above
    // them are deleted, or down out of it after lines are inserted, are
    // coloured when they are asked for.
    void linesMovingAcrossTheColouredPart_data() {
        QTest::addColumn<int>("removed");
        QTest::addColumn<QByteArray>("inserted");
        QTest::newRow("ten lines deleted") << 10 << QByteArray();
        QTest::newRow("ten lines inserted") << 0 << Lines("spawn", 10);
    }

    void linesMovingAcrossTheColouredPart() {
        QFETCH(int, removed);
        QFETCH(QByteArray, inserted);
        Editor editor;
        editor.setText(Lines("wait 2", 100));
        editor.styleUpTo(editor.positionOf(50));
        const long position = editor.positionOf(10);
        editor.remove(position, editor.positionOf(10 + removed) - position);
        editor.insert(position, inserted);
        editor.styleUpTo(editor.positionOf(20));
        QString fault;
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));
        editor.styleUpTo(editor.positionOf(70));
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));
    }

    // The editor never asks for an empty last line, so its state is set
    // with the line above it, however little of that line was asked for.
    void emptyLastLine() {
        Editor editor;
        editor.setText("x");
        editor.styleAll();
        editor.insert(1, "\n");
        editor.insert(0, "}");
        editor.styleUpTo(1);
        QCOMPARE(editor.lexer->endState(1), RangeState::New);
        QString fault;
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));
    }

    // In a shown editor only the painted lines are asked for; an edit that
    // changes the state at a line end still recolours the lines below it,
    // painted or not, and an edit that changes no state recolours one line.
    void shownEditorRecoloursBelowTheView() {
        Editor editor;
        editor.widget.resize(400, 200);
        editor.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.widget));
        // Three hundred block names between a "}" in column 1 and a "{".
        editor.setText("player\n{\n}\n" + Lines("soldier spawn", 300) + "{\nspawn\n" +
                       Lines("wait 1", 300));
        editor.styleAll();
        const long farLine = 200;
        const long farPosition = editor.positionOf(farLine, 8);
        QCOMPARE(Send(editor.widget, Sci::SCI_GETSTYLEAT, farPosition), long(StyleId::New));

        // Deleting the "}" turns the names into plain words and keywords.
        editor.remove(editor.positionOf(2), 1);
        editor.widget.repaint();
        QCOMPARE(Send(editor.widget, Sci::SCI_GETSTYLEAT, farPosition), long(StyleId::Events));
        QString fault;
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));
        QVERIFY(Send(editor.widget, Sci::SCI_GETENDSTYLED) > farPosition);

        // Typing it again makes them block names again.
        editor.insert(editor.positionOf(2), "}");
        editor.widget.repaint();
        QCOMPARE(Send(editor.widget, Sci::SCI_GETSTYLEAT, farPosition), long(StyleId::New));
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));

        // A letter typed at the top changes no line's state.
        const std::uint64_t before = editor.lexer->tokenizedLines();
        editor.insert(0, "x");
        editor.widget.repaint();
        QCOMPARE(editor.lexer->tokenizedLines() - before, std::uint64_t(1));
        editor.styleAll();
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));
    }

    // A shown editor that jumps to the end of a long script colours what it
    // shows at once; the lines it passed over are coloured when they come
    // into view, or when all the colours are asked for, and not before.
    void jumpToTheEnd() {
        Editor editor;
        editor.widget.resize(400, 200);
        editor.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.widget));
        editor.setText("player\n{\n" +
                       Lines("}\nsoldier\n{\n  spawn // x\n  {\n    wait 1\n  }", 1000));
        const std::uint64_t before = editor.lexer->tokenizedLines();
        Send(editor.widget, Sci::SCI_DOCUMENTEND);
        editor.widget.repaint();
        QVERIFY(editor.lexer->tokenizedLines() - before < 100);
        QVERIFY(editor.lexer->hasWaitingLines());
        auto visibleLinesMatch = [&](QString* fault) {
            const long top = Send(editor.widget, Sci::SCI_GETFIRSTVISIBLELINE);
            return MatchesFreshColouring(editor, fault, top,
                                         top + Send(editor.widget, Sci::SCI_LINESONSCREEN));
        };
        QString fault;
        QVERIFY2(visibleLinesMatch(&fault), qPrintable(fault));

        Send(editor.widget, Sci::SCI_SETFIRSTVISIBLELINE, 3500);
        editor.widget.repaint();
        QVERIFY2(visibleLinesMatch(&fault), qPrintable(fault));

        QTest::qWait(50);
        QVERIFY(editor.lexer->hasWaitingLines());
        QVERIFY(editor.lexer->tokenizedLines() - before < 200);
        editor.lexer->colourWaitingLines();
        QVERIFY(!editor.lexer->hasWaitingLines());
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));
    }

    // Edits, jumps and scrolls at random in a shown editor: after every paint
    // the shown lines are right, and once the waiting lines are done, all are.
    void randomEditsAndJumpsInAShownEditor() {
        static const char* const pieces[] = {"}", "{", "  {", "\n", "\n}\n", "spawn", "x", "// "};
        QRandomGenerator random(7031);
        Editor editor;
        editor.widget.resize(400, 200);
        editor.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.widget));
        editor.setText(Lines("}\nname\nx\n{\n  wait 1\n  {\n  }", 700));
        QString fault;
        for (int step = 0; step < 400; ++step) {
            const long length = Send(editor.widget, Sci::SCI_GETLENGTH);
            const long lines = Send(editor.widget, Sci::SCI_GETLINECOUNT);
            const long position = long(random.bounded(int(length) + 1));
            switch (random.bounded(8)) {
            case 0:
            case 1:
                editor.insert(position, pieces[random.bounded(int(std::size(pieces)))]);
                break;
            case 2:
                editor.remove(position, std::min<long>(length - position, random.bounded(1, 40)));
                break;
            case 3:
                editor.widget.undo();
                break;
            case 4:
                Send(editor.widget,
                     random.bounded(2) ? Sci::SCI_DOCUMENTEND : Sci::SCI_DOCUMENTSTART);
                break;
            case 5:
            case 6:
                Send(editor.widget, Sci::SCI_SETFIRSTVISIBLELINE, random.bounded(int(lines)));
                break;
            default:
                QCoreApplication::processEvents();
            }
            editor.widget.repaint();
            const long top = Send(editor.widget, Sci::SCI_GETFIRSTVISIBLELINE);
            QVERIFY2(MatchesFreshColouring(editor, &fault, top,
                                           top + Send(editor.widget, Sci::SCI_LINESONSCREEN)),
                     qPrintable(QString("step %1: %2").arg(step).arg(fault)));
        }
        editor.styleAll();
        editor.lexer->colourWaitingLines();
        QVERIFY(!editor.lexer->hasWaitingLines());
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));
    }

    // A long line whose words repeat is cut into pieces of twin styles,
    // which look as their styles do; one whose words do not repeat keeps
    // its styles. Read back, both have a fresh colouring's styles.
    void longLinesGetTwinsThatLookTheSame() {
        const QByteArray repeating = "alertentity soldier_12 { wait 5 } // " +
                                     QByteArray("wait for the patrol ").repeated(400);
        QByteArray unique = "trigger ";
        for (quint32 seed = 3; unique.size() < 6000;) {
            seed = seed * 1103515245 + 12345;
            unique += QByteArray::number(seed >> 8, 36) + ' ';
        }
        Editor editor;
        editor.setText("player\n{\n" + repeating + "\n" + unique + "\n}\n");
        editor.styleAll();
        QString fault;
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));

        auto twinsIn = [&](long line) {
            QSet<int> twins;
            for (long at = editor.positionOf(line); at < editor.positionOf(line + 1); ++at)
                if (const long style = Send(editor.widget, Sci::SCI_GETSTYLEAT, at);
                    style >= velmo::TwinOffset)
                    twins.insert(int(style));
            return twins;
        };
        const QSet<int> twins = twinsIn(2);
        QVERIFY(!twins.isEmpty());
        QVERIFY(twinsIn(3).isEmpty());
        for (const int twin : twins) {
            const int base = velmo::BaseStyle(twin);
            QVERIFY(base < velmo::TwinOffset);
            for (const unsigned int message :
                 {Sci::SCI_STYLEGETFORE, Sci::SCI_STYLEGETBACK, Sci::SCI_STYLEGETWEIGHT,
                  Sci::SCI_STYLEGETITALIC, Sci::SCI_STYLEGETUNDERLINE, Sci::SCI_STYLEGETSIZE,
                  Sci::SCI_STYLEGETEOLFILLED})
                QCOMPARE(Send(editor.widget, message, twin), Send(editor.widget, message, base));
            QByteArray twinFont(256, '\0'), baseFont(256, '\0');
            editor.widget.SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<unsigned long>(twin),
                                        static_cast<void*>(twinFont.data()));
            editor.widget.SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<unsigned long>(base),
                                        static_cast<void*>(baseFont.data()));
            QCOMPARE(twinFont, baseFont);
        }
    }

    // Edits in and around long lines of twins leave what a fresh colouring
    // gives, read back through the twins.
    void editsOfLongLinesMatchAFreshColouring() {
        static const char* const pieces[] = {"}", "{", " ", "\n", "spawn", "// ", "x", "wait 5 "};
        QRandomGenerator random(20250107);
        Editor editor;
        const QByteArray words = QByteArray("spawn wait 5 trigger alarm ").repeated(200);
        editor.setText("player\n{\n" + words + "\n}\nsoldier1\n// " + words + "\n{\n" + words +
                       "\n}\n");
        editor.styleAll();
        QVERIFY(Send(editor.widget, Sci::SCI_GETSTYLEAT, editor.positionOf(5, 40)) >=
                velmo::TwinOffset);
        QString fault;
        for (int step = 0; step < 300; ++step) {
            const long length = Send(editor.widget, Sci::SCI_GETLENGTH);
            const long position = long(random.bounded(int(length) + 1));
            const int action = random.bounded(4);
            if (action < 2)
                editor.insert(position, pieces[random.bounded(int(std::size(pieces)))]);
            else if (action < 3)
                editor.remove(position, std::min<long>(length - position, random.bounded(1, 40)));
            else
                editor.widget.undo();
            editor.styleAll();
            QVERIFY2(MatchesFreshColouring(editor, &fault),
                     qPrintable(QString("step %1: %2").arg(step).arg(fault)));
        }
    }

    void randomEditsMatchAFreshColouring_data() {
        QTest::addColumn<int>("notices");
        QTest::newRow("every notice") << int(Sci::SC_MODEVENTMASKALL);
        QTest::newRow("only those before a change")
            << int(Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE | Sci::SC_MOD_CHANGESTYLE);
    }

    // Edits of every kind at random places, a few at a time, with styling
    // up to random places in between as painting would do, never leave a
    // wrong style or line state behind, also when the editor sends none of
    // the notices after a change.
    void randomEditsMatchAFreshColouring() {
        QFETCH(int, notices);
        static const char* const pieces[] = {
            "}",  "{", " ", "\t",         "\n",  "\r\n",        "spawn", "wait",
            "//", "x", "1", "leader 0.5", "} a", "\n}\nname\n", "\n{\n",
        };
        QRandomGenerator random(20240611);
        Editor editor;
        Send(editor.widget, Sci::SCI_SETMODEVENTMASK, notices);
        editor.setText(Lines("player\n{\n}\nsoldier1\n{\n  spawn\n  {\n  }\n}\n" +
                                 Lines("wait 2", 10) + "}\nsoldier2\n{\n// x\n}",
                             8));
        QString fault;
        for (int step = 0; step < 1500; ++step) {
            for (int edit = random.bounded(1, 4); edit > 0; --edit) {
                const long length = Send(editor.widget, Sci::SCI_GETLENGTH);
                const long position = long(random.bounded(int(length) + 1));
                int action = random.bounded(12);
                // Keep the text between about one and three thousand bytes.
                if (length > 3000 && action < 6)
                    action += 6;
                else if (length < 1000 && action >= 6 && action < 10)
                    action -= 6;
                if (action < 4) {
                    editor.insert(position, pieces[random.bounded(int(std::size(pieces)))]);
                } else if (action < 6) {
                    // A copy of some of the text, as a paste would bring.
                    const long from = long(random.bounded(int(length) + 1));
                    editor.insert(position, editor.text().mid(from, random.bounded(1, 120)));
                } else if (action < 10) {
                    editor.remove(position, std::min<long>(length - position,
                                                           random.bounded(1, action < 8 ? 4 : 80)));
                } else if (action < 11) {
                    editor.widget.undo();
                } else {
                    editor.widget.redo();
                }
            }
            const long length = Send(editor.widget, Sci::SCI_GETLENGTH);
            const long styled = Send(editor.widget, Sci::SCI_GETENDSTYLED);
            editor.styleUpTo(std::min(length, styled + long(random.bounded(400))));
            QVERIFY2(MatchesFreshColouring(editor, &fault),
                     qPrintable(QString("step %1: %2").arg(step).arg(fault)));
        }
        editor.styleAll();
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));

        // What the lexer knows is in step with the text: a letter at a line
        // end, which changes no state, costs one line.
        const std::uint64_t before = editor.lexer->tokenizedLines();
        editor.insert(Send(editor.widget, Sci::SCI_GETLINEENDPOSITION, 0), "x");
        editor.styleAll();
        QCOMPARE(editor.lexer->tokenizedLines() - before, std::uint64_t(1));
        QVERIFY2(MatchesFreshColouring(editor, &fault), qPrintable(fault));
    }
};

QTEST_MAIN(ScriptLexerTest)
#include "ScriptLexerTest.moc"
