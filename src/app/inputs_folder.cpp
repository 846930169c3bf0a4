/*
 * Writes a theme's three map pictures and its nb.ini into one folder, and lists those file names;
 * both functions walk kMapKinds in the same order, so the list names the files in the order they
 * are written.
 */
#include "app/inputs_folder.h"

#include <QDir>

#include "host/file_system.h"
#include "host/settings_file.h"
#include "pictures/map_picture.h"

namespace nimbrel {

void WriteInputsFolder(const std::string& folder, const MapSet& maps,
                       const ThemeSettings& settings) {
    MakeFolders(folder, "cannot make folder");
    const QDir place(QString::fromStdString(folder));
    for (const MapKind kind : kMapKinds) {
        SaveMapImage(maps[kind], place.filePath(QLatin1String(MapPictureName(kind))));
    }
    SaveSettings(place.filePath(QLatin1String(kSettingsFile)).toStdString(), settings);
}

std::string InputsFolderFiles() {
    std::string names;
    // Each map name is followed by one space, so the settings file's name is appended with no
    // separator of its own.
    for (const MapKind kind : kMapKinds) names += std::string(MapPictureName(kind)) + " ";
    return names + kSettingsFile;
}

}  // namespace nimbrel
