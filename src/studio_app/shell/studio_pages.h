// The pages of the studio's sections and how the shell makes them. The shell creates the
// page of the current section anew every time the section changes, with its parent set, so
// that the page can reach the hub from its constructor (StudioScope). A section without a
// page shows a note with its name.
#pragma once

#include "shell/studio_section.h"

#include <functional>
#include <map>

class QWidget;

namespace zo {

// Makes a section's page under `parent`.
using PageFactory = std::function<QWidget*(QWidget* parent)>;
using StudioPages = std::map<StudioSection, PageFactory>;

} // namespace zo
