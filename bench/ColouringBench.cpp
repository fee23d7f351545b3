// Speed of the syntax colouring: the tokenizer and the range-state pass
// alone on a large script, and how many lines the lexer tokenizes for edits
// at the top of a long script in a shown editor. The open and Ctrl+End of a
// long script against a bare QScintilla editor is in ScriptViewBench.cpp.
#include "bench/ScriptGenerator.h"
#include "editing/LineStates.h"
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
using velmo::bench::SplitLines;

namespace {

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

    // The pass that gives the start states of lines a jump of the view
    // passes over: it follows the range state through the line heads.
    std::string crlf;
    crlf.reserve(script.size() + lines.size());
    for (const char c : script) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    for (const std::string* text : {&script, static_cast<const std::string*>(&crlf)}) {
        double bestPass = 1e9;
        for (int round = 0; round < 5; ++round) {
            velmo::LineStates states;
            states.reset(static_cast<long>(lines.size()));
            QElapsedTimer timer;
            timer.start();
            states.followRangeState(static_cast<long>(lines.size()), *text);
            bestPass = std::min(bestPass, timer.nsecsElapsed() / 1e9);
        }
        std::printf("Range-state pass over the same lines (%s): %.1f ms: %.0f MB/s, %.1f x the "
                    "tokenizer's speed (best of 5)\n",
                    text == &script ? "LF" : "CR LF", bestPass * 1e3, text->size() / 1e6 / bestPass,
                    best / bestPass);
    }
}

// Loads the text into a shown editor, jumps to its end and paints.
void OpenAndJumpToEnd(QsciScintilla& editor, const std::string& text) {
    editor.SendScintilla(Sci::SCI_SETTEXT, static_cast<uintptr_t>(0), text.c_str());
    editor.SendScintilla(Sci::SCI_DOCUMENTEND);
    editor.repaint();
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
    TypingAtTheTop(FirstLines(script, lines), lines);
    return 0;
}
