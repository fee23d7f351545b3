// Speed of the syntax colouring: the tokenizer alone on a large script, and
// the lexer in a shown editor against the same editor without a lexer.
#include "bench/ScriptGenerator.h"
#include "editing/ScriptLexer.h"
#include "editing/ScriptTokenizer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using velmo::RangeState;
using velmo::ScriptLexer;
using velmo::ScriptTokenizer;
using velmo::Token;
using Sci = QsciScintillaBase;
using velmo::bench::FirstLines;
using velmo::bench::GenerateScript;

namespace {

std::vector<std::string_view> SplitLines(const std::string& text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.emplace_back(text.data() + start, end - start);
        start = end + 1;
    }
    return lines;
}

void TokenizerThroughput(const std::string& script) {
    const std::vector<std::string_view> lines = SplitLines(script);
    const ScriptTokenizer& tokenizer = ScriptTokenizer::builtIn();
    std::vector<Token> tokens;
    double best = 1e9;
    std::size_t tokenCount = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        RangeState state = RangeState::Main;
        std::size_t count = 0;
        for (const std::string_view line : lines) {
            state = tokenizer.tokenizeLine(line, state, tokens);
            count += tokens.size();
        }
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        tokenCount = count;
    }
    const double megabytes = script.size() / 1e6;
    std::printf("Tokenizer: %.1f MB, %zu lines, %zu tokens in %.1f ms: %.0f MB/s (best of 5)\n",
                megabytes, lines.size(), tokenCount, best * 1e3, megabytes / best);
}

// Loads the text into a shown editor, jumps to its end and paints; returns
// the milliseconds that takes.
double OpenAndJumpToEnd(QsciScintilla& editor, const std::string& text) {
    QElapsedTimer timer;
    timer.start();
    editor.SendScintilla(Sci::SCI_SETTEXT, static_cast<uintptr_t>(0), text.c_str());
    editor.SendScintilla(Sci::SCI_DOCUMENTEND);
    editor.repaint();
    return timer.nsecsElapsed() / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void EditorOpening(const std::string& text, int lines) {
    std::vector<double> plain;
    std::vector<double> coloured;
    for (int round = 0; round < 7; ++round) {
        {
            QsciScintilla editor;
            editor.setUtf8(false);
            editor.resize(800, 600);
            editor.show();
            QApplication::processEvents();
            plain.push_back(OpenAndJumpToEnd(editor, text));
        }
        {
            QsciScintilla editor;
            editor.setUtf8(false);
            editor.setLexer(new ScriptLexer(&editor));
            editor.resize(800, 600);
            editor.show();
            QApplication::processEvents();
            coloured.push_back(OpenAndJumpToEnd(editor, text));
        }
    }
    const double plainMs = Median(plain);
    const double colouredMs = Median(coloured);
    std::printf("Open %d lines (%.1f MB) and jump to the end, shown editor, median of 7:\n"
                "  without a lexer %.1f ms, with the lexer %.1f ms: ratio %.2f\n",
                lines, text.size() / 1e6, plainMs, colouredMs, colouredMs / plainMs);

    // The lines the jump passed over are coloured in idle steps afterwards.
    QsciScintilla editor;
    editor.setUtf8(false);
    auto* lexer = new ScriptLexer(&editor);
    editor.setLexer(lexer);
    editor.resize(800, 600);
    editor.show();
    QApplication::processEvents();
    OpenAndJumpToEnd(editor, text);
    int steps = 0;
    double total = 0;
    double longest = 0;
    while (lexer->hasWaitingLines()) {
        QElapsedTimer timer;
        timer.start();
        QApplication::processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        total += ms;
        longest = std::max(longest, ms);
        ++steps;
    }
    std::printf("  then the lines above the view: %d idle steps, %.1f ms in all, the longest "
                "%.2f ms\n",
                steps, total, longest);
}

void TypingAtTheTop(const std::string& text, int lines) {
    QsciScintilla editor;
    editor.setUtf8(false);
    auto* lexer = new ScriptLexer(&editor);
    editor.setLexer(lexer);
    editor.resize(800, 600);
    editor.show();
    QApplication::processEvents();
    OpenAndJumpToEnd(editor, text);
    editor.SendScintilla(Sci::SCI_DOCUMENTSTART);
    editor.repaint();

    auto type = [&](const char* what, long position, const char* bytes) {
        const std::uint64_t before = lexer->tokenizedLines();
        QElapsedTimer timer;
        timer.start();
        editor.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<uintptr_t>(position), bytes);
        editor.repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("  %s: %llu lines tokenized, %.2f ms with the repaint\n", what,
                    static_cast<unsigned long long>(lexer->tokenizedLines() - before), ms);
    };
    auto erase = [&](const char* what, long position) {
        const std::uint64_t before = lexer->tokenizedLines();
        editor.SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(position), 1L);
        editor.repaint();
        std::printf("  %s: %llu lines tokenized\n", what,
                    static_cast<unsigned long long>(lexer->tokenizedLines() - before));
    };
    std::printf("Typing at the top of the %d-line script (the view holds about %ld lines):\n",
                lines, editor.SendScintilla(Sci::SCI_LINESONSCREEN));
    type("a letter in line 1", 0, "x");
    const long line3 = editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, 2L);
    type("\"}\" in column 1 of line 3, opening the range", line3, "}");
    erase("deleting that \"}\" again", line3);
    // Line 12 holds the "{" after the first character's name.
    const long line12 = editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, 11L);
    erase("deleting the \"{\" after the first character's name", line12);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string script = GenerateScript(20 * 1000 * 1000);
    TokenizerThroughput(script);
    const int lines = 100000;
    const std::string opened = FirstLines(script, lines);
    EditorOpening(opened, lines);
    TypingAtTheTop(opened, lines);
    return 0;
}
