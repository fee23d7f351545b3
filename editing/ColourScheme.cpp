/*
 * Turns a colouring scheme's XML document into a ColourScheme and hands out the scheme built into
 * the program. A pull reader passes over the document once, front to back; the functions that read
 * an element leave it at that element's end tag, so their callers can go on with the next sibling.
 * Colours must come before the rules, because a style looks its colours up by name among those
 * read so far. A fault throws SchemeError, so a caller gets a whole scheme or none; for the
 * built-in scheme a fault ends the program instead.
 */
#include "editing/ColourScheme.h"

#include "resources/Resources.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtGlobal>

#include <algorithm>
#include <set>

namespace velmo {

// The set tells which lines were already taken, while the vector keeps their order: "a", "", "b",
// "a" gives "a", "b". Lines are compared exactly, so two that differ in letter case both stay.
std::vector<std::string> KeywordList::entries() const {
    std::vector<std::string> result;
    std::set<std::string> seen;
    for (const std::string& line : lines)
        if (!line.empty() && seen.insert(line).second)
            result.push_back(line);
    return result;
}

// Keyword styles are found by searching the lists for the id; an id that no list carries falls
// back to the default style. The result refers into this scheme and must not outlive it.
const SchemeStyle& ColourScheme::style(StyleId id) const {
    switch (id) {
    case StyleId::Default:
        return defaultStyle;
    case StyleId::New:
        return newRange.style;
    case StyleId::Comment:
        return comment.style;
    case StyleId::Numbers:
        return numbers.style;
    case StyleId::Braces:
        return braces.style;
    default:
        for (const KeywordList& list : keywordLists)
            if (list.id == id)
                return list.style;
        return defaultStyle;
    }
}

namespace {

// Ties a list's name in the document to the style number it gets. A list's place in the document
// has no influence on its number.
struct NamedList {
    const char* name;
    StyleId id;
};

// The keyword lists a scheme must hold, each once.
constexpr NamedList KnownLists[] = {
    {"attributes", StyleId::Attributes},
    {"notrules", StyleId::NotRules},
    {"leader", StyleId::Leader},
    {"events", StyleId::Events},
    {"commands", StyleId::Commands},
    {"accum", StyleId::Accum},
    {"brush", StyleId::Brush},
    {"weapons", StyleId::Weapons},
    {"anim", StyleId::Anim},
};

// The scheme's strings hold Latin-1, one byte a character, whatever encoding the XML document
// itself uses.
std::string Bytes(QStringView text) {
    return text.toLatin1().toStdString();
}

// Holds the reader and the scheme being filled. read() moves the scheme out at its end, so one
// object serves for one document.
class SchemeReader {
public:
    // The byte array copies the document, so the caller's view need not last beyond the
    // constructor.
    explicit SchemeReader(std::string_view document)
        : xml_(QByteArray(document.data(), static_cast<qsizetype>(document.size()))) {}

    // The three sections may each come once: a second one finds its flag set and ends up in
    // unexpected(), as do rules that come before the colours. The header may stand anywhere among
    // them.
    ColourScheme read() {
        // An empty or broken document fails here too, since no start element is found in it.
        if (!xml_.readNextStartElement() || xml_.name() != u"ColourScheme")
            fail("the document is not a colouring scheme");
        if (attribute("format") != "1")
            fail("unknown scheme format \"" + attribute("format") + "\"");
        bool header = false;
        bool colours = false;
        bool rules = false;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"Header" && !header) {
                readHeader();
                header = true;
            } else if (xml_.name() == u"Colours" && !colours) {
                readColours();
                colours = true;
            } else if (xml_.name() == u"Rules" && !rules && colours) {
                readRules();
                rules = true;
            } else {
                unexpected();
            }
        }
        // Comes before the check for missing sections, so that broken XML is reported as such and
        // not as a section that is lacking.
        finish();
        if (!header || !colours || !rules)
            fail("the scheme needs a header, its colours and its rules");
        // scheme_ is a member, so without the move the return would copy it.
        return std::move(scheme_);
    }

private:
    // The line is the one the reader has reached when the fault is found, which for a wrong
    // attribute is where its start tag was read.
    [[noreturn]] void fail(const std::string& what) const {
        throw SchemeError("Colouring scheme, line " + std::to_string(xml_.lineNumber()) + ": " +
                          what);
    }

    [[noreturn]] void unexpected() const {
        fail("unexpected element <" + Bytes(xml_.name()) + ">");
    }

    // Turns a reader error into a failure; called after each loop over
    // child elements, which ends on an error as well as on the end tag.
    void finish() const {
        if (xml_.hasError())
            fail(Bytes(xml_.errorString()));
    }

    // A missing attribute gives an empty text, the same as an empty one; use requiredAttribute()
    // where the difference matters.
    std::string attribute(const char* name) const {
        return Bytes(xml_.attributes().value(QLatin1StringView(name)));
    }

