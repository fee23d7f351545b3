// Find and replace on a 100,000-line pair in the real main window
// (offscreen), beside a plain editor: a bare QsciScintilla holding the same
// bytes and making the same Scintilla search calls. Each figure includes
// painting the editor afterwards, as the user sees the result.
#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "app/FindBar.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editing/ScriptEditor.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

using Sci = QsciScintillaBase;
using Clock = std::chrono::steady_clock;

// Lines in each of the two scripts. A multiple of ten keeps the last character block of the AI
// script whole.
constexpr int kLines = 100000;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double median = 0;
    double longest = 0;
};

// Only `step` is inside the clock; `prepare` puts the editor back to its starting state untimed.
// `rounds` must be at least 1, as the middle and last elements are read. With a single round the
// median and the longest are the same figure.
Figures Measure(int rounds, const std::function<void()>& prepare,
                const std::function<void()>& step) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        const Clock::time_point start = Clock::now();
        step();
        times.push_back(MillisecondsSince(start));
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// An AI script of character blocks, ten lines each. Every tenth line ends
// in "needle" (10,000 of them); line 10 alone holds "lonelyword".
QByteArray AiScript() {
    QByteArray script;
    for (int line = 0; line < kLines; ++line) {
        const QByteArray block = "soldier" + QByteArray::number(line / 10);
        switch (line % 10) {
        case 0:
            script += block;
            break;
        case 1:
        case 3:
            script += "{";
            break;
        case 2:
            script += "\tspawn";
            break;
        case 4:
            script += "\t\twalktomarker " + block + "_spot" + QByteArray::number(line % 7);
            break;
        case 5:
            script += "\t\ttrigger player " + block + "_done // needle";
            break;
        case 6:
            script += "\t\twait " + QByteArray::number(line % 500);
            break;
        case 7:
            script += "\t\tselectweapon weapon_mp40";
            break;
        case 8:
        case 9:
            script += "}";
            break;
        }
        // Counted from zero, this is the first line of the second block, "soldier1 // lonelyword".
        // It lies far above the caret line of the cases, so a search from there reaches it only by
        // wrapping around.
        if (line == 10)
            script += " // lonelyword";
        script += "\r\n";
    }
    return script;
}

// The other half of the pair, written beside the AI script under the same base name. It holds none
// of the searched words.
QByteArray LevelScript() {
    QByteArray script;
    for (int line = 0; line < kLines; ++line)
        script += "\taccum " + QByteArray::number(line % 8) + " inc 1 // level line\r\n";
    return script;
}

void Paint(QsciScintilla& editor) {
    // repaint() draws at once instead of queuing, so the drawing falls inside the timed step;
    // processEvents() then handles whatever the change left in the queue.
    editor.viewport()->repaint();
    QApplication::processEvents();
}

// The plain editor's Find Next: from the selection's end to the document's
// end, then from the top to the end of the line it started on; the match
// selected and scrolled into view.
void PlainFindNext(QsciScintilla& editor, const QByteArray& text, unsigned long flags) {
    // The later of caret and anchor is the selection's end whichever way it was made. Starting
    // there steps past the match selected by the previous call instead of finding it again.
    const long from = std::max(editor.SendScintilla(Sci::SCI_GETCURRENTPOS),
                               editor.SendScintilla(Sci::SCI_GETANCHOR));
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    editor.SendScintilla(Sci::SCI_SETSEARCHFLAGS, flags);
    editor.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), length);
    long start = editor.SendScintilla(Sci::SCI_SEARCHINTARGET, static_cast<uintptr_t>(text.size()),
                                      text.constData());
    // A negative result means no match down to the document's end. The second range runs to the
    // end of the starting line, not just to `from`, so a match that straddles the starting
    // position is found as well.
    if (start < 0) {
        const long line = editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, from);
        editor.SendScintilla(Sci::SCI_SETTARGETRANGE, 0UL,
                             editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line));
        start = editor.SendScintilla(Sci::SCI_SEARCHINTARGET, static_cast<uintptr_t>(text.size()),
                                     text.constData());
    }
    if (start < 0)
        return;
    const long end = editor.SendScintilla(Sci::SCI_GETTARGETEND);
    // The anchor goes to the match's start and the caret to its end, which is where the next call
    // resumes.
    editor.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(start), end);
    editor.SendScintilla(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(end), start);
}

