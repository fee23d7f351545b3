#pragma once

#include <functional>
#include <optional>

namespace velmo {

// Asks for a line number from 1 to `lines`, offering `current`; nothing
// when the user cancels. Goes through the seam when one is set.
std::optional<int> AskLineNumber(int current, int lines);

// Tests answer the question through this seam: it receives the offered
// number and the last line and returns the answer. An empty function
// restores the real dialog.
using LineQuestionSeam = std::function<std::optional<int>(int current, int lines)>;
void SetLineQuestionSeam(LineQuestionSeam seam);

} // namespace velmo
