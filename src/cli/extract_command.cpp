// `extract`: a theme opened again, as the window opens one, and its maps and settings written as
// the files `generate` takes, so that the theme can be changed and made again.

#include <QCommandLineParser>
#include <QDir>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "app/inputs_folder.h"
#include "app/theme_start.h"
#include "command_line.h"
#include "commands.h"
#include "host/theme_opening.h"
#include "theme_destination.h"

namespace nimbrel::cli {
namespace {

// Every UsageError thrown for this command carries this name, so the "Try" line that main prints
// points at "nimbrel-cli extract --help".
const QString kCommand = QStringLiteral("extract");

}  // namespace

int RunExtract(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Opens a theme again, as the window does: finds the three maps and the settings that make "
        "it and writes them into DIR as clouds.png, height.png, visibility.png and nb.ini (files "
        "of these names there are replaced; DIR is made when missing), which 'generate "
        "--clouds-map --height-map --visibility-map --settings' takes (and the window takes the "
        "maps dropped on it). The name "
        "is the theme's file name; the title and description come from the descriptor (.wt) "
        "beside it. The thunderstorm and precipitation probabilities are not held by the file: "
        "they are estimated, or with --seed found by remaking the theme. A damaged theme is "
        "reported with the offset, and nothing is written."));
    parser.addPositionalArgument(QStringLiteral("THEME"), QStringLiteral("The theme file (.wtb)."));
    parser.addOptions({
        {QStringLiteral("out-dir"),
         QStringLiteral("Write the maps and the settings file into DIR."), QStringLiteral("DIR")},
        {QStringLiteral("seed"),
         QStringLiteral("The seed 'generate --seed' made the theme with: the maps and settings "
                        "written then remake it byte for byte."),
         QStringLiteral("N")},
    });
    // ParseCommandLine adds -h/--help itself and swaps Qt's usage line for this tail; false means
    // the help was already printed, so the command ends with success before any argument is
    // checked.
    if (!ParseCommandLine(parser, kCommand, QStringLiteral(" [options] THEME --out-dir DIR"),
                          arguments)) {
        return kExitSuccess;
    }
    // No theme and two themes both land here, since exactly one positional argument is needed.
    if (parser.positionalArguments().size() != 1) {
        throw UsageError("give exactly one theme file", kCommand);
    }
    // --out-dir has no default: an empty value, whether the option was left out or given empty,
    // ends in a usage error before the theme is opened.
    const std::string out_dir = Utf8(parser.value(QStringLiteral("out-dir")));
    if (out_dir.empty())
        throw UsageError("give the folder to write into with --out-dir DIR", kCommand);
    // The seed stays empty unless --seed was given; ParseSeed turns away anything outside 0 to
    // 2^64-1 before any file is read.
    std::optional<std::uint64_t> seed;
    if (parser.isSet(QStringLiteral("seed"))) {
        seed = ParseSeed(parser.value(QStringLiteral("seed")), kCommand);
    }
    const std::string theme_path = Utf8(parser.positionalArguments().first());

    // Only the flags inputs_exact and remade_exactly are looked at below. They choose at most one
    // warning and never stop the writing.
    const ExtractedTheme theme = ExtractThemeFile(theme_path, seed);
    if (!theme.inputs_exact) {
        Warn(UnmadeThemeNote(theme_path));
    } else if (seed && !theme.remade_exactly) {
        Warn("with seed " + std::to_string(*seed) +
             " no thunderstorm and precipitation "
             "probabilities remake " +
             theme_path +
             " (another seed, or maps cut from the source "
             "bitmaps); the estimates are written");
    }

    // The folder is written only after the theme was read whole, so a theme that fails to read
    // throws before anything reaches DIR.
    WriteInputsFolder(out_dir, theme.maps, theme.settings);
    ReportFolderWritten(out_dir, InputsFolderFiles());
    return kExitSuccess;
}

}  // namespace nimbrel::cli
