/*
 * Turns a command's destination options into a checked ThemeDestination and writes a theme there.
 * AddDestinationOptions registers the options, and ReadDestination reads and checks them before
 * any file is touched. WriteThemeAt resolves the target, which is a place prepared for --name or
 * the bare --out path. It then refuses an existing theme under --no-clobber and hands a built
 * request to MakeTheme. ReportThemeWritten, ShownPath and Warn put the results and warnings into
 * the tool's printed form.
 */
#include "theme_destination.h"

#include <QDir>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "app/theme_request.h"
#include "app/theme_start.h"
#include "command_line.h"
#include "commands.h"
#include "host/theme_location.h"
#include "host/theme_maker.h"
#include "host/user_folder.h"
#include "theme/text.h"

namespace nimbrel::cli {
namespace {

// Compares the last four characters with SameLetters, so "X.WTB" counts too. A path shorter than
// four characters never matches.
bool EndsWithWtb(const std::string& path) {
    return path.size() >= 4 && SameLetters(std::string_view(path).substr(path.size() - 4), ".wtb");
}

// The theme's name for --name: a name, not a path. A trailing ".wtb" is taken off, as the
// extension is added anyway.
std::string ThemeName(const std::string& text, const QString& command) {
    // For example, "Storm.wtb" and "Storm.WTB" both become "Storm", while "Storm" stays as it is.
    std::string name = EndsWithWtb(text) ? text.substr(0, text.size() - 4) : text;
    // The view is four characters long so that it takes in the NUL character, which a plain C
    // string literal would end at. A name holding '/', '\\', ':' or an embedded NUL is therefore
    // taken as a path.
    const bool path_like = name.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos;
    // "." and ".." name folders. The name is also empty when the text was only the extension:
    // "--name .wtb" strips to "".
    if (name.empty() || name == "." || name == ".." || path_like) {
        throw UsageError("--name takes a theme name without folders (not \"" + text +
                             "\"); give a path with --out FILE.wtb",
                         command);
    }
    return name;
}

// A text of the descriptor: one line of it, so a line break would add lines of its own.
std::optional<std::string> DescriptorText(const QCommandLineParser& parser, const char* option,
                                          const QString& command) {
    const QString name = QLatin1String(option);
    // An absent option gives nullopt, so the default that texts_from describes stays in force. An
    // explicitly empty value comes back as an empty string.
    if (!parser.isSet(name)) return std::nullopt;
    const std::string text = Utf8(parser.value(name));
    if (text.find_first_of("\r\n") != std::string::npos) {
        throw UsageError(std::string("--") + option + " takes one line; it holds a line break",
                         command);
    }
    return text;
}

std::optional<Thumbnail> ParseThumbnail(const QCommandLineParser& parser, const QString& command) {
    const QString option = QStringLiteral("thumbnail");
    // nullopt lets WriteThemeAt fall back to the thumbnail the calling command passes.
    if (!parser.isSet(option)) return std::nullopt;
    const QString kind = parser.value(option);
    // The comparison keeps letter case, so "Drawn" is refused.
    if (kind == QLatin1String("template")) return Thumbnail::Template;
    if (kind == QLatin1String("drawn")) return Thumbnail::Drawn;
    throw UsageError("--thumbnail takes \"template\" or \"drawn\", not \"" + Utf8(kind) + "\"",
                     command);
}

}  // namespace

void AddDestinationOptions(QCommandLineParser& parser, const QString& texts_from) {
    parser.addOptions({
        {QStringLiteral("out"), QStringLiteral("Write the theme to FILE (ending in .wtb)."),
         QStringLiteral("FILE")},
        {QStringLiteral("name"),
         QStringLiteral("Write the theme NAME.wtb where GO puts it: the simulator's themes "
                        "folder, else the program folder."),
         QStringLiteral("NAME")},
        {QStringLiteral("title"),
         QStringLiteral("Title of the theme (default: %1).").arg(texts_from), QStringLiteral("T")},
        {QStringLiteral("description"),
         QStringLiteral("Description of the theme (default: %1).").arg(texts_from),
         QStringLiteral("D")},
        {QStringLiteral("no-companions"),
         QStringLiteral("Write the theme file only, without descriptor and thumbnail.")},
        {QStringLiteral("thumbnail"),
         QStringLiteral("The thumbnail NAME.bmp: \"template\", a copy of Muster.bmp, or \"drawn\", "
                        "the theme's clouds as render draws them (precipitation and thunderstorms "
                        "marked) in the size of Muster.bmp, as a 24-bit BMP (default: the settings "
                        "file's choice, else template)."),
         QStringLiteral("KIND")},
        {QStringLiteral("no-clobber"),
         QStringLiteral("Leave an existing theme of that name alone and fail (exit 1) instead of "
                        "replacing it.")},
    });
}

ThemeDestination ReadDestination(const QCommandLineParser& parser, const QString& command) {
    const bool to_file = parser.isSet(QStringLiteral("out"));
    const bool to_name = parser.isSet(QStringLiteral("name"));
    if (to_file && to_name) throw UsageError("give either --out or --name, not both", command);
    ThemeDestination destination;
    // This is read before --out is checked because the .wtb ending is needed only when the
    // descriptor and thumbnail go beside the file. With --no-companions, any non-empty --out path
    // passes.
    destination.companions = !parser.isSet(QStringLiteral("no-companions"));
    // The value is empty when --out is absent, which given() and WriteThemeAt take to mean "use
    // --name".
    destination.out = Utf8(parser.value(QStringLiteral("out")));
    // For example, "--out x.theme" fails, "--out x.theme --no-companions" passes, and an empty
    // "--out" always fails.
    if (to_file &&
        (destination.out.empty() || (destination.companions && !EndsWithWtb(destination.out)))) {
        throw UsageError(
            "--out needs a file name ending in .wtb, beside which the descriptor and "
            "the thumbnail are written",
            command);
    }
    if (to_name) destination.name = ThemeName(Utf8(parser.value(QStringLiteral("name"))), command);
    destination.title = DescriptorText(parser, "title", command);
    destination.description = DescriptorText(parser, "description", command);
    destination.thumbnail = ParseThumbnail(parser, command);
    destination.replace =
        parser.isSet(QStringLiteral("no-clobber")) ? Replace::Refused : Replace::Allowed;
    return destination;
}

ThemePlace WriteThemeAt(const ThemeDestination& destination, const MapSet& maps,
                        const ThemeSettings& settings, Thumbnail thumbnail, RandomSource& random) {
    // The folder GO takes the template from and puts a theme into without a simulator; a theme
    // file alone at a path of its own needs neither, and leaves the user's folder unmade.
    const std::string writable_folder =
        destination.out.empty() || destination.companions ? WritableProgramFolder() : std::string();
    ThemePlace place;
    // Without --out, PrepareThemePlace chooses the folder for destination.name. It starts from an
    // empty simulator folder and the writable program folder, and reports through Warn.
    if (destination.out.empty()) {
        std::string simulator_folder;
        place = PrepareThemePlace(destination.name, simulator_folder, writable_folder, Warn);
    } else {
        // The --out path becomes the target exactly as given, with no folder lookup.
        place.target = destination.out;
    }
    // Said here in the tool's words; the writing itself never replaces a theme either. A theme in
    // the VirtualStore copy stands in for one in the simulator's folder: either counts.
    if (const std::string there = ExistingTheme(place);
        destination.replace == Replace::Refused && !there.empty()) {
        throw std::runtime_error("theme \"" + ShownPath(there) +
                                 "\" exists; nothing written (--no-clobber)");
    }
    // A --thumbnail on the command line wins over the caller's choice. For example, `weather`
    // passes Template, which applies only when --thumbnail is absent.
    const ThemeChoices choices{destination.thumbnail.value_or(thumbnail), destination.replace,
                               destination.companions, destination.title, destination.description};
    MakeTheme(maps, settings, BuildThemeRequest(place, writable_folder, settings, choices), random);
    return place;
}

void ReportThemeWritten(const ThemePlace& place) {
    PrintToStdout(ToolResultLines(ShownPath(place.target), place));
    // A warning is printed only when HiddenThemeWarning returns text.
    if (const std::string warning = HiddenThemeWarning(place); !warning.empty()) Warn(warning);
}

void ReportFolderWritten(const std::string& folder, const std::string& files) {
    // The folder is shown with native separators, so a Windows user sees backslashes.
    PrintToStdout("wrote " +
                  Utf8(QDir::toNativeSeparators(QDir(QString::fromStdString(folder)).path())) +
                  ": " + files + "\n");
}

std::string ShownPath(const std::string& path) {
    // cleanPath collapses "FS9//Weather" to "FS9/Weather" before the separators turn native,
    // giving "FS9\Weather" on Windows.
    return Utf8(QDir::toNativeSeparators(QDir::cleanPath(QString::fromStdString(path))));
}

void Warn(const std::string& warning) {
    // Warnings go to standard error, so standard output keeps only the result lines.
    std::fprintf(stderr, "nimbrel-cli: warning: %s\n", warning.c_str());
}

}  // namespace nimbrel::cli