// The plain editor's Replace All with the same searches, as one replacement
// of the span from the first match to the last.
int PlainReplaceAll(QsciScintilla& editor, const QByteArray& text, const QByteArray& replacement,
                    unsigned long flags) {
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    // The pointer stays valid only while the document is unchanged. The loop below therefore just
    // searches and collects, and the one edit comes after the last read through it.
    const auto* bytes =
        static_cast<const char*>(editor.SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    editor.SendScintilla(Sci::SCI_SETSEARCHFLAGS, flags);
    QByteArray result;
    long first = -1;
    long copied = 0;
    int count = 0;
    for (long from = 0;;) {
        editor.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), length);
        const long start = editor.SendScintilla(
            Sci::SCI_SEARCHINTARGET, static_cast<uintptr_t>(text.size()), text.constData());
        if (start < 0)
            break;
        const long end = editor.SendScintilla(Sci::SCI_GETTARGETEND);
        // Text before the first match stays in the document and is not copied, so copying starts
        // at the match itself.
        if (first < 0)
            first = copied = start;
        // For "a needle b needle c" and "pin", the first match is 2 to 8 and the second 11 to 17.
        // The result grows to "pin", then "pin b pin", and replaces positions 2 to 17.
        result.append(bytes + copied, start - copied);
        result.append(replacement);
        // The next search starts at the match's end, so the text must not match an empty stretch:
        // the position would never move on.
        copied = from = end;
        ++count;
    }
    // Without a match `first` is still -1 and no edit or undo step is made. Otherwise `copied` is
    // the end of the last match, which closes the replaced span.
    if (count > 0) {
        editor.SendScintilla(Sci::SCI_BEGINUNDOACTION);
        editor.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(first), copied);
        editor.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(result.size()),
                             result.constData());
        editor.SendScintilla(Sci::SCI_ENDUNDOACTION);
    }
    return count;
}

// The plain editor replacing match by match from `from` on: every
// replacement is a change notice of its own.
double PlainReplaceEach(QsciScintilla& editor, const QByteArray& text,
                        const QByteArray& replacement, long from, int matches) {
    const Clock::time_point start = Clock::now();
    editor.SendScintilla(Sci::SCI_SETSEARCHFLAGS, 0UL);
    editor.SendScintilla(Sci::SCI_BEGINUNDOACTION);
    for (int count = 0; count < matches; ++count) {
        // The length is read anew each time because every replacement changes it: "needle" to
        // "pin" takes away three bytes.
        editor.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(from),
                             editor.SendScintilla(Sci::SCI_GETLENGTH));
        if (editor.SendScintilla(Sci::SCI_SEARCHINTARGET, static_cast<uintptr_t>(text.size()),
                                 text.constData()) < 0)
            break;
        editor.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(replacement.size()),
                             replacement.constData());
        // After a replacement the target covers the new text, so its end is where the untouched
        // text begins and inserted text is never searched.
        from = editor.SendScintilla(Sci::SCI_GETTARGETEND);
    }
    editor.SendScintilla(Sci::SCI_ENDUNDOACTION);
    // Covers searching and replacing but no explicit repaint, unlike the figures from Measure.
    return MillisecondsSince(start);
}

struct Case {
    const char* what;
    QByteArray text;
    bool regularExpression = false;
    bool wholeWord = false;
    bool matchCase = false;
    int caretLine = 50000;
};

unsigned long PlainFlags(const Case& c) {
    unsigned long flags = 0;
    if (c.matchCase)
        flags |= Sci::SCFIND_MATCHCASE;
    // A regular expression takes precedence over whole word: with both set, the plain editor
    // searches without the word limit.
    if (c.regularExpression)
        flags |= Sci::SCFIND_REGEXP | Sci::SCFIND_CXX11REGEX;
    else if (c.wholeWord)
        flags |= Sci::SCFIND_WHOLEWORD;
    return flags;
}

// Fills the find bar that both findNext() and replaceAll() are run from, so it must come before
// either, and after the forms exist.
void SetSearch(const Case& c) {
    velmo::FindBar& bar = *Form1->FindBar1;
    bar.searchField->setText(QString::fromLatin1(c.text));
    bar.matchCase->setChecked(c.matchCase);
    bar.wholeWord->setChecked(c.wholeWord);
    bar.regularExpression->setChecked(c.regularExpression);
}

void Print(const char* what, const Figures& ours, const Figures& plain) {
    std::printf("%-46s ours %7.2f ms (longest %7.2f)   plain editor %7.2f ms (longest %7.2f)\n",
                what, ours.median, ours.longest, plain.median, plain.longest);
    // Flushed so that each figure shows as soon as it is measured, even when the output goes to a
    // file or pipe.
    std::fflush(stdout);
}

