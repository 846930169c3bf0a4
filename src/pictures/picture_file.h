#pragma once

#include <QImage>
#include <QString>

namespace nimbrel {

// Writes `image` as a PNG to `path`: encoded in memory, then written as every file of the program
// is (WriteNewFile), so a failure leaves an earlier file whole. Throws FileError with `operation`,
// the path and the reason.
void SavePng(const QImage& image, const QString& path, const char* operation);

// Writes `image` as a PNG to standard output. Throws std::runtime_error with the reason.
void WritePngToStdout(const QImage& image);

}  // namespace nimbrel
