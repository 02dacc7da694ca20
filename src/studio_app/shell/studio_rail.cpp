/*
 * Draws the studio's side navigation: a column with one item per section, then the product mark
 * and the version at the bottom. Activating an item only calls the go callback with its section;
 * the highlight does not move by itself but waits for the owner to call setCurrent. Badges are
 * likewise pushed in through setBadge. The rail finds its items in a map keyed by section, filled
 * once in the constructor, while Qt's parent links own the widgets.
 */
#include "shell/studio_rail.h"

#include "ui/kit/layout.h"
#include "ui/kit/paint.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace zo {

namespace {
constexpr int kRailWidth = 96;
} // namespace

char16_t sectionIcon(StudioSection section) {
    switch (section) {
    case StudioSection::live:
        return ui::icon::sensors;
    case StudioSection::products:
        return ui::icon::inventory_2;
    case StudioSection::chat:
        return ui::icon::forum;
    case StudioSection::offers:
        return ui::icon::local_offer;
    case StudioSection::orders:
        return ui::icon::receipt_long;
    case StudioSection::analytics:
        return ui::icon::insights;
    case StudioSection::settings:
        return ui::icon::settings;
    }
    // Reached only by a value outside the cases above. With no default label in the switch, the
    // compiler can warn when a new section has no icon.
    return ui::icon::circle;
}

// One section of the rail: icon over label, highlighted when current, with an optional count.
class RailItem : public ui::Control {
public:
    RailItem(StudioSection section, std::function<void()> action, QWidget* parent)
        : ui::Control(QAccessible::PageTab, parent)
        , m_section(section)
        , m_action(std::move(action)) {
        setObjectName(QStringLiteral("rail:") + sectionKey(section)); // for tests and styling
        setAccessibleName(sectionLabel(section));
        setInteractive(true);
        // The 96 wide rail less its two side margins of 8 leaves 80 for the item; the margins are
        // set in StudioRail's constructor, so the two must change together.
        setFixedSize(kRailWidth - 16, 62);
    }
    // The current section is exposed as the checked state, so that assistive tools can tell it
    // from the others.
    bool isCheckable() const override { return true; }
    bool isChecked() const override { return m_current; }
    void setCurrent(bool current) {
        // StudioRail::setCurrent calls this on all its items at each change, and the check limits
        // repaints and accessibility events to the items that really switch.
        if (current == m_current)
            return;
        m_current = current;
        notifyAccessible(QAccessible::StateChanged);
        update();
    }
    void setBadge(int count) {
        if (count == m_badge)
            return;
        m_badge = count;
        // The drawn number is not readable by assistive tools, so it is repeated in words: 3 gives
        // "3 ofertas pendientes", while zero clears the description.
        setAccessibleDescription(
            count > 0 ? QString::number(count) + QObject::tr(" ofertas pendientes") : QString());
        update();
    }
    int badge() const { return m_badge; }

protected:
    void onActivate() override {
        if (m_action)
            m_action();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ui::Theme& t = theme();
        // The half pixel inset puts the one pixel outline on whole pixels, which keeps it sharp
        // under antialiasing.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_current) {
            p.setPen(QPen(ui::alpha(t.colors.lineSelected, 0.6), 1));
            p.setBrush(t.colors.selectionFill);
            p.drawRoundedRect(r, 12, 12);
        } else if (hovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.colors.panelSelected);
            p.drawRoundedRect(r, 12, 12);
        }
        // Text is bright when current or hovered and muted otherwise; the icon follows it except
        // in the current item, where it takes the accent colour.
        const QColor ink =
            m_current ? t.colors.text : (hovered() ? t.colors.text : t.colors.mutedText);
        const QColor iconInk = m_current ? t.colors.accent : ink;
        ui::paintIcon(p, QRectF(0, 9, width(), 24), sectionIcon(m_section), iconInk, 23);
        ui::drawLine(p, QRectF(2, 36, width() - 4, 18), sectionLabel(m_section),
                     ui::bodyFont(11.5, m_current ? 700 : 500), ink, Qt::AlignCenter);
        // The badge is placed from the middle of the item, over the icon's upper right: with a
        // width of 80 its point is (55, 11). The last colour is the fill of the current item or
        // else that of the rail.
        ui::paintCountBadge(p, QPointF(width() / 2.0 + 15, 11), m_badge, t.colors.live,
                            m_current ? t.colors.selectionFill : t.colors.chrome);
        // Painted last so that neither the fill nor the badge covers it; the radius of 12 matches
        // the item's own corners.
        paintFocusRing(p, rect(), 12);
    }

private:
    StudioSection m_section;
    std::function<void()> m_action;
    bool m_current = false;
    int m_badge = 0;
};

namespace {

// The product's two-letter mark on a violet gradient.
class ZoMark : public QWidget {
public:
    explicit ZoMark(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(40, 40);
        setAccessibleName(QStringLiteral("Zolvo"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, ui::Theme::of(this).colors.markTop);
        // A factor of 125 divides the colour's brightness by 1.25, leaving the lower right corner
        // at 80 percent of the primary colour.
        g.setColorAt(1, ui::Theme::of(this).colors.primary.darker(125));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        ui::drawLine(p, QRectF(rect()), QStringLiteral("Zo"), ui::titleFont(16, 800, -0.6),
                     ui::Theme::of(this).colors.onPrimary, Qt::AlignCenter);
    }
};

} // namespace

StudioRail::StudioRail(std::function<void(StudioSection)> go, const QString& version,
                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("NavigationRail"));
    setFixedWidth(kRailWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 14, 8, 16);
    column->setSpacing(6);
    for (StudioSection section : allSections()) {
        auto* item = new RailItem(
            section, [go, section] { go(section); }, this);
        m_items[section] = item;
        column->addWidget(item, 0, Qt::AlignHCenter);
    }
    // The stretch takes up the spare height, which keeps the sections at the top and pushes the
    // mark and the version down.
    column->addStretch(1);
    column->addWidget(new ZoMark(this), 0, Qt::AlignHCenter);
    column->addSpacing(6);
    auto* versionLabel = new ui::SText({.text = version,
                                        .size = 11,
                                        .weight = 600,
                                        .color = &ui::Tokens::faintText,
                                        .align = Qt::AlignHCenter},
                                       this);
    versionLabel->setObjectName(QStringLiteral("VersionLabel"));
    column->addWidget(versionLabel, 0, Qt::AlignHCenter);
}

void StudioRail::setCurrent(StudioSection section) {
    // Every item is visited, so the former section is cleared in the same pass that marks the new
    // one.
    for (auto& [key, item] : m_items)
        item->setCurrent(key == section);
}

void StudioRail::setBadge(StudioSection section, int count) {
    // The section must be one of allSections(): at() throws for a missing key instead of inserting
    // an empty item.
    m_items.at(section)->setBadge(count);
}

int StudioRail::badge(StudioSection section) const {
    return m_items.at(section)->badge();
}

void StudioRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ui::Theme& t = ui::Theme::of(this);
    p.fillRect(rect(), t.colors.chrome);
    // A one pixel line along the right edge, drawn over the background fill, separates the rail
    // from the page beside it.
    p.fillRect(QRect(width() - 1, 0, 1, height()), t.colors.line);
}

} // namespace zo
