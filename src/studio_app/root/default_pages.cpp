#include "root/default_pages.h"

#include "pages/live/live_page.h"

namespace zo {

StudioPages defaultStudioPages() {
    StudioPages pages;
    // One line per section page:
    //   pages[StudioSection::live] = [](QWidget* parent) { return new LivePage(parent); };
    pages[StudioSection::live] = [](QWidget* parent) { return new LivePage(parent); };
    return pages;
}

} // namespace zo
