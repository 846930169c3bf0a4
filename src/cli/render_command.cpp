// `render`: a theme file drawn as one PNG that a pilot reads at a glance.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "pictures/picture_file.h"
#include "pictures/theme_picture.h"
#include "theme_file.h"

namespace nimbrel::cli {
namespace {

// Every UsageError thrown here names this command, so main's "Try" line points at "nimbrel-cli
// render --help".
const QString kCommand = QStringLiteral("render");
// Used when --size is left out, and also shown as the default in the help text.
constexpr int kDefaultCellSize = 4;

// A value that is not a whole number and one outside kMinPictureCellSize..kMaxPictureCellSize get
// the same message, which quotes what was given.
int ParseCellSize(const QString& text) {
    const std::string digits = Utf8(text);
    const std::optional<int> size = ParseWholeNumber<int>(digits);
    if (!size || *size < kMinPictureCellSize || *size > kMaxPictureCellSize) {
        throw UsageError("--size takes a whole number of pixels per cell from " +
                             std::to_string(kMinPictureCellSize) + " to " +
                             std::to_string(kMaxPictureCellSize) + ", not \"" + digits + "\"",
                         kCommand);
    }
    return *size;
}

}  // namespace

int RunRender(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws a theme file as one PNG: the clouds (lowest layer, precipitation, thunderstorms), "
        "the cloud bases and tops, the visibility, and the temperature with the wind, each as the "
        "64 x 64 cells with cell (0, 0) top-left as on the maps."));
    parser.addPositionalArgument(QStringLiteral("THEME"), QStringLiteral("The theme file (.wtb)."));
    parser.addOptions({
        {QStringLiteral("out"),
         QStringLiteral("Write the picture to FILE (PNG); - writes it to standard output."),
         QStringLiteral("FILE")},
        {QStringLiteral("size"),
         QStringLiteral("Pixels per cell, %1 to %2 (default %3).")
             .arg(kMinPictureCellSize)
             .arg(kMaxPictureCellSize)
             .arg(kDefaultCellSize),
         QStringLiteral("N")},
    });
    if (!ParseCommandLine(parser, kCommand,
                          QStringLiteral(" THEME.wtb --out PICTURE.png [options]"), arguments)) {
        return kExitSuccess;
    }
    if (parser.positionalArguments().size() != 1) {
        throw UsageError("give exactly one theme file", kCommand);
    }
    // --out has no default: an empty value, whether the option was left out or given empty, is a
    // usage error raised before the theme is read.
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty())
        throw UsageError("give the picture's place with --out PICTURE.png", kCommand);
    // The size is parsed only when given, so the default never goes through the range check.
    const int cell_size = parser.isSet(QStringLiteral("size"))
                              ? ParseCellSize(parser.value(QStringLiteral("size")))
                              : kDefaultCellSize;

    const QString theme_file = parser.positionalArguments().first();
    const ThemeContents theme = ReadThemeFile(theme_file);
    // Only the file's name, without its folder, is passed on to be drawn in the picture.
    const QImage picture = RenderThemePicture(theme, QFileInfo(theme_file).fileName(), cell_size);
    // A lone "-" means standard output, so a file that is really named "-" has to be given as
    // "./-".
    if (out == QLatin1String("-")) {
        WritePngToStdout(picture);
    } else {
        // The text passed in is given as the start of the error message when the PNG cannot be
        // saved.
        SavePng(picture, out, "cannot write picture");
    }
    return kExitSuccess;
}

}  // namespace nimbrel::cli
