/*
 * Prepares a start's maps and words its results. OpenSourcePictures opens the source bitmaps,
 * skipping maps given as pictures. StartMaps then cuts the other maps with the random source and
 * loads the given pictures in their place, so both calls need the same MapSources. The rest builds
 * the result and note texts for the window and the tool.
 */
#include "app/theme_start.h"

#include <QDir>
#include <chrono>
#include <random>

#include "pictures/bitmap_loader.h"
#include "pictures/source_folder.h"
#include "theme/file_error.h"
#include "theme/map_cut.h"

namespace nimbrel {

namespace {

constexpr std::array<const char*, 3> kSourceBitmaps = {kCloudsBitmap, kCloudHeightBitmap,
                                                       kVisibilityBitmap};
// Map indices in load order: clouds, visibility, cloud height.
constexpr std::array<std::size_t, 3> kLoadOrder = {0, 2, 1};

std::string NoteLine(const ThemePlace& place) {
    const std::string note = DivertedThemeNote(place);
    // An empty note adds no line; otherwise the newline keeps the next line on its own.
    return note.empty() ? note : note + "\n";
}

}  // namespace

SourcePictures OpenSourcePictures(const MapSources& sources) {
    SourcePictures pictures;
    for (const std::size_t i : kLoadOrder) {
        if (!sources.map_pictures[i].isEmpty()) continue;
        const char* name = kSourceBitmaps[i];
        pictures[i] = SourcePicture::Open(sources.folder.isEmpty()
                                              ? SourceBitmapPath(name, sources.program_folder)
                                              : QDir(sources.folder).filePath(QLatin1String(name)));
    }
    return pictures;
}

MapSet StartMaps(const SourcePictures& pictures, const MapSources& sources, RandomSource& random) {
    std::array<const SourcePicture*, 3> cut{};
    for (std::size_t i = 0; i < cut.size(); ++i) {
        // Entries stay null for maps given as pictures; those maps are loaded below instead.
        if (sources.map_pictures[i].isEmpty()) cut[i] = &pictures[i];
    }
    MapSet maps = CutStartupMaps(cut, random);
    // Pointers in map order, matching the indices of cut and map_pictures.
    WeatherMap* in_order[] = {&maps.clouds, &maps.cloud_height, &maps.visibility};
    for (std::size_t i = 0; i < cut.size(); ++i) {
        if (!cut[i]) *in_order[i] = LoadMapImage(sources.map_pictures[i]);
    }
    return maps;
}

std::uint64_t ClockSeed() {
    std::random_device device;
    // One draw shifted up 32 bits and XORed with a second fills all 64 bits.
    const std::uint64_t entropy = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    return entropy ^ static_cast<std::uint64_t>(ticks);
}

std::string WindowResultLines(const ThemePlace& place, std::uint64_t seed) {
    return "Theme written: " + ShownPath(place.target) + "\n" + NoteLine(place) +
           "Seed: " + std::to_string(seed) + "\n";
}

std::string ToolSeedLine(std::uint64_t seed) {
    return "seed: " + std::to_string(seed) + "\n";
}

std::string ToolResultLines(const std::string& shown_target, const ThemePlace& place) {
    return "wrote " + shown_target + "\n" + NoteLine(place);
}

std::string UnmadeThemeNote(const std::string& shown_path) {
    return shown_path +
           " holds blocks the weather model does not make from any maps and settings (another "
           "program's theme, or one changed by hand); the nearest maps and settings come back "
           "instead";
}

}  // namespace nimbrel
