#pragma once

#include <QString>

namespace nimbrel {

// Where a source bitmap is read from: the current folder when it holds all three source bitmaps,
// else `program_folder` when that does (where an install puts them). When neither holds the
// whole set, the first that holds `name`. Throws FileError naming the file in the current folder,
// with both folders in the reason, when neither has it.
QString SourceBitmapPath(const char* name, const QString& program_folder);

}  // namespace nimbrel
