// The section pages this build has.
#pragma once

#include "shell/studio_pages.h"

namespace zo {

// Each section's page registers itself here.
StudioPages defaultStudioPages();

} // namespace zo
