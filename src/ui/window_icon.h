#pragma once

#include <QIcon>

namespace nimbrel {

// The program's icon, a cloud over the map's grid as in nimbrel.svg, drawn at the sizes window
// managers ask for, so no image plugin is needed to show it.
QIcon NimbrelIcon();

}  // namespace nimbrel
