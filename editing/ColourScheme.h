#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The styles of the colouring scheme, numbered once for good: the lexer uses
// these numbers as the editor's style numbers.
enum class StyleId : std::uint8_t {
    Default = 0, // the main rules' default style
    New,         // the range "New" (names of top-level blocks)
    Comment,     // the range "comment"
    Attributes,  // the keyword lists, in rule order
    NotRules,
    Leader,
    Events,
    Commands,
    Accum,
    Brush,
    Weapons,
    Anim,
    Numbers,   // the set "numbers"
    Braces,    // the set "{}"
    Directive, // a directive line of the extended game (`#if`, `#else`, `#endif`): the
               // tokenizer's own rule and style, beside the scheme's (ScriptTokenizer.h)
};
inline constexpr int StyleCount = 15;

// A colour of the scheme: a fixed RGB value, or one of the two colours that
// follow the desktop (clWindowText and clWindow).
struct SchemeColour {
    enum class Source : std::uint8_t { Rgb, WindowText, Window };

    std::string name; // "clTeal"
    Source source = Source::Rgb;
    std::uint32_t rgb = 0; // 0xRRGGBB, when source is Rgb

    bool operator==(const SchemeColour&) const = default;
};

struct SchemeStyle {
    SchemeColour foreground;
    SchemeColour background;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const SchemeStyle&) const = default;
};

struct SchemeRange {
    // Where the open mark counts, and what closes the range.
    enum class OpenAt : std::uint8_t { Column1, Anywhere };
    enum class CloseAt : std::uint8_t { AfterBlanks, LineEnd };

    std::string name;
    std::string open;
    std::string close;
    OpenAt openAt = OpenAt::Anywhere;
    CloseAt closeAt = CloseAt::LineEnd;
    bool multiLine = false;
    std::string delimiters;
    SchemeStyle style;
};

struct KeywordList {
    std::string name;
    StyleId id = StyleId::Default;
    bool enabled = true;
    std::vector<std::string> lines; // the list's text, one entry a line, empty lines kept
    SchemeStyle style;

    // The entries: the non-empty lines, each once, in order of appearance.
    std::vector<std::string> entries() const;
};

struct CharSet {
    std::string name;
    std::string chars;
    int quantity = 0; // run length: 0 for any
    SchemeStyle style;
};

// The whole colouring scheme as read from its document.
struct ColourScheme {
    // Header.
    std::string name;
    std::string fileTypes;
    int version = 0;
    int revision = 0;
    std::string history;
    std::string sample;

    std::vector<SchemeColour> colours; // the named colours the styles use

    // Main rules.
    std::string rulesName;
    std::string delimiters; // besides blank, tab, CR and LF
    SchemeStyle defaultStyle;
    SchemeRange newRange;
    SchemeRange comment;
    std::vector<KeywordList> keywordLists; // in rule order; a later list wins
    CharSet numbers;
    CharSet braces;

    const SchemeStyle& style(StyleId id) const;
};

// A scheme document that cannot be read; what() names the fault and, for
// faults of the XML itself, the line.
class SchemeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a scheme document. Its root <ColourScheme format="1"> holds, in this
// order:
//   <Header name fileTypes version revision> with <History> and <Sample> texts;
//   <Colours> with one <Colour name rgb="r,g,b"/> per colour, or
//     palette="windowText" / palette="window" for the desktop's two;
//   <Rules name delimiters>: first the default <Style fore back font/> (colour
//     names; font: any of "bold italic underline"), then the rules in order:
//     <Range name open openAt close closeAt multiLine delimiters>,
//     <Keywords name enabled> with one <Line> per line of the list's text, and
//     <Set name chars quantity>, each starting with its own <Style/>.
// Throws SchemeError when the document is malformed or incomplete.
ColourScheme ParseColourScheme(std::string_view xml);

// The scheme compiled into the program, read on first use. The document is
// fixed data, so a failure to read it ends the program.
const ColourScheme& BuiltInColourScheme();

// The path of the built-in document among the program's resources.
inline constexpr const char* BuiltInColourSchemePath = ":/ColourScheme.xml";

} // namespace velmo
