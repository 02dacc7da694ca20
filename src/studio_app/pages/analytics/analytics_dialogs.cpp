/*
 * Fills three read-only dialogs from figures the analytics page has already loaded. Each show
 * function works out its title and subtitle, then hands a builder lambda to open(), which passes
 * it on to ui::showStudioDialog. The builders capture copies of what they show, so a dialog does
 * not depend on the page's figures, which a reload may replace while it is open. salesSubtitle and
 * trafficLabel are also plain helpers for callers outside the dialogs.
 */
#include "analytics_dialogs.h"

#include "analytics/page_logic.h"
#include "ui/kit/kit.h"
#include "ui/theme/chart_colors.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zo {

using ui::SText;
using ui::Tokens;

namespace {

// The context is spelled out because free functions have no QObject::tr; it must match the one in
// QT_TRANSLATE_NOOP below, or the traffic labels stay untranslated.
QString tr(const char* text) {
    return QCoreApplication::translate("AnalyticsDialogs", text);
}

// The host always gets a QVBoxLayout, which is what makes the static_cast of body->layout() in the
// builders valid. Change the layout type here and those casts break.
QWidget* column(QWidget* parent, int spacing) {
    auto* host = new QWidget(parent);
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    return host;
}

void open(QWidget* context, ui::DialogBuilder build, const QString& title, qreal width,
          const QString& subtitle) {
    auto dialog = ui::showStudioDialog(context, std::move(build), title, width, subtitle);
    Q_UNUSED(dialog);
}

} // namespace

// Counts entries, not distinct listings: two entries for one listing make "2 productos". Only
// exactly 1 takes the singular, so a count of 0 reads "0 productos".
QString salesSubtitle(const QList<ProductSale>& sales) {
    QList<qint64> perSale;
    for (const ProductSale& s : sales)
        perSale.append(s.units);
    const qint64 units = analyticspage::positiveSum(perSale);
    const qsizetype n = sales.size();
    return QString::number(n) + u' ' + (n == 1 ? tr("producto") : tr("productos")) +
           QStringLiteral(" · ") + QString::number(units) + u' ' +
           (units == 1 ? tr("unidad") : tr("unidades")) + QStringLiteral(" · ") +
           analytics::totalOf(sales).format() + tr(" en total");
}

// Lists the sales just as given, in their order and without a filter. The sales panel passes its
// unfiltered list, so entries with no revenue show up here though they have no row in the panel.
void showAllSales(QWidget* context, const QList<ProductSale>& sales) {
    open(
        context,
        [sales](ui::StudioDialog* d) -> QWidget* {
            QWidget* body = column(d, 10);
            for (const ProductSale& s : sales) {
                auto* row = new QHBoxLayout;
                row->setSpacing(10);
                row->addWidget(
                    new SText({.text = s.title + QStringLiteral(" · ") + QString::number(s.units) +
                                       u' ' + (s.units == 1 ? tr("vendido") : tr("vendidos")),
                               .size = 13.5}),
                    1);
                row->addWidget(new SText(
                    {.text = s.revenue.format(), .size = 13.5, .weight = 700, .tabular = true}));
                static_cast<QVBoxLayout*>(body->layout())->addLayout(row);
            }
            return body;
        },
        tr("Ventas por producto"), 600, salesSubtitle(sales));
}

void showTrafficDetail(QWidget* context, const LiveAnalytics& a) {
    const QList<qint64> counts = analyticspage::trafficCounts(a);
    const qint64 sum = analyticspage::positiveSum(counts);
    const qint64 unique = a.now.uniqueViewers;
    open(
        context,
        [counts, sum, unique](ui::StudioDialog* d) -> QWidget* {
            QWidget* body = column(d, 10);
            auto* col = static_cast<QVBoxLayout*>(body->layout());
            // One index ties together the count, the colour in ui::chart::sources and the label,
            // so the three must keep the same order and sources needs a colour for every count.
            for (qsizetype i = 0; i < counts.size(); ++i) {
                auto* row = new QHBoxLayout;
                row->setSpacing(10);
                row->addWidget(new ui::DotLabel(QColor::fromRgba(ui::chart::sources[i]),
                                                trafficLabel(int(i)), 13.5),
                               1);
                row->addWidget(
                    new SText({.text = QString::number(counts[i]) + u' ' +
                                       (counts[i] == 1 ? tr("espectador") : tr("espectadores")),
                               .size = 13.5,
                               .color = &Tokens::mutedText}));
                // The percentage is taken of the sum over the sources, not of the unique viewers:
                // counts of 30 and 10 are measured against 40.
                row->addWidget(new SText({.text = analytics::sharePercent(counts[i], sum),
                                          .size = 13.5,
                                          .weight = 700,
                                          .tabular = true}));
                col->addLayout(row);
            }
            // Unique viewers stand apart from the rows and are not their total: someone who came
            // in by two paths is counted in both rows but once here.
            auto* last = new QHBoxLayout;
            last->addWidget(
                new SText(
                    {.text = tr("Espectadores únicos del live"), .size = 13.5, .weight = 600}),
                1);
            last->addWidget(new SText(
                {.text = QString::number(unique), .size = 13.5, .weight = 700, .tabular = true}));
            col->addSpacing(4);
            col->addLayout(last);
            return body;
        },
        tr("Fuentes de tráfico"), 480,
        tr("Por dónde entraron a mirar este live. Si alguien entró por dos caminos, cuenta en "
           "los dos."));
}

void showRecommendations(QWidget* context, const QStringList& ideas) {
    open(
        context,
        [ideas](ui::StudioDialog* d) -> QWidget* {
            QWidget* body = column(d, 12);
            auto* col = static_cast<QVBoxLayout*>(body->layout());
            for (const QString& idea : ideas) {
                auto* row = new QHBoxLayout;
                row->setSpacing(10);
                // Aligned to the top so that the badge stays beside the first line when a long
                // idea wraps.
                row->addWidget(new ui::IconBadge(ui::icon::lightbulb, &Tokens::warning, 28), 0,
                               Qt::AlignTop);
                row->addWidget(
                    new SText({.text = idea, .size = 13.5, .wrap = true, .lineHeight = 1.2}), 1);
                col->addLayout(row);
            }
            return body;
        },
        tr("Recomendaciones para tu próximo live"), 540,
        tr("Salen de los números de este live: audiencia, chat, carrito y ventas."));
}

// The table holds only marked source texts; the translation is looked up on each call, in the
// language then installed. An index out of range is clamped: -1 gives "Para ti" and 9 gives
// "Otros".
QString trafficLabel(int index) {
    static const char* const kLabels[] = {QT_TRANSLATE_NOOP("AnalyticsDialogs", "Para ti"),
                                          QT_TRANSLATE_NOOP("AnalyticsDialogs", "Siguiendo"),
                                          QT_TRANSLATE_NOOP("AnalyticsDialogs", "Enlace externo"),
                                          QT_TRANSLATE_NOOP("AnalyticsDialogs", "Notificaciones"),
                                          QT_TRANSLATE_NOOP("AnalyticsDialogs", "Perfil"),
                                          QT_TRANSLATE_NOOP("AnalyticsDialogs", "Otros")};
    return tr(kLabels[std::clamp(index, 0, 5)]);
}

} // namespace zo
