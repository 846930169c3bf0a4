// `inspect`: checks a theme file field by field and prints it as JSON, every field under the
// format's own name, the fixed ones included.

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "theme/format.h"
#include "theme_file.h"

namespace nimbrel::cli {
namespace {

// Every UsageError thrown here names this command, so the "Try" line in main points at
// "nimbrel-cli inspect --help".
const QString kCommand = QStringLiteral("inspect");

// The altitude is passed in rather than read from the layer. Turbulence and wind_sheer are the
// same constants for every layer, written so that the JSON shows each of the format's fields.
QJsonObject WindJson(const WindLayer& wind, float altitude) {
    return {
        {QStringLiteral("altitude"), altitude},
        {QStringLiteral("speed"), wind.speed},
        {QStringLiteral("gusts"), wind.gusts},
        {QStringLiteral("direction"), wind.direction},
        {QStringLiteral("direction_variation"), wind.direction_variation},
        {QStringLiteral("turbulence"), TURBULENCE_NONE},
        {QStringLiteral("wind_sheer"), WIND_SHEER_GRADUATE},
    };
}

// Only precip_base and icing are fixed constants; every other field is copied from the layer.
QJsonObject CloudJson(const CloudLayer& cloud) {
    return {
        {QStringLiteral("type"), cloud.type},
        {QStringLiteral("tops"), cloud.lower},
        {QStringLiteral("base"), cloud.upper},
        {QStringLiteral("coverage"), cloud.coverage},
        {QStringLiteral("turbulence"), cloud.turbulence},
        {QStringLiteral("precip"), cloud.precip},
        {QStringLiteral("precip_base"), kPrecipBase},
        {QStringLiteral("precip_rate"), cloud.precip_rate},
        {QStringLiteral("icing"), ICING_NONE},
    };
}

// Adds the block's fields to `object` (a cell's object already holds its x and y).
QJsonObject BlockJson(const WeatherBlock& block, QJsonObject object = {}) {
    // Each wind layer is paired by its index with kWindAltitudes, so the block's wind count must
    // not be more than that table holds.
    QJsonArray winds;
    for (std::size_t i = 0; i < block.winds.size(); ++i) {
        winds.append(WindJson(block.winds[i], kWindAltitudes[i]));
    }
    QJsonArray clouds;
    for (const CloudLayer& cloud : block.clouds) clouds.append(CloudJson(cloud));

    // Only count_clouds comes from the block, which keeps it equal to the length of the clouds
    // array; the other counts are the format's fixed values.
    object.insert(QStringLiteral("count_wind"), kIndexCountWind);
    object.insert(QStringLiteral("count_visibility"), kIndexCountVisibility);
    object.insert(QStringLiteral("count_clouds"), static_cast<int>(block.clouds.size()));
    object.insert(QStringLiteral("count_thermal"), kIndexCountThermal);
    object.insert(QStringLiteral("winds"), winds);
    // Only the visibility value belongs to the block; its tops and base are the fixed constants.
    object.insert(QStringLiteral("visibility"),
                  QJsonObject{{QStringLiteral("visibility"), block.visibility},
                              {QStringLiteral("tops"), kVisibilityTops},
                              {QStringLiteral("base"), kVisibilityBase}});
    object.insert(QStringLiteral("clouds"), clouds);
    object.insert(QStringLiteral("temperature"), block.temperature);
    // The dew point is not held per block, so the constant is written for every block.
    object.insert(QStringLiteral("dew_point"), kDewPoint);
    object.insert(QStringLiteral("pressure"), block.pressure);
    return object;
}

}  // namespace

int RunInspect(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Checks every size and fixed field of a theme file and prints the theme as "
                       "JSON. A file that does not fit the format is reported with the offset of "
                       "the first byte that does not."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The theme file (.wtb)."));
    if (!ParseCommandLine(parser, kCommand, QStringLiteral(" [options] FILE"), arguments)) {
        return kExitSuccess;
    }
    if (parser.positionalArguments().size() != 1) {
        throw UsageError("give exactly one theme file", kCommand);
    }
    const QString file_name = parser.positionalArguments().first();

    // All of the JSON comes from ReadThemeFile's result. Only the byte count is taken again, from
    // the file system.
    const ThemeContents theme = ReadThemeFile(file_name);
    const qint64 size = QFileInfo(file_name).size();

    QJsonArray cells;
    // Each cell object starts out holding the cell's x and y, and BlockJson adds the block fields
    // beside them. The global block gets the same fields with no position.
    for (const ThemeCell& cell : theme.cells) {
        cells.append(BlockJson(
            cell.block, QJsonObject{{QStringLiteral("x"), cell.x}, {QStringLiteral("y"), cell.y}}));
    }
    const QJsonObject root{
        {QStringLiteral("file"), file_name},
        {QStringLiteral("size"), size},
        {QStringLiteral("global"), BlockJson(theme.global)},
        {QStringLiteral("cells"), cells},
    };
    // PrintToStdout throws when standard output cannot take the text, so the command fails instead
    // of ending with success after a short write.
    PrintToStdout(QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString());
    return kExitSuccess;
}

}  // namespace nimbrel::cli
