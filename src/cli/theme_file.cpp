#include "theme_file.h"

#include <QFile>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "command_line.h"
#include "host/file_system.h"
#include "theme/file_error.h"
#include "theme/format.h"

namespace nimbrel::cli {

ThemeContents ReadThemeFile(const QString& file_name) {
    const std::string path = Utf8(file_name);
    RequireOrdinaryFile(path, "cannot read theme file");  // a FIFO would block the opening
    QFile file(file_name);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError("cannot read theme file", path, Utf8(file.errorString()));
    }
    // No theme is larger than kMaxThemeFileSize; one byte more shows the reader that a longer file
    // does not end where a theme ends, and a huge file is never read whole.
    const QByteArray bytes = file.read(static_cast<qint64>(kMaxThemeFileSize) + 1);
    if (file.error() != QFileDevice::NoError) {
        throw FileError("cannot read theme file", path, Utf8(file.errorString()));
    }
    try {
        return ReadTheme(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                   static_cast<std::size_t>(bytes.size())));
    } catch (const ThemeFormatError& error) {
        throw std::runtime_error(path + ": " + error.what());
    }
}

}  // namespace nimbrel::cli
