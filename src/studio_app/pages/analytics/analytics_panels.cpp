/*
 * Builds the dashboard's panels as cards: a shared head with title, subtitle and a figure or link,
 * then a chart, list or note below. Each function reads one LiveAnalytics and returns a finished
 * widget without a parent, which the dashboard's layouts take over. Click handlers hold copies of
 * the data they need and reach widgets through QPointer, because they run long after the function
 * has returned. Only SalesPanel changes later, fitting its number of rows to its height; the star
 * product's card also switches between row and column by width.
 */
#include "analytics_panels.h"

#include "analytics_dialogs.h"
#include "chart_views.h"
#include "viewers_map.h"

#include "analytics/insights.h"
#include "analytics/page_logic.h"
#include "ui/kit/kit.h"
#include "ui/theme/chart_colors.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace zo {

using ui::SText;
using ui::Tokens;

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("AnalyticsPanels", text);
}

// Times beyond this many seconds (some 35 000 years) are an absurd reply; held here so that
// converting them to milliseconds cannot overflow.
constexpr qint64 kLongest = qint64(1) << 40;

// A panel: a card with its title, an optional subtitle and something on the right.
ui::Card* panel(const QString& name, const QString& title, const QString& subtitle = {},
                QWidget* trailing = nullptr) {
    // Returns the card with only its head filled in; callers add the content to card->body(), and
    // give it a stretch of 1 when it is to take the rest of the height.
    auto* card = new ui::Card(nullptr, {.padding = 16, .spacing = 8});
    card->setObjectName(name);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new SText({.text = title, .size = 15, .weight = 700, .title = true}));
    // Without a subtitle no label is made, so the title leaves no blank line below it.
    if (!subtitle.isEmpty())
        texts->addWidget(new SText({.text = subtitle,
                                    .size = 12.5,
                                    .color = &Tokens::mutedText,
                                    .wrap = true,
                                    .maxLines = 2}));
    // The texts take the spare width and the trailing widget keeps its own, at the top even when
    // the subtitle wraps to two lines.
    head->addLayout(texts, 1);
    if (trailing)
        head->addWidget(trailing, 0, Qt::AlignTop);
    card->body()->addLayout(head);
    return card;
}

// Stands where a chart or list would be when there is no data. Callers add it with stretch 1, so
// the text is centred in the empty panel.
QWidget* note(const QString& text) {
    auto* label = new SText({.text = text,
                             .size = 13,
                             .color = &Tokens::mutedText,
                             .wrap = true,
                             .align = Qt::AlignCenter});
    label->setObjectName(QStringLiteral("panelNote"));
    return label;
}

// A figure at the right of a panel's title: label, value and its change.
QWidget* sideFigure(const QString& label, const QString& value, std::optional<double> change) {
    // An empty `change` is passed on to ui::Delta as it is, so that "nothing to compare with"
    // stays distinct from a change of 0.
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(new SText(
        {.text = label, .size = 12, .color = &Tokens::mutedText, .align = Qt::AlignRight}));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The stretch comes first and pushes value and change to the right edge, under the
    // right-aligned label.
    row->addStretch(1);
    auto* v = new SText({.text = value, .size = 18, .weight = 700, .title = true, .tabular = true});
    v->setObjectName(QStringLiteral("sideValue"));
    row->addWidget(v);
    row->addWidget(new ui::Delta({.value = change, .size = 12.5}));
    col->addLayout(row);
    return box;
}

// The member pointer picks the same figure from both lives: for messages, 150 now and 100 before
// are compared as relative(150, 100). Without a previous live there is no change at all, rather
// than a comparison with 0.
std::optional<double> relativeOf(const LiveAnalytics& a, qint64 LiveNumbers::*field) {
    if (!a.previous)
        return std::nullopt;
    return analytics::relative(double(a.now.*field), double((*a.previous).*field));
}

// `listingImage` may be an unset function, and calling one throws, so it is tested first. With no
// function or no address from it, NetImage gets an empty url and keeps its size, so texts beside
// it stay in place.
QWidget* picture(const DashboardLinks& links, const std::optional<QString>& path, qreal size) {
    const std::optional<QString> url = links.listingImage ? links.listingImage(path) : std::nullopt;
    return new ui::NetImage({.url = url.value_or(QString()),
                             .width = size,
                             .height = size,
                             .radius = 8,
                             .background = &Tokens::inset});
}

