/*
 * Writes images as PNG, either to a file or to standard output. Both encode through WritePng,
 * which picks the more telling failure reason. SavePng encodes into a memory buffer first, so a
 * failed encoding never touches the file, then hands the bytes to WriteFileReplacing.
 */
#include "pictures/picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <cstdio>
#include <stdexcept>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "host/file_system.h"
#include "theme/file_error.h"

namespace nimbrel {

namespace {

// Encodes into the open device; the writer's message when it fails, else empty.
QString WritePng(const QImage& image, QIODevice& device) {
    QImageWriter writer(&device, "png");
    if (writer.write(image)) return {};
    const QString device_reason = device.errorString();
    // A device with no reason of its own, either empty or Qt's default "Unknown error", defers to
    // the writer's message.
    return device_reason.isEmpty() || device_reason == QLatin1String("Unknown error")
               ? writer.errorString()
               : device_reason;
}

}  // namespace

void SavePng(const QImage& image, const QString& path, const char* operation) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (const QString problem = WritePng(image, buffer); !problem.isEmpty()) {
        throw FileError(operation, path.toStdString(), problem.toStdString());
    }
    WriteFileReplacing(path.toStdString(), std::string_view(bytes.constData(), bytes.size()),
                       operation);
}

void WritePngToStdout(const QImage& image) {
#ifdef _WIN32
    // A picture is bytes: no line-end translation.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // Flushing C's stdout first keeps anything already buffered there ahead of the PNG bytes that
    // QFile writes to the same stream.
    std::fflush(stdout);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write to standard output: " +
                                 out.errorString().toStdString());
    }
    const QString problem = WritePng(image, out);
    // The flush is checked as well, so a write that fails only when emptied, such as into a closed
    // pipe, still throws.
    if (!problem.isEmpty() || !out.flush()) {
        throw std::runtime_error("cannot write to standard output: " +
                                 (problem.isEmpty() ? out.errorString() : problem).toStdString());
    }
}

}  // namespace nimbrel
