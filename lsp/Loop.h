#pragma once

namespace velmo::lsp {

// Serves the protocol on the descriptors `input` and `output` (standard
// input and output for velmo-lsp) until the exit notification or the end of
// the input, and returns the exit code: 0 after shutdown and exit, 1 when the
// input ends or exit comes without shutdown, or the output cannot be written.
//
// It reads what has come, checks the pairs changed once no more input is
// waiting (or after a short while of input that does not pause), and
// re-reads the files its own watch reports.
int Serve(int input, int output);

} // namespace velmo::lsp
