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
#include "theme_destination.h"

namespace nimbrel::cli {
namespace {

const QString kCommand = QStringLiteral("generate");

// The options that give a map as a 64 x 64 picture, in map order.
constexpr std::array<const char*, 3> kMapOptions = {"clouds-map", "height-map", "visibility-map"};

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

// What the command line asks for, all of it checked before any file is touched.
struct GenerateRequest {
    std::optional<std::uint64_t> seed;
    ThemeDestination destination;
    QString settings_file;
    SettingsOptions setting_options;
    MapSources sources;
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
    });
    AddDestinationOptions(parser, QStringLiteral("the settings file's"));
    SettingsOptions::AddTo(parser);
    if (!ParseCommandLine(parser, kCommand,
                          QStringLiteral(" (--out FILE.wtb | --name NAME) [options]"), arguments)) {
        return std::nullopt;
    }

    if (!parser.positionalArguments().isEmpty()) {
        throw UsageError(
            "unexpected argument \"" + Utf8(parser.positionalArguments().first()) + "\"", kCommand);
    }
    GenerateRequest request;
    request.destination = ReadDestination(parser, kCommand);
    if (!request.destination.given()) {
        throw UsageError("give the theme's place with --out FILE.wtb or --name NAME", kCommand);
    }
    request.setting_options = SettingsOptions::Read(parser);
    if (parser.isSet(QStringLiteral("seed"))) {
        request.seed = ParseSeed(parser.value(QStringLiteral("seed")), kCommand);
    }
    request.settings_file = parser.value(QStringLiteral("settings"));
    request.sources.folder = parser.value(QStringLiteral("sources"));
    request.sources.program_folder = QString::fromStdString(ProgramFolder());
    for (std::size_t i = 0; i < kMapOptions.size(); ++i) {
        request.sources.map_pictures[i] = parser.value(QLatin1String(kMapOptions[i]));
    }
    return request;
}

// Makes the theme the request asks for and returns where it went.
ThemePlace MakeRequestedTheme(const GenerateRequest& request, std::uint64_t seed) {
    SeededRandom random(seed);
    Thumbnail thumbnail = Thumbnail::Template;
    ThemeSettings settings = ReadSettings(request.settings_file, thumbnail);
    request.setting_options.ApplyTo(settings);
    const MapSet maps = StartMaps(OpenSourcePictures(request.sources), request.sources, random);

    return WriteThemeAt(request.destination, maps, settings, thumbnail, random);
}

}  // namespace

int RunGenerate(const QStringList& arguments) {
    const std::optional<GenerateRequest> request = ReadRequest(arguments);
    if (!request) return kExitSuccess;
    const std::uint64_t seed = request->seed ? *request->seed : ClockSeed();
    if (!request->seed) PrintToStdout(ToolSeedLine(seed));
    const ThemePlace place = MakeRequestedTheme(*request, seed);
    ReportThemeWritten(place);
    return kExitSuccess;
}

}  // namespace nimbrel::cli
