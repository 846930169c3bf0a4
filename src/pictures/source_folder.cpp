/*
 * Picks the folder a source bitmap is read from, trying the current folder before the program
 * folder. The first pass accepts a folder only when it holds all three source bitmaps, so the set
 * is not split across folders. The second pass accepts any folder holding just the named file.
 */
#include "pictures/source_folder.h"

#include <QDir>
#include <QFileInfo>
#include <array>

#include "pictures/bitmap_loader.h"
#include "theme/file_error.h"

namespace nimbrel {

namespace {

bool Holds(const QString& folder, const char* name) {
    return QFileInfo(QDir(folder).filePath(QLatin1String(name))).isFile();
}

}  // namespace

QString SourceBitmapPath(const char* name, const QString& program_folder) {
    const std::array<QString, 2> folders = {QDir::currentPath(), program_folder};
    for (const QString& folder : folders) {
        if (Holds(folder, kCloudsBitmap) && Holds(folder, kCloudHeightBitmap) &&
            Holds(folder, kVisibilityBitmap)) {
            return QDir(folder).filePath(QLatin1String(name));
        }
    }
    for (const QString& folder : folders) {
        if (Holds(folder, name)) return QDir(folder).filePath(QLatin1String(name));
    }
    // Only the current-folder path is named as the file; the program folder appears in the reason.
    throw FileError(
        "cannot read source bitmap",
        QDir::toNativeSeparators(QDir(folders[0]).filePath(QLatin1String(name))).toStdString(),
        "No such file or directory, nor in the program folder \"" +
            QDir::toNativeSeparators(program_folder).toStdString() + "\"");
}

}  // namespace nimbrel
