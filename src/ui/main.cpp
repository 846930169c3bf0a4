#include <QApplication>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "host/file_system.h"
#include "host/user_folder.h"
#include "theme/random_source.h"
#include "ui/form1.h"
#include "ui/ready_signal.h"
#include "ui/window_icon.h"
#include "version/version.h"

namespace {

constexpr const char* kUsage =
    "Usage: nimbrel [--help | --version]\n"
    "Opens the window that makes a weather theme for Flight Simulator 9.0: shape the three maps,\n"
    "set the sliders, type a name and press GO. The source bitmaps clouds.bmp, cloudshgt.bmp and\n"
    "view.bmp are read from the current folder, else from the program folder.\n"
    "Without the window: nimbrel-cli --help.\n";

// --help and --version are answered before the window system is touched, so they work without
// a display. Everything else is left to Qt (its -platform, -display and so on).
bool AnsweredWithoutWindow(int argc, char** argv, int& status) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs(kUsage, stdout);
        } else if (std::strcmp(argument, "--version") == 0) {
            std::printf("Nimbrel %s\n", nimbrel::kVersion);
        } else {
            continue;
        }
        status = std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = 0; AnsweredWithoutWindow(argc, argv, status)) return status;
    QApplication app(argc, argv);
    app.setWindowIcon(nimbrel::NimbrelIcon());

    std::string program_folder;
    std::string source_folder;
    try {
        source_folder = nimbrel::ProgramFolder();
        program_folder = nimbrel::WritableProgramFolder();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nimbrel: %s\n", error.what());
        return EXIT_FAILURE;
    }
    // The one random source of this start, seeded once from the clock.
    const auto seed =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    nimbrel::SeededRandom random(seed);
    nimbrel::Form1 form(program_folder, random, [seed](int status) {
        // After a theme was made: its seed, so that "nimbrel-cli generate --seed N" makes it again.
        if (status == 0) std::printf("Seed: %llu\n", static_cast<unsigned long long>(seed));
        std::fflush(stdout);
        QCoreApplication::exit(status);
    });
    form.SetSourceFolder(source_folder);
    if (!form.Start()) return EXIT_FAILURE;
    nimbrel::QuitWhenReadyIfAsked();
    return app.exec();
}
