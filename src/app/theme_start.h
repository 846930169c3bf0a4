#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "host/virtual_store.h"
#include "pictures/source_picture.h"
#include "theme/random_source.h"
#include "theme/weather_map.h"

namespace nimbrel {

// Where the maps of a start come from. A map picture, where one is given, replaces the cut from
// its source bitmap; that bitmap is then not opened.
struct MapSources {
    // The folder of the source bitmaps; empty for the usual choice (SourceBitmapPath) between the
    // current folder and `program_folder`.
    QString folder;
    QString program_folder;
    // Map pictures (64 x 64) in map order: clouds, cloud height, visibility. Empty: cut the map.
    std::array<QString, 3> map_pictures;
};

// The source bitmaps in map order: clouds, cloud height, visibility. An empty picture stands for
// a map given as a picture.
using SourcePictures = std::array<SourcePicture, 3>;

// Opens the source bitmaps in the order the program has always read them: clouds, visibility,
// cloud height. Throws FileError for the first that cannot be read.
SourcePictures OpenSourcePictures(const MapSources& sources);

// The three maps of a start, in map order: a map picture read as it is, every other map cut at a
// random place of its source bitmap (two draws each, in map order). Throws FileError.
MapSet StartMaps(const SourcePictures& pictures, const MapSources& sources, RandomSource& random);

// A seed for a run without one: the clock, mixed with the random device so that two runs in one
// tick differ.
std::uint64_t ClockSeed();

// The words for the result, printed on standard output. The window's lines tell a pilot at a
// terminal where the theme went and how to make it again; the tool's lines are read by scripts and
// keep their form ("seed: N" before the run when the clock gave the seed, "wrote PATH" after).
// Both add the note of a theme that went into the VirtualStore (DivertedThemeNote); the warning of
// a theme hidden by an older one there (HiddenThemeWarning) goes to standard error.
std::string WindowResultLines(const ThemePlace& place, std::uint64_t seed);
std::string ToolSeedLine(std::uint64_t seed);
std::string ToolResultLines(const std::string& shown_target, const ThemePlace& place);

// The words for a theme opened again (the window's Ctrl+O or a drop, `extract`) whose blocks no
// maps and settings make: which file, why that may be, and what comes back instead.
std::string UnmadeThemeNote(const std::string& shown_path);

}  // namespace nimbrel
