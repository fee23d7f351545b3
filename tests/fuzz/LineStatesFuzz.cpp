// Reads arbitrary bytes as a script text followed by a list of steps, and
// runs the steps on an editor simulated in plain memory that is coloured
// through LineStates as the lexer colours the real one: insertions,
// deletions and replacements of the whole text, requests for styles up to
// some place, and views painted anywhere (far jumps included). After every
// step, what counts as styled and current has the styles of a fresh
// colouring, and every end state that counts as known is right; at the end,
// once every waiting line is coloured and the rest asked for, all lines are
// current.
//
// Input: two bytes giving the text's length, the text, then steps of four
// bytes (what, where, how much, a byte of text), taking the inserted bytes
// from the input that follows.

#include "tests/editing/SimulatedEditor.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::size_t MaxText = 4096;
constexpr int MaxSteps = 300;

// Reads the input front to back; past its end every byte reads as 0.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    unsigned byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string_view bytes(std::size_t count) {
        count = std::min(count, size_ - std::min(at_, size_));
        const std::string_view result(reinterpret_cast<const char*>(data_) + at_, count);
        at_ += count;
        return result;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader input(data, size);
    const std::size_t length = (input.byte() << 8 | input.byte()) % MaxText;
    velmo::test::SimulatedEditor editor(input.bytes(length));
    for (int step = 0; step < MaxSteps && !input.done(); ++step) {
        const unsigned what = input.byte();
        const std::size_t textSize = editor.text().size();
        const std::size_t at = (input.byte() << 4 | input.byte()) % (textSize + 1);
        const unsigned amount = input.byte();
        switch (what % 6) {
        case 0:
            if (textSize < MaxText)
                editor.replace(at, 0, input.bytes(amount % 32 + 1));
            break;
        case 1:
            editor.replace(at, std::min<std::size_t>(textSize - at, amount % 64 + 1), {});
            break;
        case 2:
            editor.replace(at, std::min<std::size_t>(textSize - at, amount % 8),
                           input.bytes(amount % 16));
            break;
        case 3:
            editor.replace(0, textSize, input.bytes(amount * 8));
            break;
        case 4:
            editor.styleTo(std::min(textSize, editor.endStyled() + amount * 4));
            break;
        default: {
            const long top = editor.lineOf(at);
            editor.paint(top, top + static_cast<long>(amount % 40));
        }
        }
        FUZZ_CHECK(editor.check().empty());
    }
    editor.colourWaiting();
    editor.styleTo(editor.text().size());
    FUZZ_CHECK(editor.allCurrent());
    FUZZ_CHECK(editor.check().empty());
    return 0;
}