// The sales with revenue above 0, in the order received.
QList<ProductSale> soldProducts(const LiveAnalytics& a) {
    // Nothing is sorted here, and callers depend on that order: SalesPanel shows the first rows
    // and the star product is the first entry. Entries at or below 0 stay out of the total that
    // the shares are measured against.
    QList<ProductSale> sold;
    for (const ProductSale& s : a.salesByProduct)
        if (!s.revenue.amount().isNegative() && !s.revenue.amount().isZero())
            sold.append(s);
    return sold;
}

// Lays a box out in a row while the watched widget is at least `width` wide, else in a column.
class SideBySide : public QObject {
public:
    // Being a child of the watched widget, the object is deleted with it. It does not install
    // itself, so the caller must call installEventFilter, and the box must live as long as the
    // widget can be resized.
    SideBySide(QWidget* watched, QBoxLayout* box, int width)
        : QObject(watched)
        , m_box(box)
        , m_width(width) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            // The widget already has its new size when the resize event arrives. With a width of
            // 330, 330 px gives a row and 329 px a column.
            const auto direction = static_cast<QWidget*>(watched)->width() >= m_width
                                       ? QBoxLayout::LeftToRight
                                       : QBoxLayout::TopToBottom;
            // Setting the direction only when it differs spares a new layout pass on every resize.
            if (m_box->direction() != direction)
                m_box->setDirection(direction);
        }
        // False lets the widget handle the resize as usual; true would swallow the event.
        return false;
    }

private:
    QBoxLayout* m_box;
    int m_width;
};

} // namespace

QWidget* retentionPanel(const LiveAnalytics& a, qint64 duration) {
    // An average below one second shows a dash in place of a clock time, though the change beside
    // it is worked out all the same.
    const qint64 avg = a.now.avgWatchSeconds;
    ui::Card* card =
        panel(QStringLiteral("retentionPanel"), tr("Retención de espectadores"),
              tr("Cuántas personas seguían mirando en cada minuto, como porcentaje del pico del "
                 "live."),
              sideFigure(tr("Duración promedio de vista"),
                         avg < 1 ? QStringLiteral("—") : ui::minutesClock(avg),
                         relativeOf(a, &LiveNumbers::avgWatchSeconds)));
    // Returns before any chart exists, so the chart view is never given an empty curve; the figure
    // in the head stays visible. chatPanel follows the same pattern.
    if (a.retention.isEmpty()) {
        card->body()->addWidget(note(tr("Todavía no hay datos de audiencia de este live.")), 1);
        return card;
    }
    auto* chart = new charts::RetentionView;
    chart->setChart({a.retention, duration, a.bestMinuteViewers});
    card->body()->addWidget(chart, 1);
    return card;
}

QWidget* chatPanel(const LiveAnalytics& a, qint64 duration) {
    ui::Card* card = panel(QStringLiteral("chatPanel"), tr("Actividad del chat"),
                           tr("Mensajes enviados al chat en cada minuto del live."),
                           sideFigure(tr("Mensajes totales"), ui::compact(a.now.messages),
                                      relativeOf(a, &LiveNumbers::messages)));
    if (a.chatPerMinute.isEmpty()) {
        card->body()->addWidget(note(tr("Todavía no hay mensajes en el chat de este live.")), 1);
        return card;
    }
    auto* chart = new charts::ChatView;
    // The duration goes in with the messages because the list alone cannot tell how long the live
    // ran if its last minutes are absent.
    chart->setChart({a.chatPerMinute, duration});
    card->body()->addWidget(chart, 1);
    return card;
}

