// Reads arbitrary bytes as a map and scans them with a front end that does
// nothing at its steps, then checks what must hold for every map: the lines
// lose only their line ends and are those of the byte-by-byte split, the
// lines noted as starting with a double quote are exactly those, every name
// comes from a key line of its kind, the clean-ups did their work, and the
// scanner agrees with the step-by-step reference scanner of the tests. The
// map read in small parts (their size from the input's last byte) gives the
// same lists and the same entity index as read whole.

#include "scan/EntityIndex.h"
#include "scan/MapLines.h"
#include "scan/MapObjects.h"
#include "scan/MapScanner.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/scan/ReferenceScanner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Gives the scanner its lines and owns the two lists it fills. The step calls are noted in order,
// while PumpMessages leaves no trace, so the later comparison of `steps` holds however often the
// scanner pumps messages.
class QuietFrontEnd : public velmo::ScanFrontEnd {
public:
    velmo::MapLines lines;
    std::vector<std::string> triggers;
    std::vector<std::string> ais;
    std::vector<std::string> steps;

    velmo::MapLines& LineList() override { return lines; }
    std::vector<std::string>& TriggerList() override { return triggers; }
    std::vector<std::string>& AiList() override { return ais; }
    void PumpMessages() override {}
    void TriggerScanStart() override { steps.push_back("trigger scan start"); }
    void TriggerListReady() override { steps.push_back("trigger list ready"); }
    void AiScanStart() override { steps.push_back("ai scan start"); }
    void AiListReady() override { steps.push_back("ai list ready"); }
    void ClosingStep() override { steps.push_back("closing step"); }
};

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Line ends by the map rule: CR LF counts once.
std::size_t CountLineEnds(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!IsLineEnd(bytes[i]))
            continue;
        ++count;
        // Steps over the LF of a CR LF pair, so "a\r\nb" counts one line end while "a\n\rb" counts
        // two.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
    }
    return count;
}

// Needs both final checks: the joined text shows that no byte was lost, doubled or moved but not
// where the cuts fell, and the count shows that there are as many lines as the line ends call for.
void CheckLines(std::string_view bytes, const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        FUZZ_CHECK(std::none_of(line.begin(), line.end(), IsLineEnd));
        joined += line;
    }
    std::string withoutLineEnds(bytes);
    std::erase_if(withoutLineEnds, IsLineEnd);
    FUZZ_CHECK(joined == withoutLineEnds);
    // Text after the last line end is one more line, while a final line end adds none: "a\nb"
    // gives two lines, "a\n" one and empty input none.
    const bool endsOpen = !bytes.empty() && !IsLineEnd(bytes.back());
    FUZZ_CHECK(lines.size() == CountLineEnds(bytes) + (endsOpen ? 1 : 0));
}

// Field 1 is exactly `key`.
bool IsKeyLine(const std::string& line, std::string_view key) {
    return velmo::ExtractField(line, ' ', 1) == key;
}

// Collects field 2 of the key lines without its quotes, so `"target" "door_b"` allows door_b. The
// key is compared with its quotes on, so callers pass them too.
std::set<std::string> NamesOfKeyLines(const std::vector<std::string>& lines, std::string_view key) {
    std::set<std::string> names;
    for (const std::string& line : lines) {
        if (!IsKeyLine(line, key))
            continue;
        std::string name = velmo::ExtractField(line, ' ', 2);
        std::erase(name, '"');
        names.insert(name);
    }
    return names;
}

// Compares whole lines, so a line with other spacing or text after the value is not counted.
std::size_t CountLinesEqualTo(const std::vector<std::string>& lines,
                              const std::vector<std::string_view>& texts) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
        return std::find(texts.begin(), texts.end(), l) != texts.end();
    }));
}

