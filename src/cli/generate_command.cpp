// `generate`: a start of the window followed by GO, with the maps cut from the source bitmaps (or
// given as pictures), the settings from a settings file (or the start values) and a known seed.

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "host/file_system.h"
#include "host/settings_file.h"
#include "host/theme_location.h"
#include "host/theme_maker.h"
#include "host/user_folder.h"
#include "host/virtual_store.h"
#include "pictures/bitmap_loader.h"
#include "pictures/source_folder.h"
#include "pictures/source_picture.h"
#include "pictures/thumbnail.h"
#include "settings_options.h"
#include "theme/file_error.h"
#include "theme/generation.h"
#include "theme/map_cut.h"
#include "theme/random_source.h"
#include "theme/theme_settings.h"

namespace nimbrel::cli {
namespace {

const QString kCommand = QStringLiteral("generate");

// One map of the set: the option that gives it as a 64 x 64 picture, the source bitmap it is
// otherwise cut from.
struct MapInput {
    const char* option;
    const char* source_bitmap;
    WeatherMap MapSet::*map;
};

// In the order the maps are cut, which fixes the order of the draws.
constexpr std::array<MapInput, 3> kMapInputs = {{
    {"clouds-map", kCloudsBitmap, &MapSet::clouds},
    {"height-map", kCloudHeightBitmap, &MapSet::cloud_height},
    {"visibility-map", kVisibilityBitmap, &MapSet::visibility},
}};

// The window loads its source bitmaps in this order: clouds, visibility, cloud height.
constexpr std::array<std::size_t, 3> kLoadOrder = {0, 2, 1};

// The window seeds from the clock; the random device keeps two runs in one second apart.
std::uint64_t ClockSeed() {
    std::random_device device;
    const std::uint64_t entropy = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    return entropy ^ static_cast<std::uint64_t>(ticks);
}

bool EndsWithWtb(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".wtb";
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
ThemeSettings ReadSettings(const QCommandLineParser& parser, Thumbnail& thumbnail) {
    ThemeSettings settings;
    if (parser.isSet(QStringLiteral("settings"))) {
        const QString file = parser.value(QStringLiteral("settings"));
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

MapSet MakeMaps(const QCommandLineParser& parser, RandomSource& random) {
    const QString sources = parser.value(QStringLiteral("sources"));
    std::array<std::optional<SourcePicture>, kMapInputs.size()> bitmaps;
    for (const std::size_t i : kLoadOrder) {
        if (parser.isSet(QLatin1String(kMapInputs[i].option))) continue;
        const QString name = QLatin1String(kMapInputs[i].source_bitmap);
        bitmaps[i] = SourcePicture::Open(
            sources.isEmpty() ? SourceBitmapPath(kMapInputs[i].source_bitmap,
                                                 QString::fromStdString(ProgramFolder()))
                              : QDir(sources).filePath(name));
    }

    MapSet maps;
    for (std::size_t i = 0; i < kMapInputs.size(); ++i) {
        const QString option = QLatin1String(kMapInputs[i].option);
        maps.*kMapInputs[i].map = parser.isSet(option)
                                      ? LoadMapImage(parser.value(option))
                                      : CutRandomMap(*bitmaps[i], kStartupCutLimit, random);
    }
    return maps;
}

}  // namespace

int RunGenerate(const QStringList& arguments) {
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
        return kExitSuccess;
    }

    // Everything the command line can get wrong is found before any file is touched.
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
    const bool companions = !parser.isSet(QStringLiteral("no-companions"));
    const std::string out = Utf8(parser.value(QStringLiteral("out")));
    if (to_file && (out.empty() || (companions && !EndsWithWtb(out)))) {
        throw UsageError(
            "--out needs a file name ending in .wtb, beside which the descriptor and "
            "the thumbnail are written",
            kCommand);
    }
    const std::string name = to_name ? ThemeName(Utf8(parser.value(QStringLiteral("name")))) : "";
    const std::optional<std::string> title = DescriptorText(parser, "title");
    const std::optional<std::string> description = DescriptorText(parser, "description");
    const SettingsOptions setting_options = SettingsOptions::Read(parser);
    const std::optional<Thumbnail> thumbnail_option = ParseThumbnail(parser);
    const bool seeded = parser.isSet(QStringLiteral("seed"));
    const std::uint64_t seed =
        seeded ? ParseSeed(parser.value(QStringLiteral("seed")), kCommand) : ClockSeed();
    if (!seeded) PrintToStdout("seed: " + std::to_string(seed) + "\n");

    SeededRandom random(seed);
    Thumbnail thumbnail = Thumbnail::Template;
    ThemeSettings settings = ReadSettings(parser, thumbnail);
    thumbnail = thumbnail_option.value_or(thumbnail);
    setting_options.ApplyTo(settings);
    const MapSet maps = MakeMaps(parser, random);

    ThemeOrder order;
    std::string program_folder = ProgramFolder();
    ThemePlace place;
    if (to_file) {
        place.target = out;
    } else {
        program_folder = WritableProgramFolder();
        if (const std::string warning = SimulatorLookupWarning(); !warning.empty()) {
            std::fprintf(stderr, "nimbrel-cli: warning: %s\n", warning.c_str());
        }
        std::string simulator_folder;
        const std::string target = ResolveThemeTarget(name, simulator_folder, program_folder);
        CheckThemesFolder(target, program_folder);
        place = PlaceTheme(target);
    }
    order.target = place.target;
    // Said here in the tool's words; the writing itself never replaces a theme either.
    order.replace = !parser.isSet(QStringLiteral("no-clobber"));
    // A theme in the VirtualStore copy stands in for one in the simulator's folder: either counts.
    for (const std::string& there : {place.target, place.other}) {
        if (!order.replace && !there.empty() && QFileInfo::exists(QString::fromStdString(there))) {
            throw std::runtime_error("theme \"" + ShownPath(there) +
                                     "\" exists; nothing written (--no-clobber)");
        }
    }
    order.program_folder = program_folder;
    order.companions = companions;
    order.title = title.value_or(settings.title);
    order.description = description.value_or(settings.description);
    if (thumbnail == Thumbnail::Drawn) order.draw_thumbnail = DrawThumbnail;
    MakeTheme(maps, settings, order, random);
    PrintToStdout("wrote " + ShownPath(order.target) + "\n");
    if (const std::string note = DivertedThemeNote(place); !note.empty()) {
        PrintToStdout(note + "\n");
    }
    if (const std::string warning = HiddenThemeWarning(place); !warning.empty()) {
        std::fprintf(stderr, "nimbrel-cli: warning: %s\n", warning.c_str());
    }
    return kExitSuccess;
}

}  // namespace nimbrel::cli
