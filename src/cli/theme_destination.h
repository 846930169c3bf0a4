#pragma once

// Where a command writes the theme it makes, as `generate` and `weather` take it from the
// command line: --out FILE.wtb or --name NAME, with the descriptor's texts, the thumbnail and
// whether an existing theme is replaced.

#include <QCommandLineParser>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "host/settings_file.h"
#include "host/virtual_store.h"
#include "theme/random_source.h"
#include "theme/theme_run.h"
#include "theme/theme_settings.h"
#include "theme/weather_map.h"

namespace nimbrel::cli {

struct ThemeDestination {
    // --out FILE.wtb, else --name NAME (without ".wtb"); both empty when neither was given.
    std::string out;
    std::string name;
    Replace replace = Replace::Allowed;
    bool companions = true;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<Thumbnail> thumbnail;

    bool given() const { return !out.empty() || !name.empty(); }
};

// --out, --name, --title, --description, --no-companions, --thumbnail and --no-clobber;
// `texts_from` says where the title and description come from without --title and --description.
void AddDestinationOptions(QCommandLineParser& parser, const QString& texts_from);

// The destination the command line gives, checked before any file is touched. Throws UsageError
// for `command`: both --out and --name, an --out that does not end in .wtb (where the descriptor
// and thumbnail go beside it), a --name with folders, a text with a line break, an unknown
// thumbnail kind.
ThemeDestination ReadDestination(const QCommandLineParser& parser, const QString& command);

// Makes the theme of `maps` and `settings` with `random` where `destination` says, as GO does,
// and returns where it went. `thumbnail` is the choice where the command line makes none. Throws
// for a theme that --no-clobber keeps, and for anything the writing reports.
ThemePlace WriteThemeAt(const ThemeDestination& destination, const MapSet& maps,
                        const ThemeSettings& settings, Thumbnail thumbnail, RandomSource& random);

// Prints the result lines ("wrote PATH") and warns of a theme hidden by an older one.
void ReportThemeWritten(const ThemePlace& place);

// Prints "wrote FOLDER: FILES" for files written into a folder.
void ReportFolderWritten(const std::string& folder, const std::string& files);

// A path as the user reads it: a simulator folder stored with a trailing backslash gives
// "FS9//Weather" inside, which is the same folder.
std::string ShownPath(const std::string& path);

// A warning on standard error, in the tool's form.
void Warn(const std::string& warning);

}  // namespace nimbrel::cli
