/*
 * Turns problem kinds and stop codes into short text codes. ProblemCode answers for the kind of a
 * problem; for ProblemKind::Condition it says only "condition", and ConditionCode names the stop
 * code behind it.
 */
#include "check/ScriptModel.h"

namespace velmo {

// The views are of string literals, so callers may keep them. The switch has no default, which
// lets a compiler warn when a kind has no case.
std::string_view ProblemCode(ProblemKind kind) {
    switch (kind) {
    case ProblemKind::UnclosedBlock:
        return "unclosed-block";
    case ProblemKind::UnclosedEvent:
        return "unclosed-event";
    case ProblemKind::BlockWithoutBody:
        return "block-without-body";
    case ProblemKind::EventWithoutOpen:
        return "event-without-open";
    case ProblemKind::OpenAmongActions:
        return "open-among-actions";
    case ProblemKind::CloseWithoutBlock:
        return "close-without-block";
    case ProblemKind::OpenWithoutName:
        return "open-without-name";
    case ProblemKind::EndInsideBlock:
        return "end-inside-block";
    case ProblemKind::UnknownAction:
        return "unknown-action";
    case ProblemKind::UnknownEvent:
        return "unknown-event";
    case ProblemKind::OtherDialect:
        return "other-dialect";
    case ProblemKind::Condition:
        return "condition";
    case ProblemKind::ArgumentsCut:
        return "arguments-cut";
    case ProblemKind::SeveralNames:
        return "several-names";
    case ProblemKind::TooManyNames:
        return "too-many-names";
    case ProblemKind::BadDirective:
        return "bad-directive";
    case ProblemKind::ReadOtherwise:
        return "read-otherwise";
    case ProblemKind::NameWithoutOpen:
        return "name-without-open";
    case ProblemKind::TooManyActions:
        return "too-many-actions";
    case ProblemKind::TooManyEvents:
        return "too-many-events";
    case ProblemKind::EarlyEnd:
        return "early-end";
    case ProblemKind::OpenInAttributes:
        return "open-in-attributes";
    case ProblemKind::RepeatedBlock:
        return "repeated-block";
    case ProblemKind::RepeatedEvent:
        return "repeated-event";
    // This code does not follow the enumerator's name as the others do, so codes cannot be derived
    // from the names.
    case ProblemKind::BraceWithMore:
        return "brace-word";
    case ProblemKind::StrayDirective:
        return "stray-directive";
    case ProblemKind::CommentPastCr:
        return "comment-past-cr";
    }
    // Reached only by a value without a case above.
    return "unknown";
}

// Only UnknownTriggerEvent gets a code of its own here; any other stop code keeps the name
// StopCodeName gives it.
std::string_view ConditionCode(StopCode code) {
    if (code == StopCode::UnknownTriggerEvent)
        return "missing-event";
    return StopCodeName(code);
}

} // namespace velmo
