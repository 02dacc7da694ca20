// A page holding every component of the kit in its states, for the gallery and the
// accessibility walk.
#pragma once

#include <QWidget>

namespace zo::ui::test {

// Builds the gallery into a new widget; the caller attaches a look to it.
QWidget* buildGallery();

} // namespace zo::ui::test