// Does not look for repeats, because only the trigger names are held to be unique, by a check of
// their own after the scan.
void CheckNames(const std::vector<std::string>& names, const std::set<std::string>& allowed) {
    for (const std::string& name : names) {
        FUZZ_CHECK(allowed.count(name) == 1);
        FUZZ_CHECK(name.find(' ') == std::string::npos);
        FUZZ_CHECK(name.find('"') == std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    QuietFrontEnd product;
    product.lines = velmo::SplitMapLines(bytes);
    const std::vector<std::string> lines = product.lines.ToStrings();
    CheckLines(bytes, lines);
    FUZZ_CHECK(lines == velmo::reference::SplitLines(bytes));
    FUZZ_CHECK(product.lines.size() == lines.size());

    // The quoted lines, in order, with their line numbers.
    std::size_t quoted = 0;
    // `quoted` is the number of quoted lines before line i, which is also the index of the first
    // one at or after it. For the lines `{`, `"a"`, `}` the expected values are 0, 0 and 1.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(product.lines[i] == lines[i]);
        FUZZ_CHECK(product.lines.FirstQuotedFrom(i) == quoted);
        if (!lines[i].starts_with('"'))
            continue;
        // The range is checked first because the next two checks read entry `quoted`.
        FUZZ_CHECK(quoted < product.lines.QuotedCount());
        FUZZ_CHECK(product.lines.Quoted(quoted).index == i);
        FUZZ_CHECK(product.lines.Quoted(quoted).text == lines[i]);
        ++quoted;
    }
    FUZZ_CHECK(quoted == product.lines.QuotedCount());
    // One past the last line is a valid start too and gives the count of quoted lines.
    FUZZ_CHECK(product.lines.FirstQuotedFrom(lines.size()) == quoted);

    // Starts at field 0 although the fields count from 1, so that the answer for that number is
    // compared as well.
    for (const std::string& line : lines)
        for (std::size_t n = 0; n <= 3; ++n)
            FUZZ_CHECK(velmo::ExtractField(line, ' ', n) ==
                       velmo::reference::ExtractField(line, ' ', n));

    velmo::MapScanner(product).ScanMap();

    CheckNames(product.triggers, NamesOfKeyLines(lines, "\"target\""));
    CheckNames(product.ais, NamesOfKeyLines(lines, "\"ainame\""));
    // A set drops repeats, so equal sizes mean that no trigger name is listed twice.
    FUZZ_CHECK(std::set<std::string>(product.triggers.begin(), product.triggers.end()).size() ==
               product.triggers.size());
    FUZZ_CHECK(std::count(product.ais.begin(), product.ais.end(), "player") == 0);
    // This is an upper bound and not an equality: two trigger entities with the same target have
    // two such lines but give at most one name.
    FUZZ_CHECK(product.triggers.size() <=
               CountLinesEqualTo(lines, {"\"classname\" \"ai_trigger\"",
                                         "\"classname\" \"target_script_trigger\""}));
    // Each step must come exactly once and in this order. The extra parentheses keep the commas of
    // the braced list within one macro argument.
    FUZZ_CHECK((product.steps == std::vector<std::string>{"trigger scan start",
                                                          "trigger list ready", "ai scan start",
                                                          "ai list ready", "closing step"}));

    // The reference scanner starts from the same split lines, so a difference in the lists comes
    // from the scanning and not from the split.
    QuietFrontEnd reference;
    reference.lines = product.lines;
    velmo::reference::ReferenceScanner(reference).ScanMap();
    FUZZ_CHECK(product.triggers == reference.triggers);
    FUZZ_CHECK(product.ais == reference.ais);

    // The size lies between 1 and 97 and is never zero: a last byte of 200 gives 1 + 200 % 97 = 7.
    // Empty input has no last byte to read and takes 1.
    const std::size_t partBytes = size == 0 ? 1 : 1 + data[size - 1] % 97;
    QuietFrontEnd inParts;
    inParts.lines = velmo::MapLines(
        std::make_shared<const velmo::MapBytes>(std::string(bytes)),
        std::make_shared<const velmo::MapObjects>(velmo::FindMapObjects(bytes, 1, partBytes)));
    FUZZ_CHECK(inParts.lines.size() == lines.size());
    velmo::MapScanner(inParts).ScanMap();
    FUZZ_CHECK(inParts.triggers == product.triggers);
    FUZZ_CHECK(inParts.ais == product.ais);

    const velmo::EntityIndex whole = velmo::EntityIndex::Build(bytes);
    velmo::EntityIndex::Parts parts(bytes, partBytes);
    // Reads the parts from last to first, so the result must not depend on their coming in file
    // order. The test comes before the decrement: three parts give 2, 1, 0, and no parts give no
    // round.
    for (std::size_t k = parts.PartCount(); k-- > 0;)
        parts.ReadPart(k);
    const velmo::EntityIndex fromParts = parts.Result();
    // Equal sizes come first, since the loop uses the same entity number in both indexes.
    FUZZ_CHECK(fromParts.size() == whole.size());
    for (std::size_t e = 0; e < whole.size(); ++e) {
        FUZZ_CHECK(fromParts.Offset(e) == whole.Offset(e));
        for (const auto key :
             {velmo::EntityIndex::Key::Classname, velmo::EntityIndex::Key::Ainame,
              velmo::EntityIndex::Key::Targetname, velmo::EntityIndex::Key::Scriptname}) {
            FUZZ_CHECK(fromParts.Value(e, key) == whole.Value(e, key));
            // Looks up values the map really holds; where several entities share one, both indexes
            // must still give the same answer.
            FUZZ_CHECK(fromParts.Find(key, whole.Value(e, key)) ==
                       whole.Find(key, whole.Value(e, key)));
        }
    }
    return 0;
}
