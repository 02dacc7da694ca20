// The navigation rail down the left of the studio: one item per section (icon over label,
// highlighted when current, with an optional count), the product's mark and the version.
#pragma once

#include "shell/studio_section.h"

#include <QWidget>

#include <functional>
#include <map>

namespace zo {

class RailItem;

// The icon of a section on the rail and on its empty page.
char16_t sectionIcon(StudioSection section);

class StudioRail : public QWidget {
    Q_OBJECT
public:
    // `go` runs when the seller picks a section.
    StudioRail(std::function<void(StudioSection)> go, const QString& version,
               QWidget* parent = nullptr);

    void setCurrent(StudioSection section);
    void setBadge(StudioSection section, int count);
    int badge(StudioSection section) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::map<StudioSection, RailItem*> m_items;
};

} // namespace zo
