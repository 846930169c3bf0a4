// `generate`: a start of the window followed by GO, with the maps cut from the source bitmaps (or
// given as pictures), the settings from a settings file (or the start values) and a known seed.

#include <QCommandLineParser>
#include <QDir>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/theme_request.h"
#include "app/theme_start.h"
#include "command_line.h"
#include "commands.h"
#include "host/file_system.h"
#include "host/settings_file.h"
#include "host/theme_location.h"
#include "host/theme_maker.h"
#include "host/user_folder.h"
#include "host/virtual_store.h"
#include "settings_options.h"
#include "theme/file_error.h"
#include "theme/generation.h"
#include "theme/random_source.h"
#include "theme/text.h"
#include "theme/theme_settings.h"

namespace nimbrel::cli {
namespace {

const QString kCommand = QStringLiteral("generate");

// The options that give a map as a 64 x 64 picture, in map order.
constexpr std::array<const char*, 3> kMapOptions = {"clouds-map", "height-map", "visibility-map"};

bool EndsWithWtb(const std::string& path) {
    return path.size() >= 4 && SameLetters(std::string_view(path).substr(path.size() - 4), ".wtb");
}

// The theme's name for --name: a name, not a path. A trailing ".wtb" is taken off, as the
// extension is added anyway.
std::string ThemeName(const std::string& text) {
    std::string name = EndsWithWtb(text) ? text.substr(0, text.size() - 4) : text;
    const bool path_like = name.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos;
    if (name.empty() || name == "." || name == ".." || path_like) {
        throw UsageError("--name takes a theme name without folders (not \"" + text +
                             "\"); give a path with --out FILE.wtb",
                         kCommand);
    }
    return name;
}

// A text of the descriptor: one line of it, so a line break would add lines of its own.
std::optional<std::string> DescriptorText(const QCommandLineParser& parser, const char* option) {
    const QString name = QLatin1String(option);
    if (!parser.isSet(name)) return std::nullopt;
    const std::string text = Utf8(parser.value(name));
    if (text.find_first_of("\r\n") != std::string::npos) {
        throw UsageError(std::string("--") + option + " takes one line; it holds a line break",
                         kCommand);
    }
    return text;
}

// The settings, and the thumbnail's choice that a settings file may keep beside them.
ThemeSettings ReadSettings(const QString& file, Thumbnail& thumbnail) {
    ThemeSettings settings;
    if (!file.isEmpty()) {
        const std::string path = Utf8(file);
        // LoadSettings passes over a missing file as the window does at its first start; a file
        // named on the command line is meant to be there, and meant to be used whole.
        RequireOrdinaryFile(path, "cannot read settings file");
        if (const std::optional<std::string> message = LoadSettings(path, settings, &thumbnail)) {
            throw std::runtime_error(*message);
        }
    }
    return ClampToControls(settings);
}

// A path as the user reads it: a simulator folder stored with a trailing backslash gives
// "FS9//Weather" inside, which is the same folder.
std::string ShownPath(const std::string& path) {
    return Utf8(QDir::toNativeSeparators(QDir::cleanPath(QString::fromStdString(path))));
}

std::optional<Thumbnail> ParseThumbnail(const QCommandLineParser& parser) {
    const QString option = QStringLiteral("thumbnail");
    if (!parser.isSet(option)) return std::nullopt;
    const QString kind = parser.value(option);
    if (kind == QLatin1String("template")) return Thumbnail::Template;
    if (kind == QLatin1String("drawn")) return Thumbnail::Drawn;
    throw UsageError("--thumbnail takes \"template\" or \"drawn\", not \"" + Utf8(kind) + "\"",
                     kCommand);
}

// What the command line asks for, all of it checked before any file is touched.
struct GenerateRequest {
    std::optional<std::uint64_t> seed;
    // --out FILE.wtb, else --name NAME.
    std::string out;
    std::string name;
    Replace replace = Replace::Allowed;
    bool companions = true;
    std::optional<std::string> title;
    std::optional<std::string> description;
    QString settings_file;
    SettingsOptions setting_options;
    MapSources sources;
    std::optional<Thumbnail> thumbnail;
};

// Nothing when help was asked for and printed. Throws UsageError.
std::optional<GenerateRequest> ReadRequest(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes a theme as a start of the window followed by GO does: cuts the three "
        "maps from the source bitmaps, then writes the theme, its descriptor and "
        "its thumbnail. The same seed, settings and bitmaps give the same theme. The "
        "settings options (--min-visibility to --calm) override the settings file, "
        "which overrides the defaults shown."));
    parser.addOptions({
        {QStringLiteral("seed"),
         QStringLiteral("Seed of the random source (0..2^64-1). Without it the clock gives one, "
                        "printed as \"seed: N\"."),
         QStringLiteral("N")},
        {QStringLiteral("out"), QStringLiteral("Write the theme to FILE (ending in .wtb)."),
         QStringLiteral("FILE")},
        {QStringLiteral("name"),
         QStringLiteral("Write the theme NAME.wtb where GO puts it: the simulator's themes "
                        "folder, else the program folder."),
         QStringLiteral("NAME")},
        {QStringLiteral("settings"),
         QStringLiteral("Take the settings from this settings file (nb.ini format) instead of the "
                        "start values. It is only read."),
         QStringLiteral("FILE")},
        {QStringLiteral("sources"),
         QStringLiteral("Folder of clouds.bmp, cloudshgt.bmp and view.bmp (default: the current "
                        "folder when it holds all three, else the program folder)."),
         QStringLiteral("DIR")},
        {QStringLiteral("clouds-map"),
         QStringLiteral("Use this 64 x 64 picture as the clouds map instead of a cut."),
         QStringLiteral("IMAGE")},
        {QStringLiteral("height-map"),
         QStringLiteral("Use this 64 x 64 picture as the cloud-height map instead of a cut."),
         QStringLiteral("IMAGE")},
        {QStringLiteral("visibility-map"),
         QStringLiteral("Use this 64 x 64 picture as the visibility map instead of a cut."),
         QStringLiteral("IMAGE")},
        {QStringLiteral("title"),
         QStringLiteral("Title of the theme (default: the settings file's)."), QStringLiteral("T")},
        {QStringLiteral("description"),
         QStringLiteral("Description of the theme (default: the settings file's)."),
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
    SettingsOptions::AddTo(parser);
    if (!ParseCommandLine(parser, kCommand,
                          QStringLiteral(" (--out FILE.wtb | --name NAME) [options]"), arguments)) {
        return std::nullopt;
    }

    if (!parser.positionalArguments().isEmpty()) {
        throw UsageError(
            "unexpected argument \"" + Utf8(parser.positionalArguments().first()) + "\"", kCommand);
    }
    const bool to_file = parser.isSet(QStringLiteral("out"));
    const bool to_name = parser.isSet(QStringLiteral("name"));
    if (to_file == to_name) {
        throw UsageError(to_file ? "give either --out or --name, not both"
                                 : "give the theme's place with --out FILE.wtb or --name NAME",
                         kCommand);
    }
    GenerateRequest request;
    request.companions = !parser.isSet(QStringLiteral("no-companions"));
    request.out = Utf8(parser.value(QStringLiteral("out")));
    if (to_file && (request.out.empty() || (request.companions && !EndsWithWtb(request.out)))) {
        throw UsageError(
            "--out needs a file name ending in .wtb, beside which the descriptor and "
            "the thumbnail are written",
            kCommand);
    }
    if (to_name) request.name = ThemeName(Utf8(parser.value(QStringLiteral("name"))));
    request.title = DescriptorText(parser, "title");
    request.description = DescriptorText(parser, "description");
    request.setting_options = SettingsOptions::Read(parser);
    request.thumbnail = ParseThumbnail(parser);
    if (parser.isSet(QStringLiteral("seed"))) {
        request.seed = ParseSeed(parser.value(QStringLiteral("seed")), kCommand);
    }
    request.replace =
        parser.isSet(QStringLiteral("no-clobber")) ? Replace::Refused : Replace::Allowed;
    request.settings_file = parser.value(QStringLiteral("settings"));
    request.sources.folder = parser.value(QStringLiteral("sources"));
    request.sources.program_folder = QString::fromStdString(ProgramFolder());
    for (std::size_t i = 0; i < kMapOptions.size(); ++i) {
        request.sources.map_pictures[i] = parser.value(QLatin1String(kMapOptions[i]));
    }
    return request;
}

void Warn(const std::string& warning) {
    std::fprintf(stderr, "nimbrel-cli: warning: %s\n", warning.c_str());
}

// Makes the theme the request asks for and returns where it went.
ThemePlace MakeRequestedTheme(const GenerateRequest& request, std::uint64_t seed) {
    SeededRandom random(seed);
    Thumbnail thumbnail = Thumbnail::Template;
    ThemeSettings settings = ReadSettings(request.settings_file, thumbnail);
    request.setting_options.ApplyTo(settings);
    const MapSet maps = StartMaps(OpenSourcePictures(request.sources), request.sources, random);

    // The folder GO takes the template from and puts a theme into without a simulator; a theme
    // file alone at a path of its own needs neither, and leaves the user's folder unmade.
    const std::string writable_folder =
        request.out.empty() || request.companions ? WritableProgramFolder() : std::string();
    ThemePlace place;
    if (request.out.empty()) {
        std::string simulator_folder;
        place = PrepareThemePlace(request.name, simulator_folder, writable_folder, Warn);
    } else {
        place.target = request.out;
    }
    // Said here in the tool's words; the writing itself never replaces a theme either. A theme in
    // the VirtualStore copy stands in for one in the simulator's folder: either counts.
    if (const std::string there = ExistingTheme(place);
        request.replace == Replace::Refused && !there.empty()) {
        throw std::runtime_error("theme \"" + ShownPath(there) +
                                 "\" exists; nothing written (--no-clobber)");
    }
    const ThemeChoices choices{request.thumbnail.value_or(thumbnail), request.replace,
                               request.companions, request.title, request.description};
    MakeTheme(maps, settings, BuildThemeRequest(place, writable_folder, settings, choices), random);
    return place;
}

}  // namespace

int RunGenerate(const QStringList& arguments) {
    const std::optional<GenerateRequest> request = ReadRequest(arguments);
    if (!request) return kExitSuccess;
    const std::uint64_t seed = request->seed ? *request->seed : ClockSeed();
    if (!request->seed) PrintToStdout(ToolSeedLine(seed));
    const ThemePlace place = MakeRequestedTheme(*request, seed);
    PrintToStdout(ToolResultLines(ShownPath(place.target), place));
    if (const std::string warning = HiddenThemeWarning(place); !warning.empty()) Warn(warning);
    return kExitSuccess;
}

}  // namespace nimbrel::cli