QWidget* trafficPanel(const LiveAnalytics& a) {
    const QList<qint64> counts = analyticspage::trafficCounts(a);
    const qint64 sum = analyticspage::positiveSum(counts);
    const qint64 unique = analyticspage::uniqueViewers(a);
    // The link's handler needs the link itself as the dialog's context, but the link does not
    // exist yet when the lambda is made. The shared box is captured empty and filled right after.
    // It holds a QPointer, so it neither owns the link nor dangles once the link is deleted.
    const auto context = std::make_shared<QPointer<QWidget>>();
    // `a` is the caller's reference and may be gone by the time of the click, so the handler takes
    // this copy.
    const LiveAnalytics copy = a;
    auto* detail = new ui::SLink(tr("Ver detalle"), [context, copy] {
        if (*context)
            showTrafficDetail(*context, copy);
    });
    *context = detail;
    ui::Card* card = panel(QStringLiteral("trafficPanel"), tr("Fuentes de tráfico"),
                           tr("Por dónde entraron a mirar: el feed Para ti, quienes te siguen, un "
                              "enlace compartido, una notificación o tu perfil."),
                           detail);

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    // Segments and legend lines run over the same counts with the same index, so each slice has
    // the colour of its label.
    QList<charts::DonutSegment> segments;
    for (qsizetype i = 0; i < counts.size(); ++i)
        segments.append({double(counts[i]), QColor::fromRgba(ui::chart::sources[i])});
    auto* centre = new QWidget;
    auto* centreCol = new QVBoxLayout(centre);
    centreCol->setContentsMargins(0, 0, 0, 0);
    centreCol->setSpacing(0);
    centreCol->addWidget(new SText({.text = ui::compact(unique),
                                    .size = 20,
                                    .weight = 800,
                                    .title = true,
                                    .align = Qt::AlignHCenter}));
    centreCol->addWidget(new SText({.text = tr("Espectadores\ntotales"),
                                    .size = 11,
                                    .color = &Tokens::mutedText,
                                    .wrap = true,
                                    .align = Qt::AlignHCenter}));
    auto* donut = new charts::DonutView(segments, centre);
    // The donut can shrink in favour of the legend, but not below 130 px a side.
    donut->setMinimumSize(130, 130);
    row->addWidget(donut, 1);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(6);
    // Equal stretches above and below centre the legend vertically beside the donut.
    legend->addStretch(1);
    for (qsizetype i = 0; i < counts.size(); ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(
            new ui::DotLabel(QColor::fromRgba(ui::chart::sources[i]), trafficLabel(int(i)), 12.5),
            1);
        // The share is shown whole; the donut gives up the room.
        auto* share = new SText({.text = analytics::sharePercent(counts[i], sum),
                                 .size = 12.5,
                                 .weight = 600,
                                 .tabular = true});
        share->setMinimumWidth(share->sizeHint().width());
        line->addWidget(share);
        legend->addLayout(line);
    }
    legend->addStretch(1);
    row->addLayout(legend, 1);
    card->body()->addLayout(row, 1);
    return card;
}

// The ranking feeds two views: countryRows() turns it into the lines of the list, while the map
// gets every ranked country.
QWidget* countriesPanel(const LiveAnalytics& a) {
    ui::Card* card = panel(QStringLiteral("countriesPanel"), tr("Espectadores por país"));
    const QList<std::pair<QString, qint64>> ranked = analyticspage::rankedCountries(a);
    if (ranked.isEmpty()) {
        card->body()->addWidget(note(tr("Todavía no sabemos desde qué países te miraron.")), 1);
        return card;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("countriesList"));
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    for (const analyticspage::CountryRow& r : analyticspage::countryRows(ranked)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        // A row with no name gets only a gap of 22, the size of the badge; one with a name but no
        // code stands for no single country and gets the dots; the rest get their flag.
        if (r.name.isEmpty()) {
            line->addSpacing(22);
        } else if (r.code.isEmpty()) {
            line->addWidget(new ui::IconBadge(ui::icon::more_horiz, &Tokens::mutedText, 22));
        } else {
            line->addWidget(new ui::CountryFlag(r.code));
        }
        line->addWidget(new SText({.text = r.name, .size = 13}), 1);
        line->addWidget(new SText({.text = r.share, .size = 13, .weight = 600, .tabular = true}));
        auto* holder = new QWidget;
        // A fixed height keeps the lines evenly spaced whether they hold a flag, a badge or a gap.
        holder->setFixedHeight(26);
        holder->setLayout(line);
        // A layout set on a widget otherwise takes the style's margins, which would eat into the
        // 26 px.
        line->setContentsMargins(0, 0, 0, 0);
        col->addWidget(holder);
    }
    col->addStretch(1);
    row->addWidget(list, 37);
    // Codes that differ only in case are added up: "ar" with 3 and "AR" with 4 become "AR" with 7.
    QHash<QString, qint64> viewers;
    for (const auto& [code, count] : ranked)
        viewers[code.toUpper()] += count;
    row->addWidget(new ViewersMap(viewers), 63);
    card->body()->addLayout(row, 1);
    // List and map share the width 37 to 63, but the list stops shrinking at 168 px so that names
    // and percentages keep some room.
    list->setMinimumWidth(168);
    return card;
}

