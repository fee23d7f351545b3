#pragma once

// The hover source of the language's documentation: over an action's name
// what it does and takes (help/Describe.h), over an argument what it takes
// and what its name names, over an event's header when the event runs, over
// a block's name the map's character or entity that reads it.

#include "workspace/Assist.h"

namespace velmo {

class LanguageHover : public HoverSource {
public:
    // After the problems at the place.
    static constexpr int kOrder = 10;
    // Lines longer than `width` bytes are broken (WrapLines); 0 keeps them.
    explicit LanguageHover(std::size_t width = 90) : width_(width) {}
    void Hover(const HoverQuery& query, std::vector<HoverPart>& parts) const override;

private:
    std::size_t width_;
};

} // namespace velmo
