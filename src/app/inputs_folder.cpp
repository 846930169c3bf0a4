#include "app/inputs_folder.h"

#include <QDir>
#include <filesystem>
#include <system_error>

#include "host/settings_file.h"
#include "pictures/map_picture.h"
#include "theme/file_error.h"

namespace nimbrel {

void WriteInputsFolder(const std::string& folder, const MapSet& maps,
                       const ThemeSettings& settings) {
    std::error_code error;
    std::filesystem::create_directories(
        std::filesystem::path(std::u8string(folder.begin(), folder.end())), error);
    if (error) throw FileError("cannot make folder", folder, error.message());
    const QDir place(QString::fromStdString(folder));
    for (const MapKind kind : kMapKinds) {
        SaveMapImage(maps[kind], place.filePath(QLatin1String(MapPictureName(kind))));
    }
    SaveSettings(place.filePath(QLatin1String(kSettingsFile)).toStdString(), settings);
}

std::string InputsFolderFiles() {
    std::string names;
    for (const MapKind kind : kMapKinds) names += std::string(MapPictureName(kind)) + " ";
    return names + kSettingsFile;
}

}  // namespace nimbrel