// One row for each full 61 px of the whole panel, title included, within 1 to 4: 200 px gives 3,
// 244 px gives 4, 50 px still gives 1 and 600 px stays at 4.
int SalesPanel::rowsFor(int height) {
    return std::clamp(height / 61, 1, 4);
}

// m_total is computed from m_sales, so the class must declare m_sales first: members are
// initialised in the order of declaration, not of this list. It covers all products with revenue,
// not just those that get a row.
SalesPanel::SalesPanel(const LiveAnalytics& a, DashboardLinks links, QWidget* parent)
    : QWidget(parent)
    , m_sales(soldProducts(a))
    , m_total(analytics::totalOf(m_sales))
    , m_links(std::move(links)) {
    setObjectName(QStringLiteral("salesPanel"));
    const auto context = std::make_shared<QPointer<QWidget>>();
    std::function<void()> showAll;
    // Tests the unfiltered list, unlike the rows: when every sale has zero revenue the panel shows
    // its note, yet the link still opens the full list. With no sales at all `showAll` stays empty
    // and the link has no action.
    if (!a.salesByProduct.isEmpty()) {
        const QList<ProductSale> sales = a.salesByProduct;
        showAll = [context, sales] {
            if (*context)
                showAllSales(*context, sales);
        };
    }
    auto* all = new ui::SLink(tr("Ver todos"), showAll);
    all->setObjectName(QStringLiteral("allSales"));
    *context = all;
    ui::Card* card = panel(QStringLiteral("salesCard"), tr("Ventas por producto"), {}, all);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(card);
    // No row container is made in this case; resizeEvent checks m_rows for that reason.
    if (m_sales.isEmpty()) {
        card->body()->addWidget(note(tr("Todavía no hay ventas en este live.")), 1);
        return;
    }
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    card->body()->addWidget(m_rows, 1);
    // The height is not known yet, so one row is a placeholder until the first resize event sets
    // the real number.
    rebuildRows(1);
}

void SalesPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_rows)
        rebuildRows(rowsFor(event->size().height()));
}

void SalesPanel::rebuildRows(int count) {
    // The number of sales caps the rows: room for 4 with 2 sold products gives 2.
    count = std::min<int>(count, int(m_sales.size()));
    // Resizes that leave the number of rows as it is stop here, which avoids rebuilding the rows
    // and creating their pictures anew while the window is dragged.
    if (count == m_rowCount)
        return;
    m_rowCount = count;
    // takeAt gives up ownership of the item, and deleting an item does not delete its widget, so
    // both are deleted. The closing stretch has no widget; deleting null does nothing.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < count; ++i) {
        const ProductSale& s = m_sales[i];
        // Measured against all products with revenue, so the visible shares need not add up to the
        // whole: with sales of 60, 30 and 10 and two rows, they cover 90 of 100.
        const double share = analytics::share(s, m_total);
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(picture(m_links, s.imagePath, 36));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->addWidget(new SText({.text = s.title, .size = 13, .weight = 600}), 1);
        top->addWidget(
            new SText({.text = s.revenue.format(), .size = 13, .weight = 700, .tabular = true}));
        texts->addLayout(top);
        auto* bottom = new QHBoxLayout;
        bottom->setSpacing(8);
        bottom->addWidget(new ui::ThinBar(share, &Tokens::primary, 4), 1);
        bottom->addWidget(new SText({.text = ui::percent(share, 0),
                                     .size = 12,
                                     .color = &Tokens::mutedText,
                                     .tabular = true}));
        texts->addLayout(bottom);
        line->addLayout(texts, 1);
        // Id and function are copied because the handler outlives this loop; it uses neither the
        // panel nor its list of sales.
        const QString id = s.listingId;
        const auto open = m_links.openProduct;
        // The card is here to make the whole row clickable; its transparent colours keep it from
        // drawing a box inside the panel's card.
        auto* row = new ui::Card(content, {.padding = 6,
                                           .color = QColor(Qt::transparent),
                                           .border = QColor(Qt::transparent),
                                           .onTap =
                                               [open, id] {
                                                   if (open)
                                                       open(id);
                                               },
                                           .name = s.title});
        row->setObjectName(QStringLiteral("saleRow"));
        row->setMinimumHeight(40);
        row->setMaximumHeight(58);
        m_rowsLayout->addWidget(row);
    }
    // Takes the spare height, so that a few rows stay together at the top instead of spreading
    // out.
    m_rowsLayout->addStretch(1);
}

