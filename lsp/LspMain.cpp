// velmo-lsp [--stdio]
//
// The language server of the AI scripts (.ai) and level scripts (.script):
// speaks the Language Server Protocol on standard input and output, and
// publishes the problems velmo-check finds in the pairs the client opens,
// with their maps.

#include "lsp/Loop.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kUsage =
    "Usage: velmo-lsp [--stdio]\n"
    "The language server of the AI scripts (.ai) and level scripts (.script): an\n"
    "editor starts it and speaks the Language Server Protocol with it on standard\n"
    "input and output. It checks each pair the editor opens, with the partner file\n"
    "and the map beside the .ai file (or the one its settings name), and shows the\n"
    "problems velmo-check finds.\n"
    "\n"
    "Settings (initializationOptions or workspace/didChangeConfiguration):\n"
    "  {\"map\": PATH}                              the map of every pair\n"
    "  {\"dialect\": \"auto|original|extended\"}      the game that reads the pairs\n"
    "\n"
    "  --stdio    speak on standard input and output (the only way; for editors\n"
    "             that pass it)\n"
    "  --help     show this help\n"
    "  --version  show the version\n";

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::puts("velmo-lsp (Velmo Script Editor) " VELMO_VERSION);
            return 0;
        }
        if (argument != "--stdio") {
            std::fprintf(stderr, "velmo-lsp: unknown option %s\n", argument.c_str());
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    return velmo::lsp::Serve(0, 1);
}
