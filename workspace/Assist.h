#pragma once

// The sources that answer a hover over a script: each source adds what it
// knows of the place (a problem there, the action's documentation, what a
// name names), the sources are asked in turn, and the answers join into one
// tip. A source is added without touching the others; the windows and the
// language server ask the same sources.

#include "navigate/Position.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace velmo {

class Workspace;

// What a hover asks about: a file of the workspace's pair, an offset in it
// and what stands there. The workspace's models and problems are up to date.
struct HoverQuery {
    Workspace& workspace;
    ScriptKind file;
    std::size_t offset;
    const Position& position;
};

// One source's answer: its text (lines; the file's own bytes where it quotes
// words), the bytes [from, to) it is about, and where it goes among the
// others (lower first).
struct HoverPart {
    int order = 0;
    std::string text;
    std::size_t from = 0;
    std::size_t to = 0;
};

class HoverSource {
public:
    virtual ~HoverSource() = default;
    virtual void Hover(const HoverQuery& query, std::vector<HoverPart>& parts) const = 0;
};

class HoverSources {
public:
    void Add(std::shared_ptr<const HoverSource> source);
    void Remove(const HoverSource* source);

    // What the sources say of `offset` of `file`, in order: checks the
    // workspace first.
    std::vector<HoverPart> At(Workspace& workspace, ScriptKind file, std::size_t offset) const;
    // The parts' texts, one after another, a blank line between two.
    static std::string Joined(const std::vector<HoverPart>& parts);

private:
    std::vector<std::shared_ptr<const HoverSource>> sources_;
};

// The problems whose words hold the offset (a problem without bytes: the
// byte there, or the text's last byte), each message with its related
// places on lines of their own.
class ProblemHover : public HoverSource {
public:
    static constexpr int kOrder = 0;
    void Hover(const HoverQuery& query, std::vector<HoverPart>& parts) const override;
};

} // namespace velmo