QWidget* insightsPanel(const LiveAnalytics& a, qint64 duration, const DashboardLinks& links,
                       bool wide) {
    ui::Card* card = panel(QStringLiteral("insightsPanel"), tr("Insights del live"));
    // Gives the three insights one look: badge, heading and a body built by the caller. An empty
    // `onTap` is allowed, as the best minute has nothing to open. `name` is only the object name;
    // the heading serves as the card's own name.
    const auto insightCard = [&](char16_t icon, const QString& heading, QWidget* body,
                                 std::function<void()> onTap, const QString& name) {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new ui::IconBadge(icon, &Tokens::accent, 34), 0, Qt::AlignTop);
        auto* col = new QVBoxLayout;
        col->setSpacing(3);
        col->addWidget(new SText({.text = heading, .size = 12, .color = &Tokens::mutedText}));
        col->addWidget(body);
        row->addLayout(col, 1);
        auto* c = new ui::Card(
            content,
            {.padding = 10, .color = &Tokens::inset, .onTap = std::move(onTap), .name = heading});
        c->setObjectName(name);
        return c;
    };

    // Best minute.
    auto* best = new QWidget;
    auto* bestCol = new QVBoxLayout(best);
    bestCol->setContentsMargins(0, 0, 0, 0);
    bestCol->setSpacing(2);
    // Second, viewers and comparison are separate optionals: without the second there is only a
    // note, while the other two are left out one by one.
    if (!a.bestMinuteSecond) {
        bestCol->addWidget(new SText({.text = tr("Todavía no hay datos de audiencia."),
                                      .size = 12.5,
                                      .color = &Tokens::mutedText,
                                      .wrap = true}));
    } else {
        // Bounded on both sides before the conversion: a negative second becomes 0, and the upper
        // limit of 2^40 s is about 1.1e15 ms, far inside 64 bits.
        bestCol->addWidget(new SText({.text = ui::clock(std::chrono::seconds(
                                          std::clamp<qint64>(*a.bestMinuteSecond, 0, kLongest))),
                                      .size = 15,
                                      .weight = 700,
                                      .tabular = true}));
        // Side by side in the wide layout; one above the other in the narrow one, so that
        // neither figure is cut.
        auto* line = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        line->setSpacing(wide ? 6 : 1);
        if (a.bestMinuteViewers)
            line->addWidget(
                new SText({.text = ui::compact(*a.bestMinuteViewers) + tr(" espectadores"),
                           .size = 12.5,
                           .color = &Tokens::mutedText}));
        auto* change = new QHBoxLayout;
        change->setSpacing(6);
        if (a.bestMinuteVsAverage) {
            const qint64 v = *a.bestMinuteVsAverage;
            change->addWidget(new SText(
                {.text = (v >= 0 ? QStringLiteral("+") : QString()) + QString::number(v) + u'%',
                 .size = 12.5,
                 .weight = 700,
                 .color = v >= 0 ? &Tokens::success : &Tokens::danger}));
            change->addWidget(new SText(
                {.text = tr(" vs. promedio"), .size = 12.5, .color = &Tokens::mutedText}));
        }
        change->addStretch(1);
        line->addLayout(change);
        // In a row this keeps the figures together at the left; in a column it would only add
        // empty height.
        if (wide)
            line->addStretch(1);
        bestCol->addLayout(line);
    }
    card->body()->addWidget(insightCard(ui::icon::insights, tr("Mejor minuto del live"), best, {},
                                        QStringLiteral("bestMinuteCard")));

    // Star product.
    const QList<ProductSale> sold = soldProducts(a);
    auto* star = new QWidget;
    auto* starRow = new QBoxLayout(QBoxLayout::LeftToRight, star);
    starRow->setContentsMargins(0, 0, 0, 0);
    starRow->setSpacing(8);
    std::function<void()> openStar;
    if (sold.isEmpty()) {
        starRow->addWidget(new SText({.text = tr("Todavía no hay ventas en este live."),
                                      .size = 12.5,
                                      .color = &Tokens::mutedText,
                                      .wrap = true}));
    } else {
        // `top` refers into the local list, so the handler below copies the listing id instead of
        // keeping the reference.
        const ProductSale& top = sold.first();
        starRow->addWidget(picture(links, top.imagePath, 32));
        auto* col = new QVBoxLayout;
        col->setSpacing(1);
        col->addWidget(new SText({.text = top.title, .size = 13, .weight = 600}));
        col->addWidget(
            new SText({.text = ui::percent(analytics::share(top, analytics::totalOf(sold)), 0) +
                               tr(" del GMV total"),
                       .size = 12,
                       .color = &Tokens::mutedText}));
        starRow->addLayout(col, 1);
        const QString id = top.listingId;
        const auto open = links.openProduct;
        // `openProduct` may be unset; the card then still takes the tap but does nothing.
        openStar = [open, id] {
            if (open)
                open(id);
        };
    }
    QWidget* starCard = insightCard(ui::icon::emoji_events, tr("Producto estrella"), star, openStar,
                                    QStringLiteral("starProductCard"));
    // Picture and texts side by side when the card is at least 330 wide, else stacked.
    starCard->installEventFilter(new SideBySide(starCard, starRow, 330));
    card->body()->addWidget(starCard);

    // Next recommendation.
    const QStringList ideas = insights::recommend(a, duration);
    auto* idea = new QWidget;
    auto* ideaRow = new QHBoxLayout(idea);
    ideaRow->setContentsMargins(0, 0, 0, 0);
    ideaRow->setSpacing(6);
    ideaRow->addWidget(
        new SText({.text = ideas.isEmpty()
                               ? tr("Cuando haya más datos de este live, acá vas a ver qué "
                                    "conviene cambiar para el próximo.")
                               : ideas.first(),
                   .size = 12.5,
                   .color = ideas.isEmpty() ? &Tokens::mutedText : &Tokens::text,
                   .wrap = true,
                   .maxLines = 3}),
        1);
    // The pill counts the ideas not shown, its tooltip all of them: with 4 ideas it reads "+3" and
    // the tooltip says 4.
    if (ideas.size() >= 2) {
        auto* more = new ui::SPill({.text = u'+' + QString::number(ideas.size() - 1)});
        more->setObjectName(QStringLiteral("moreIdeas"));
        more->setToolTip(tr("Ver las %1 recomendaciones").arg(ideas.size()));
        ideaRow->addWidget(more, 0, Qt::AlignTop);
    }
    std::function<void()> openIdeas;
    if (!ideas.isEmpty()) {
        // The card already exists here, so a plain QPointer captured by value is enough, without
        // the shared box that trafficPanel needs for its link.
        QPointer<QWidget> context(card);
        openIdeas = [context, ideas] {
            if (context)
                showRecommendations(context, ideas);
        };
    }
    // The last card gets the stretch and fills the height the other two leave, which gives the
    // wrapped idea the most room.
    card->body()->addWidget(insightCard(ui::icon::lightbulb, tr("Próxima recomendación"), idea,
                                        openIdeas, QStringLiteral("nextIdeaCard")),
                            1);
    return card;
}

} // namespace zo
