#pragma once

#include <QString>
#include <memory>

#include "theme/map_cut.h"
#include "theme/weather_map.h"

class QFile;

namespace nimbrel {

// A source bitmap the maps are cut from. An uncompressed 8-bit (palette) or 24-bit BMP stays on
// disk: each 64 x 64 piece is read straight from its rows in the file, so a start costs three
// small reads instead of three whole pictures in memory. Any other picture is read whole, as
// LoadWholePicture reads it; both give the same colours.
class SourcePicture {
  public:
    // An empty picture: every piece is black.
    SourcePicture();
    SourcePicture(SourcePicture&&) noexcept;
    SourcePicture& operator=(SourcePicture&&) noexcept;
    ~SourcePicture();

    // Throws FileError naming the file and the reason when it is missing, unreadable, not a
    // picture or cut short.
    static SourcePicture Open(const QString& path);

    // The 64 x 64 piece whose top-left pixel is (ox, oy); pixels beyond the edge are black.
    // Throws FileError when the file can no longer be read (cut short since it was opened).
    WeatherMap Piece(int ox, int oy) const;

    int Width() const;
    int Height() const;
    // True when pieces come from the file rather than from a picture held whole.
    bool ReadsPieces() const { return file_ != nullptr; }

    struct Rows;  // where the pixel rows lie in the file

  private:
    QString path_;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<Rows> rows_;
    WholePicture whole_;
};

inline WeatherMap CutMap(const SourcePicture& source, int ox, int oy) {
    return source.Piece(ox, oy);
}

}  // namespace nimbrel
