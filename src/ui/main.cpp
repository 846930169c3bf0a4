/*
 * Starts the window program. --help and --version are answered without a display. Otherwise it
 * finds the program folder and the writable folder, seeds one random source from the clock, and
 * builds Form1 with an end callback. That callback prints where the theme went and its seed, then
 * quits the event loop with the outcome's status. Warnings from the window and from the end go to
 * stderr under a "nimbrel: warning:" prefix. The event loop runs only when Start succeeds.
 */
#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/theme_start.h"
#include "host/file_system.h"
#include "host/user_folder.h"
#include "theme/random_source.h"
#include "ui/form1.h"
#include "ui/ready_signal.h"
#include "ui/window_icon.h"
#include "version/version.h"

namespace {

// Everything nimbrel takes, for --help and for its manual page (made from this text by help2man).
constexpr const char* kUsage =
    "Usage: nimbrel [options]\n"
    "Opens the window that makes a weather theme for Flight Simulator 9.0: shape the three maps,\n"
    "set the sliders, type a name and press GO. The theme (NAME.wtb), its descriptor (NAME.wt)\n"
    "and its thumbnail (NAME.bmp) go into the simulator's Weather\\Themes folder, else into the\n"
    "program folder. Without the window: nimbrel-cli --help.\n"
    "\n"
    "Options:\n"
    "  -h, --help        Show this help and exit.\n"
    "  --version         Show the version and exit.\n"
    "  -platform NAME    Qt's window system to use (xcb, wayland, offscreen, windows).\n"
    "  -style NAME       Qt's widget style to use (fusion, windows).\n"
    "\n"
    "Files:\n"
    "  clouds.bmp, cloudshgt.bmp, view.bmp\n"
    "                    The source bitmaps the maps are cut from: read from the current\n"
    "                    folder when it holds all three, else from the program folder.\n"
    "  Muster.bmp        The thumbnail template, in the program folder, or in the user's folder\n"
    "                    (see nb.ini), which is given a copy of it.\n"
    "  nb.ini            The settings, read at the start and written after each GO: in the\n"
    "                    program folder, or where that cannot be written, in the user's folder\n"
    "                    (on Linux $XDG_CONFIG_HOME/nimbrel, else ~/.config/nimbrel).\n"
    "  stations.tsv      The weather stations \"Real weather\" (Ctrl+R) knows by their codes,\n"
    "                    in the program folder.\n"
    "  weather-place.txt The place \"Real weather\" last fetched or opened reports for, beside\n"
    "                    nb.ini.\n"
    "\n"
    "Environment:\n"
    "  NIMBREL_WEATHER_SOURCE\n"
    "                    The address \"Real weather\" fetches METAR reports from instead of\n"
    "                    https://aviationweather.gov/api/data/metar (a mirror of its interface).\n"
    "  WINEPREFIX        The Wine prefix whose registry names the simulator's folder (on\n"
    "                    Linux; default ~/.wine).\n"
    "  XDG_CONFIG_HOME   Holds the user's folder (see nb.ini).\n";

// --help and --version are answered before the window system is touched, so they work without
// a display. Everything else is left to Qt (its -platform, -display and so on).
bool AnsweredWithoutWindow(int argc, char** argv, int& status) {
    // The arguments are scanned in order, and the first help or version argument decides. "nimbrel
    // --version --help" prints only the version. Every other argument is skipped here and left for
    // Qt.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs(kUsage, stdout);
        } else if (std::strcmp(argument, "--version") == 0) {
            std::printf("Nimbrel %s\n", nimbrel::kVersion);
        } else {
            continue;
        }
        // A failed flush of standard output, such as on a closed pipe, turns the answer into
        // EXIT_FAILURE.
        status = std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = 0; AnsweredWithoutWindow(argc, argv, status)) return status;
    // QApplication must exist before any widget is made, and it takes Qt's own options such as
    // -platform out of argv.
    QApplication app(argc, argv);
    app.setWindowIcon(nimbrel::NimbrelIcon());

    std::string writable_folder;
    std::string source_folder;
    // If either folder cannot be found, the start ends before any window is built, with the error
    // printed to stderr.
    try {
        source_folder = nimbrel::ProgramFolder();
        writable_folder = nimbrel::WritableProgramFolder();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nimbrel: %s\n", error.what());
        return EXIT_FAILURE;
    }
    // The one random source of this start, seeded once.
    const std::uint64_t seed = nimbrel::ClockSeed();
    // The end callback keeps this seed, to print when the window reports no seed of its own.
    nimbrel::SeededRandom random(seed);
    const auto warn = [](const std::string& text) {
        std::fprintf(stderr, "nimbrel: warning: %s\n", text.c_str());
    };
    // Only on status 0 are the result lines printed, with the "Real weather" seed when the window
    // set one, else this start's seed. Standard output is flushed whatever the status. exit then
    // makes app.exec return that status.
    nimbrel::Form1 form(writable_folder, random, [seed, warn](const nimbrel::Form1::Outcome& end) {
        // Where the theme went and its seed, for the pilot who started the program from a
        // terminal: "nimbrel-cli generate --seed N" makes it again. "Real weather" sets a seed of
        // its own.
        if (end.exit_status == 0) {
            std::fputs(nimbrel::WindowResultLines(end.place, end.seed.value_or(seed)).c_str(),
                       stdout);
            if (const std::string warning = nimbrel::HiddenThemeWarning(end.place);
                !warning.empty()) {
                warn(warning);
            }
        }
        std::fflush(stdout);
        QCoreApplication::exit(end.exit_status);
    });
    // Warnings raised while the window runs go to stderr in the same form as the end's warning.
    QObject::connect(&form, &nimbrel::Form1::warned,
                     [warn](const QString& text) { warn(text.toStdString()); });
    // This must come before Start, which falls back to this folder when the current folder lacks
    // the source bitmaps.
    form.SetSourceFolder(source_folder);
    // On failure the user has already been told why, and main returns without running the event
    // loop.
    if (!form.Start()) return EXIT_FAILURE;
    nimbrel::QuitWhenReadyIfAsked();
    // exec returns the status the end callback passed to QCoreApplication::exit.
    return app.exec();
}
