/*
 * Answers the options that just print text, and gives the application its icon and desktop entry
 * name. InfoOptionText decides from the arguments alone, without side effects; AnswerInfoOptions
 * prints what it decided and ends the process, or returns so that start-up goes on.
 * SetDesktopIdentity stands apart because it makes pixmaps, which need the application object.
 */
#include "desktop/ProgramInfo.h"

#include "desktop/IconPainter.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace velmo {

namespace {

constexpr const char* kHelp =
    "Usage: velmo [--help | --version] [FILE...]\n"
    "Velmo Script Editor: writes the AI script (.ai) and the level script (.script)\n"
    "of a game level, with the names of the triggers and characters of its map (.map).\n"
    "\n"
    "Each FILE opens as from the window: an AI script (.ai) or a level script\n"
    "(.script) opens the pair of both scripts, as Open Script does; a map (.map)\n"
    "is read as Open Map reads it. One pair and one map can be open at a time, so\n"
    "of several pairs or maps the first opens and the others are reported.\n"
    "Relative paths start in the current folder; after \"--\" every argument is a\n"
    "FILE, even one that begins with \"-\".\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Keys of the AI script's editor (the Edit menu lists them too):\n"
    "  Ctrl+Shift+W  complete a weapon name\n"
    "  Ctrl+Shift+T  complete a trigger name of the map\n"
    "  Ctrl+Shift+A  complete an AI name of the map\n"
    "  Ctrl+Space    complete what fits where the caret stands (both editors)\n"
    "and of both editors (the Navigate menu): F12 go to definition, Shift+F12 find\n"
    "references, Ctrl+Shift+O go to block, F8 and Shift+F8 next and previous problem.\n";

} // namespace

std::optional<std::string> InfoOptionText(int argc, const char* const argv[]) {
    // Starts at 1, since argv[0] is the program's name. File names are stepped over, so `velmo
    // a.ai --version` still answers, while `velmo -- --help` stops at the "--" and finds nothing.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h")
            return kHelp;
        if (argument == "--version")
            return "velmo (Velmo Script Editor) " VELMO_VERSION "\n";
    }
    return std::nullopt;
}

void AnswerInfoOptions(int argc, const char* const argv[]) {
    const std::optional<std::string> text = InfoOptionText(argc, argv);
    if (!text)
        return;
    // A full disk must not pass for a printed answer.
    if (std::fputs(text->c_str(), stdout) == EOF || std::fflush(stdout) == EOF) {
        // Reached also when the flush alone fails: stdout is buffered, so fputs can succeed before
        // a byte has left the process.
        std::fprintf(stderr, "velmo: cannot write to standard output: %s\n", std::strerror(errno));
        std::exit(1);
    }
    std::exit(0);
}

void SetDesktopIdentity() {
    QIcon icon;
    // With several sizes in the icon, Qt can pick a picture close to the size asked for instead of
    // scaling one for all uses.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
    QGuiApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMO_APP_ID));
}

} // namespace velmo