    // The attribute must be there but may be empty, as for a range without a close mark.
    std::string requiredAttribute(const char* name) const {
        if (!xml_.attributes().hasAttribute(QLatin1StringView(name)))
            fail("<" + Bytes(xml_.name()) + "> lacks the attribute \"" + name + "\"");
        return attribute(name);
    }

    // The whole text must be a decimal number that fits an int: "12x" and an empty text both fail.
    int number(const char* name) const {
        const std::string text = requiredAttribute(name);
        bool ok = false;
        const int value = QByteArray::fromStdString(text).toInt(&ok);
        if (!ok)
            fail("\"" + text + "\" is not a number");
        return value;
    }

    bool flag(const char* name) const {
        const std::string text = requiredAttribute(name);
        if (text != "true" && text != "false")
            fail("\"" + text + "\" is neither true nor false");
        return text == "true";
    }

    // Leaves the reader at the element's end tag. A child element inside the text is a reader
    // error, which finish() turns into a failure.
    std::string elementText() {
        const std::string text = Bytes(xml_.readElementText());
        finish();
        return text;
    }

    // The attributes must be read before the loop: moving on to a child element replaces the
    // reader's current attributes.
    void readHeader() {
        scheme_.name = requiredAttribute("name");
        scheme_.fileTypes = requiredAttribute("fileTypes");
        scheme_.version = number("version");
        scheme_.revision = number("revision");
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"History")
                scheme_.history = elementText();
            else if (xml_.name() == u"Sample")
                scheme_.sample = elementText();
            else
                unexpected();
        }
        finish();
    }

    void readColours() {
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"Colour")
                unexpected();
            SchemeColour colour;
            colour.name = requiredAttribute("name");
            // A palette attribute wins over an rgb one, which is then not looked at.
            if (xml_.attributes().hasAttribute(QLatin1StringView("palette"))) {
                const std::string role = attribute("palette");
                if (role == "windowText")
                    colour.source = SchemeColour::Source::WindowText;
                else if (role == "window")
                    colour.source = SchemeColour::Source::Window;
                else
                    fail("unknown palette colour \"" + role + "\"");
            } else {
                colour.rgb = rgb(requiredAttribute("rgb"));
            }
            // Names must be unique because findColour() stops at its first match, which would
            // leave a second colour of that name out of reach.
            if (findColour(colour.name))
                fail("the colour " + colour.name + " is named twice");
            scheme_.colours.push_back(colour);
            // Moves to this colour's end tag. Without it the next readNextStartElement() would
            // meet that tag, return false and end the loop after one colour.
            xml_.skipCurrentElement();
        }
        finish();
    }

    // Each part moves the earlier ones up by a byte, so red ends highest: "0,128,128" gives 0,
    // then 0x80, then 0x8080. Blanks around a part are dropped; a part above 255 or not a number
    // fails.
    std::uint32_t rgb(const std::string& text) const {
        const QList<QByteArray> parts = QByteArray::fromStdString(text).split(',');
        std::uint32_t value = 0;
        bool ok = parts.size() == 3;
        for (const QByteArray& part : parts) {
            const uint component = part.trimmed().toUInt(&ok);
            ok = ok && component <= 255;
            if (!ok)
                break;
            value = value << 8 | component;
        }
        if (!ok)
            fail("\"" + text + "\" is not a colour value red,green,blue");
        return value;
    }

    // The pointer leads into the colour vector, so it holds until the next colour is added.
    const SchemeColour* findColour(const std::string& name) const {
        for (const SchemeColour& colour : scheme_.colours)
            if (colour.name == name)
                return &colour;
        return nullptr;
    }

    // Returns a copy, so a style keeps its colours whatever happens to the scheme's colour list.
    SchemeColour colour(const char* attributeName) const {
        const std::string name = requiredAttribute(attributeName);
        const SchemeColour* found = findColour(name);
        if (!found)
            fail("unknown colour \"" + name + "\"");
        return *found;
    }

    // Reads a <Style> element; the reader stands on its start tag.
    SchemeStyle readStyle() {
        if (xml_.name() != u"Style")
            fail("a rule's first element must be its <Style>");
        SchemeStyle style;
        style.foreground = colour("fore");
        style.background = colour("back");
        // Splitting an empty or missing font gives one empty word, and double blanks give empty
        // words between others; the last test below lets these pass.
        const QList<QByteArray> words = QByteArray::fromStdString(attribute("font")).split(' ');
        for (const QByteArray& word : words) {
            if (word == "bold")
                style.bold = true;
            else if (word == "italic")
                style.italic = true;
            else if (word == "underline")
                style.underline = true;
            else if (!word.isEmpty())
                fail("unknown font style \"" + word.toStdString() + "\"");
        }
        // Goes to the end tag of the style, from where the caller finds the element that follows
        // it.
        xml_.skipCurrentElement();
        return style;
    }

    // Reads the <Style> that opens a rule element.
    SchemeStyle readRuleStyle() {
        if (!xml_.readNextStartElement()) {
            // A reader error also makes readNextStartElement() return false, so it is reported
            // first.
            finish();
            fail("a rule lacks its <Style>");
        }
        return readStyle();
    }

    void readRules() {
        scheme_.rulesName = requiredAttribute("name");
        scheme_.delimiters = requiredAttribute("delimiters");
        if (!xml_.readNextStartElement()) {
            finish();
            fail("the rules lack their <Style>");
        }
        scheme_.defaultStyle = readStyle();
        std::set<std::string> seen;
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"Range" && xml_.name() != u"Keywords" && xml_.name() != u"Set")
                unexpected();
            // Taken before the rule is read, since reading its children moves the reader off this
            // start tag.
            const std::string name = requiredAttribute("name");
            // The key joins the element's kind and its name, so a range and a set could share a
            // name without clashing.
            if (!seen.insert(Bytes(xml_.name()) + ":" + name).second)
                fail("the rule \"" + name + "\" is given twice");
            if (xml_.name() == u"Range")
                readRange(name);
            else if (xml_.name() == u"Keywords")
                readKeywords(name);
            else
                readSet(name);
        }
        finish();
        // The count alone proves the rules complete: the read functions reject unknown names and
        // the set above rejects repeated ones, so 2 ranges, 9 lists and 2 sets make 13 only when
        // none is missing.
        if (seen.size() != 2 + std::size(KnownLists) + 2)
            fail("the rules need the ranges \"New\" and \"comment\", the nine keyword lists and "
                 "the sets \"numbers\" and \"{}\"");
    }

    // Fills the scheme's own range in place. The attributes are read first, because
    // readRuleStyle() moves the reader on to the child element.
    void readRange(const std::string& name) {
        SchemeRange* range = name == "New"       ? &scheme_.newRange
                             : name == "comment" ? &scheme_.comment
                                                 : nullptr;
        if (!range)
            fail("unknown range \"" + name + "\"");
        range->name = name;
        range->open = requiredAttribute("open");
        range->close = requiredAttribute("close");
        const std::string openAt = requiredAttribute("openAt");
        if (openAt != "column1" && openAt != "anywhere")
            fail("unknown open place \"" + openAt + "\"");
        range->openAt =
            openAt == "column1" ? SchemeRange::OpenAt::Column1 : SchemeRange::OpenAt::Anywhere;
        const std::string closeAt = requiredAttribute("closeAt");
        if (closeAt != "afterBlanks" && closeAt != "lineEnd")
            fail("unknown close place \"" + closeAt + "\"");
        range->closeAt = closeAt == "afterBlanks" ? SchemeRange::CloseAt::AfterBlanks
                                                  : SchemeRange::CloseAt::LineEnd;
        range->multiLine = flag("multiLine");
        range->delimiters = requiredAttribute("delimiters");
        if (range->open.empty())
            fail("the range \"" + name + "\" has no open mark");
        range->style = readRuleStyle();
        // The style is the range's one child. The false result expected here also brings the
        // reader to the range's end tag.
        if (xml_.readNextStartElement())
            unexpected();
        finish();
    }

    void readKeywords(const std::string& name) {
        const auto known = std::find_if(std::begin(KnownLists), std::end(KnownLists),
                                        [&](const NamedList& list) { return list.name == name; });
        if (known == std::end(KnownLists))
            fail("unknown keyword list \"" + name + "\"");
        KeywordList list;
        list.name = name;
        list.id = known->id;
        list.enabled = flag("enabled");
        list.style = readRuleStyle();
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"Line")
                unexpected();
            // An empty <Line> is kept as an empty string; KeywordList::entries() leaves it out
            // later.
            list.lines.push_back(elementText());
        }
        finish();
        // Appending keeps the document's order, on which it depends which list wins for a word
        // found in two.
        scheme_.keywordLists.push_back(std::move(list));
    }

    void readSet(const std::string& name) {
        CharSet* set = name == "numbers" ? &scheme_.numbers
                       : name == "{}"    ? &scheme_.braces
                                         : nullptr;
        if (!set)
            fail("unknown set \"" + name + "\"");
        set->name = name;
        set->chars = requiredAttribute("chars");
        set->quantity = number("quantity");
        set->style = readRuleStyle();
        if (xml_.readNextStartElement())
            unexpected();
        finish();
    }

    QXmlStreamReader xml_;
    ColourScheme scheme_;
};

} // namespace

ColourScheme ParseColourScheme(std::string_view xml) {
    return SchemeReader(xml).read();
}

// The static is filled by the first call, and C++ makes other threads wait for it. Later calls
// return the same object.
const ColourScheme& BuiltInColourScheme() {
    static const ColourScheme scheme = [] {
        // Must precede the open, because the path names a file among the compiled-in resources.
        InitResources();
        QFile file(QString::fromLatin1(BuiltInColourSchemePath));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The colouring scheme %s is missing", BuiltInColourSchemePath);
        const QByteArray document = file.readAll();
        // Caught inside the initialiser: an exception leaving it would reach the caller and leave
        // the static to be tried again by the next call.
        try {
            return ParseColourScheme(std::string_view(document.constData(), document.size()));
        } catch (const SchemeError& error) {
            qFatal("%s", error.what());
        }
    }();
    return scheme;
}

} // namespace velmo
