// The section pages this build has.
#pragma once

#include "pages/live/live_page.h"
#include "shell/studio_pages.h"

namespace zo {

// Each section's page registers itself here. The pages made from one list share `live`, and
// with it the live column's chosen tab, for as long as the list is kept (the root keeps its
// list for the whole run).
StudioPages defaultStudioPages(LivePageSetup live = {});

} // namespace zo