void FindNext(QsciScintilla& plain, const Case& c, int rounds) {
    ScriptEditor& editor = *Form1->SynEdit1;
    SetSearch(c);
    // Going to the line drops the selection the last round left; without this each round would
    // search on from the previous match. Painting here keeps the scroll back out of the timing.
    auto place = [&](QsciScintilla& e) {
        e.SendScintilla(Sci::SCI_GOTOLINE, static_cast<unsigned long>(c.caretLine));
        Paint(e);
    };
    const Figures ours = Measure(
        rounds, [&] { place(editor); },
        [&] {
            Form1->FindBar1->findNext();
            Paint(editor);
        });
    const Figures bare = Measure(
        rounds, [&] { place(plain); },
        [&] {
            PlainFindNext(plain, c.text, PlainFlags(c));
            Paint(plain);
        });
    Print(c.what, ours, bare);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTemporaryDir folder;
    // Set before the forms are created, so errors reported while they are built are printed too.
    velmo::SetErrorBoxSeam(
        [](const QString& text) { std::printf("error: %s\n", qPrintable(text)); });
    velmo::CreateForms();
    Form1->resize(1024, 768);
    QApplication::processEvents();

    const QString aiPath = QDir(folder.path()).filePath(QStringLiteral("big.ai"));
    const QByteArray ai = AiScript();
    for (const auto& [path, bytes] :
         {std::pair{aiPath, ai},
          std::pair{QDir(folder.path()).filePath(QStringLiteral("big.script")), LevelScript()}}) {
        // The file is closed at the end of each pass, so both are fully written before the button
        // below opens the pair.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    // Answers the file dialog with the AI script's path, so the click needs nobody to choose a
    // file.
    velmo::SetFileDialogSeam([aiPath](const velmo::FileDialog&) { return std::optional(aiPath); });
    Form1->RzButton1Click();
    ScriptEditor& editor = *Form1->SynEdit1;
    editor.setFocus();
    Form1->FindBar1->openFind();
    QApplication::processEvents();

    QsciScintilla plain;
    plain.setUtf8(false);
    plain.resize(editor.size());
    plain.show();
    // Taken from our editor after opening, so both sides search identical bytes. The widgets also
    // have the same size, which keeps the painted areas comparable.
    const QByteArray text = editor.bytes();
    plain.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.constData());
    QApplication::processEvents();

    std::printf("A pair of %d + %d lines, %.1f MB in the left editor.\n", kLines, kLines,
                ai.size() / 1e6);
    std::printf("Find Next, the median of many (the matches of the shown lines marked):\n");
    FindNext(plain, {"plain text, the next match 5 lines on", "needle"}, 200);
    FindNext(plain, {"plain text, match case", "needle", false, false, true}, 200);
    FindNext(plain, {"plain text, whole word", "needle", false, true}, 200);
    FindNext(plain, {"regex, the next match 5 lines on", "ne+dl\\w", true}, 200);
    FindNext(plain, {"regex, whole word", "ne+dl\\w", true, true}, 200);
    FindNext(plain, {"plain text, only match above: wraps around", "lonelyword"}, 30);
    FindNext(plain, {"plain text, match case, wraps around", "lonelyword", false, false, true}, 30);
    // With no match, both ranges are searched in full and the selection stays where it was.
    FindNext(plain, {"plain text, no match anywhere", "nowhere"}, 30);
    FindNext(plain, {"regex, only match above: wraps around", "lonely\\w+", true}, 10);
    FindNext(plain, {"regex, no match anywhere", "nowh\\w+", true}, 10);

    std::printf("Replace All of the 10,000 \"needle\" (one undo step), then its undo:\n");
    // Group 1 of "ne(e)dle" is "e", so "pin\1" comes out as "pine".
    for (const Case& c : {Case{"plain text", "needle"}, Case{"regex", "ne(e)dle", true}}) {
        SetSearch(c);
        Form1->FindBar1->replaceField->setText(c.regularExpression ? QStringLiteral("pin\\1")
                                                                   : QStringLiteral("pin"));
        int count = 0;
        // One round only: the first run uses up the matches, and a second would find nothing to
        // replace.
        const Figures ours = Measure(
            1, [] {},
            [&] {
                count = Form1->FindBar1->replaceAll();
                Paint(editor);
            });
        const Figures undo = Measure(
            1, [] {},
            [&] {
                // Timed, but also needed: it brings the "needle" texts back for the next case.
                editor.undo();
                Paint(editor);
            });
        const Figures bare = Measure(
            1, [] {},
            [&] {
                // This replacement is inserted literally, so the regex case passes "pine" already
                // expanded.
                PlainReplaceAll(plain, c.text,
                                c.regularExpression ? QByteArray("pine") : QByteArray("pin"),
                                PlainFlags(c));
                Paint(plain);
            });
        const Figures bareUndo = Measure(
            1, [] {},
            [&] {
                plain.undo();
                Paint(plain);
            });
        std::printf("%s: %d replaced\n", c.what, count);
        Print("  Replace All", ours, bare);
        Print("  Undo", undo, bareUndo);
    }
    // Each notice costs time growing with the change's distance from the
    // top: matches at the top, the middle and the end.
    std::printf("For comparison, the plain editor replacing match by match, 100 matches from\n");
    // Read after the undo, so it is the full length again. The last twentieth still holds about
    // 500 matches, enough for the 100 replaced.
    const long length = plain.SendScintilla(Sci::SCI_GETLENGTH);
    for (const auto& [where, from] : {std::pair{"the top", 0L}, std::pair{"the middle", length / 2},
                                      std::pair{"near the end", length - length / 20}}) {
        const double ms = PlainReplaceEach(plain, "needle", "pin", from, 100);
        std::printf("  %-14s %.2f ms each\n", where, ms / 100);
        // Restores the text so that the next starting position, worked out from the full length,
        // still points to the same place.
        plain.undo();
    }

    // The seams are cleared only after the forms are gone, so an error during their teardown is
    // still printed.
    velmo::DestroyForms();
    velmo::SetFileDialogSeam({});
    velmo::SetErrorBoxSeam({});
    return 0;
}
