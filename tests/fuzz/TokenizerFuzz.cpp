// Reads arbitrary bytes as a script file and colours every line in both
// start states, as the editors' lexer does, then checks the tokens: they
// cover the line exactly, in order, without overlap or empty tokens, with
// styles of the scheme; the end state is the line's fixed end state where
// it has one, its start state otherwise; and so the state at every line end
// of the file is that of the nearest line above with a fixed end state.

#include "core/ScriptFile.h"
#include "editing/ScriptTokenizer.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using velmo::RangeState;
using velmo::Token;

void CheckTokens(std::string_view line, const std::vector<Token>& tokens) {
    std::size_t covered = 0;
    for (const Token& token : tokens) {
        FUZZ_CHECK(token.start == covered);
        FUZZ_CHECK(token.length > 0);
        FUZZ_CHECK(static_cast<int>(token.style) < velmo::StyleCount);
        covered += token.length;
    }
    FUZZ_CHECK(covered == line.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const velmo::ScriptTokenizer& tokenizer = velmo::ScriptTokenizer::builtIn();
    // Left over from another line: tokenizing starts afresh.
    std::vector<Token> tokens(3, Token{7, 9, velmo::StyleId::Comment});
    std::vector<Token> again;

    RangeState state = RangeState::Main;
    RangeState nearestFixed = RangeState::Main;
    for (const std::string& line : velmo::SplitScriptLines(bytes)) {
        const std::optional<RangeState> fixed = tokenizer.fixedEndState(line);
        for (const RangeState start : {RangeState::Main, RangeState::New}) {
            const RangeState end = tokenizer.tokenizeLine(line, start, tokens);
            CheckTokens(line, tokens);
            FUZZ_CHECK(end == fixed.value_or(start));
            FUZZ_CHECK(tokenizer.tokenizeLine(line, start, again) == end);
            FUZZ_CHECK(again == tokens);
        }
        state = tokenizer.tokenizeLine(line, state, tokens);
        nearestFixed = fixed.value_or(nearestFixed);
        FUZZ_CHECK(state == nearestFixed);
    }
    return 0;
}
