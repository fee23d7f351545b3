#pragma once

#include <QString>

#include <functional>

namespace velmo {

// Asks the user a yes-or-no question in a box captioned with the program's
// title; true for Yes. Goes through the seam when one is set.
bool AskYesNo(const QString& text);

// Tests answer questions through this seam: it receives the text and returns
// the answer. An empty function restores the real box.
using QuestionSeam = std::function<bool(const QString& text)>;
void SetQuestionSeam(QuestionSeam seam);

} // namespace velmo
