// nimbrel-cli: makes a theme as a start of the window followed by GO does, without the window,
// and reads a theme back for checking.

#include <QCoreApplication>
#include <QGuiApplication>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "commands.h"
#include "version/version.h"

namespace nimbrel::cli {
namespace {

constexpr const char* kProgramHelp =
    "Usage: nimbrel-cli <command> [options]\n"
    "Makes weather themes for Flight Simulator 9.0 without the window.\n"
    "\n"
    "Commands:\n"
    "  generate  Make a theme as a start of the window followed by GO does.\n"
    "  inspect   Check a theme file and print it as JSON.\n"
    "  render    Draw a theme file as a picture.\n"
    "  extract   Open a theme again: its maps and settings as files generate takes.\n"
    "  weather   Make METAR reports around a place into maps and settings, or a theme.\n"
    "  list      List the themes where --name puts them, as the window's \"Themes\" does.\n"
    "  rename    Rename a theme: its three files together.\n"
    "  delete    Move a theme to the trash, or delete it for good.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help and exit.\n"
    "  --version      Show the version and exit.\n"
    "\n"
    "'nimbrel-cli help <command>' (or 'nimbrel-cli <command> --help') lists the options of a\n"
    "command.\n";

bool IsHelp(const QString& argument) {
    return argument == QLatin1String("--help") || argument == QLatin1String("-h") ||
           argument == QLatin1String("help");
}

void PrintError(const std::string& message) {
    std::fprintf(stderr, "nimbrel-cli: %s\n", message.c_str());
}

int RunCommand(const QString& command, const QStringList& arguments) {
    if (command == QLatin1String("generate")) return RunGenerate(arguments);
    if (command == QLatin1String("inspect")) return RunInspect(arguments);
    if (command == QLatin1String("render")) return RunRender(arguments);
    if (command == QLatin1String("extract")) return RunExtract(arguments);
    if (command == QLatin1String("weather")) return RunWeather(arguments);
    if (command == QLatin1String("list")) return RunList(arguments);
    if (command == QLatin1String("rename")) return RunRename(arguments);
    if (command == QLatin1String("delete")) return RunDelete(arguments);
    throw UsageError("unknown command \"" + command.toStdString() + "\"");
}

int Run(const QStringList& arguments) {
    if (arguments.size() < 2) throw UsageError("no command given");
    const QString& command = arguments[1];
    if (command == QLatin1String("--version")) {
        PrintToStdout(std::string("Nimbrel ") + kVersion + "\n");
        return kExitSuccess;
    }
    if (IsHelp(command)) {
        // "help generate" is "generate --help".
        if (command == QLatin1String("help") && arguments.size() > 2) {
            if (arguments.size() > 3) throw UsageError("help takes one command");
            return RunCommand(arguments[2], {arguments[0], QStringLiteral("--help")});
        }
        PrintToStdout(kProgramHelp);
        return kExitSuccess;
    }
    QStringList command_arguments = arguments.mid(2);
    command_arguments.prepend(arguments[0]);
    return RunCommand(command, command_arguments);
}

// The application object a command needs: `render` draws text, which takes Qt's GUI side.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "render") != 0) {
        return std::make_unique<QCoreApplication>(argc, argv);
    }
    // Drawing text needs the GUI side of Qt, but never a display: the picture is drawn off screen.
#ifndef _WIN32
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Without a desktop session Qt warns that it has no runtime folder, which the picture never
    // needs; it would only hide the command's own messages.
    static const QtMessageHandler qt_handler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths:")))
                return;
            qt_handler(type, context, message);
        });
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

void PrintToStdout(const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        throw std::runtime_error(std::string("cannot write to standard output: ") +
                                 (errno != 0 ? std::strerror(errno) : "write failed"));
    }
}

}  // namespace nimbrel::cli

int main(int argc, char** argv) {
#ifndef _WIN32
    // A write beyond the file-size limit then fails with EFBIG and is reported like any other
    // write error, instead of the signal ending the program with a half-written temporary file.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    using namespace nimbrel::cli;
    try {
        // The application object gives the arguments in the platform's own encoding and the
        // image plugins; no window system is needed.
        const auto application = MakeApplication(argc, argv);
        return Run(QCoreApplication::arguments());
    } catch (const UsageError& error) {
        PrintError(error.what());
        const std::string help = error.command().isEmpty()
                                     ? std::string("nimbrel-cli --help")
                                     : "nimbrel-cli " + error.command().toStdString() + " --help";
        std::fprintf(stderr, "Try '%s'.\n", help.c_str());
        return kExitUsage;
    } catch (const std::exception& error) {
        PrintError(error.what());
        return kExitFailure;
    } catch (...) {
        PrintError("unexpected error");
        return kExitFailure;
    }
}
