/*
 * Gathers the hover answers for one place of a script and turns them into a sorted list of parts
 * or one text. At hands the same query to the sources in the order they were added, then sorts
 * what they append by `order`. ProblemHover is one such source: it folds the problems that cover
 * the offset into a single part.
 */
#include "workspace/Assist.h"

#include "check/ScriptCheck.h"
#include "workspace/Workspace.h"

#include <algorithm>

namespace velmo {

void HoverSources::Add(std::shared_ptr<const HoverSource> source) {
    sources_.push_back(std::move(source));
}

void HoverSources::Remove(const HoverSource* source) {
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [&](const auto& kept) { return kept.get() == source; }),
                   sources_.end());
}

std::vector<HoverPart> HoverSources::At(Workspace& workspace, ScriptKind file,
                                        std::size_t offset) const {
    const Position position = PositionAt(workspace.Model(file), workspace.dialect(), offset);
    // The query refers to `position` on this stack, so a source must not keep the query past its
    // Hover call.
    const HoverQuery query{workspace, file, offset, position};
    std::vector<HoverPart> parts;
    for (const auto& source : sources_)
        source->Hover(query, parts);
    std::stable_sort(parts.begin(), parts.end(),
                     [](const HoverPart& a, const HoverPart& b) { return a.order < b.order; });
    return parts;
}

std::string HoverSources::Joined(const std::vector<HoverPart>& parts) {
    std::string text;
    for (const HoverPart& part : parts) {
        if (part.text.empty())
            continue;
        if (!text.empty())
            text += "\n\n";
        text += part.text;
    }
    return text;
}

void ProblemHover::Hover(const HoverQuery& query, std::vector<HoverPart>& parts) const {
    const std::size_t size = query.workspace.Text(query.file).size();
    HoverPart part;
    part.order = kOrder;
    bool found = false;
    for (const ScriptProblem& problem : query.workspace.Problems(query.file)) {
        std::size_t from = problem.offset;
        std::size_t to = problem.offset + problem.length;
        if (problem.length == 0) {
            // At the end of a 10-byte text a problem moves from 10 to 9 and covers [9, 10); in an
            // empty text it stays at 0 and covers [0, 1).
            if (from >= size && size > 0)
                from = size - 1;
            to = from + 1;
        }
        if (query.offset < from || query.offset >= to)
            continue;
        if (!found) {
            part.from = from;
            part.to = to;
        } else {
            part.text += '\n';
        }
        found = true;
        part.text += DescribeProblem(problem);
    }
    if (found)
        parts.push_back(std::move(part));
}

} // namespace velmo
