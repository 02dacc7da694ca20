/*
 * Turns readings of the system and network monitors into a health report and shows it as a pill,
 * four metre rows, a footer and a verdict box. Data flows one way: inputOf() takes a snapshot from
 * the hub, healthReport() judges it, and sync() writes the result into the widgets. The
 * constructor builds the fixed frame, subscribes sync() to both monitors and runs it once so the
 * card starts filled. Because a monitor change repeats the whole pass, sync() remembers the pill,
 * rows and verdict it last showed and rebuilds those parts when they differ.
 */
#include "settings_health.h"

#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "system/network_monitor.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zo::settings {

namespace {

// The result is a pointer to a member of Tokens, not a colour, so the caller's widget looks the
// shade up in a token set. The return after the switch covers a value outside the named tones.
ui::Ink inkOf(Tone tone) {
    switch (tone) {
    case Tone::green:
        return &ui::Tokens::success;
    case Tone::amber:
        return &ui::Tokens::warning;
    case Tone::red:
        return &ui::Tokens::danger;
    case Tone::violet:
        return &ui::Tokens::accent;
    }
    return &ui::Tokens::accent;
}

struct VerdictInks {
    ui::Ink fill, line, text;
};

// Picks three matching inks for one verdict box. Violet breaks out of the switch and shares the
// neutral selection inks with any unlisted value.
VerdictInks verdictInks(Tone tone) {
    switch (tone) {
    case Tone::green:
        return {&ui::Tokens::successFill, &ui::Tokens::successLine, &ui::Tokens::successText};
    case Tone::amber:
        return {&ui::Tokens::warningFill, &ui::Tokens::warning, &ui::Tokens::warningText};
    case Tone::red:
        return {&ui::Tokens::dangerFill, &ui::Tokens::dangerLine, &ui::Tokens::dangerText};
    case Tone::violet:
        break;
    }
    return {&ui::Tokens::selectionFill, &ui::Tokens::lineSelected, &ui::Tokens::text};
}

// The index is the row's position in the card, so this order has to match the order of the rows in
// the report: 0 is memory, 1 storage, 2 upload, and 3 falls to the default timer icon.
char16_t rowIcon(int index) {
    switch (index) {
    case 0:
        return ui::icon::memory;
    case 1:
        return ui::icon::storage;
    case 2:
        return ui::icon::upload;
    default:
        return ui::icon::timer;
    }
}

} // namespace

// Gathers the readings without touching a widget, which lets it be static and work from a const
// hub. A failed test is passed on as a plain flag; the error itself does not reach the report.
HealthInput HealthCard::inputOf(const StudioHub& hub) {
    const SystemMonitor& system = hub.system();
    const NetworkMonitor& network = hub.network();
    HealthInput in;
    in.systemAvailable = system.available();
    in.cpu = system.cpu();
    in.ram = system.ram();
    in.ramUsedMb = system.ramUsedMb();
    in.ramTotalMb = system.ramTotalMb();
    in.onAir = hub.studio().phase() == StudioPhase::onAir;
    in.liveKbps = network.kbps();
    in.uploadMbps = network.uploadMbps();
    in.latencyMs = network.latencyMs();
    in.testing = network.testing();
    in.lastTestFailed = network.error().has_value();
    in.testedAt = network.testedAt();
    in.grade = network.effectiveGrade();
    return in;
}

HealthCard::HealthCard(StudioHub& hub, QWidget* parent)
    : SettingsCard(Card::health, ui::icon::insights, tr("Salud del sistema"), {}, nullptr, parent)
    , m_hub(&hub)
    , m_watch(hub.system().watch()) {
    m_pillHost = new QWidget;
    auto* pillRow = new QHBoxLayout(m_pillHost);
    pillRow->setContentsMargins(0, 0, 0, 0);
    setAction(m_pillHost);

    m_rowsHost = new QWidget;
    auto* rows = new QVBoxLayout(m_rowsHost);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    // The four rows are built once with empty texts, and sync() fills them by index. A report with
    // more rows than this shows its first four.
    for (int i = 0; i < 4; ++i) {
        auto* row = new QWidget;
        auto* col = new QVBoxLayout(row);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        auto* icon = new ui::IconBadge(rowIcon(i), &ui::Tokens::accent, 26);
        top->addWidget(icon);
        auto* name = new ui::SText({.text = {}, .size = 13.5, .weight = 600});
        name->setObjectName(QStringLiteral("healthName%1").arg(i));
        top->addWidget(name, 1);
        auto* value =
            new ui::SText({.size = 13.5, .weight = 700, .align = Qt::AlignRight, .tabular = true});
        value->setObjectName(QStringLiteral("healthValue%1").arg(i));
        top->addWidget(value);
        col->addLayout(top);
        // This first bar carries no "tone" property, so the first sync() that fills the row swaps
        // it for one that does.
        auto* bar = new ui::ThinBar(0, &ui::Tokens::success, 5);
        col->addWidget(bar);
        auto* help = new ui::SText(
            {.size = 12, .color = &ui::Tokens::mutedText, .wrap = true, .maxLines = 2});
        help->setObjectName(QStringLiteral("healthHelp%1").arg(i));
        col->addWidget(help);
        rows->addWidget(row);
        // The name label is not kept in m_rows; sync() finds it again through its object name, so
        // the "healthName" pattern must stay the same in both places.
        m_rows.append({value, bar, help});
        name->setProperty("rowIndex", i);
    }
    body()->addWidget(m_rowsHost);

    auto* footer = new QHBoxLayout;
    m_footer = new ui::SText({.size = 12, .color = &ui::Tokens::mutedText});
    m_footer->setObjectName(QStringLiteral("healthFooter"));
    footer->addWidget(m_footer, 1);
    m_retest = new ui::TextButton(
        {.label = tr("Medir de nuevo"), .fontSize = 13, .height = 28, .padding = 4, .link = true},
        [this] {
            // The card could be gone by the time test() returns, so the guard is checked before
            // sync(). The direct sync() shows the state the call left without waiting for a change
            // signal.
            QPointer<HealthCard> guard(this);
            m_hub->network().test();
            if (guard)
                sync();
        });
    m_retest->setObjectName(QStringLiteral("healthRetest"));
    footer->addWidget(m_retest);
    body()->addLayout(footer);

    m_verdictHost = new QWidget;
    auto* verdict = new QVBoxLayout(m_verdictHost);
    verdict->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(m_verdictHost);
    body()->addStretch();

    connect(&hub.system(), &SystemMonitor::changed, this, [this] { sync(); });
    connect(&hub.network(), &NetworkMonitor::changed, this, [this] { sync(); });
    sync();
}

void HealthCard::sync() {
    m_report = healthReport(inputOf(*m_hub));
    const HealthReport& r = m_report;

    // The pill: remade only when its text changes.
    if (!m_pill || m_pill->options().text != r.pill) {
        // The old pill may be in use by the event being handled, so its deletion waits for the
        // event loop. The new one goes in at index 0, ahead of it.
        if (m_pill)
            m_pill->deleteLater();
        m_pill = new ui::SPill({.text = r.pill, .color = inkOf(r.pillTone), .dot = true});
        m_pill->setObjectName(QStringLiteral("healthPill"));
        static_cast<QHBoxLayout*>(m_pillHost->layout())->insertWidget(0, m_pill);
    }

    if (r.rows != m_shownRows) {
        // Remembering the rows lets a monitor change that leaves them equal skip the lookups and
        // bar work below. The loop is bounded by both lists, so a shorter report leaves the
        // remaining rows as they were.
        m_shownRows = r.rows;
        for (int i = 0; i < r.rows.size() && i < m_rows.size(); ++i) {
            const HealthRow& row = r.rows[i];
            if (auto* name =
                    m_rowsHost->findChild<ui::SText*>(QStringLiteral("healthName%1").arg(i)))
                name->setText(row.name);
            m_rows[i].value->setText(row.value);
            m_rows[i].bar->setValue(row.fraction);
            // The bar's colour follows the tone: a new bar when it changes.
            if (m_rows[i].bar->property("tone").toInt() != int(row.tone) ||
                !m_rows[i].bar->property("tone").isValid()) {
                // A missing property reads as 0 through toInt() and could pass for the tone
                // numbered 0; the isValid() test is what gets the constructor's bar replaced. The
                // new bar stores its tone for the next comparison.
                auto* bar = new ui::ThinBar(row.fraction, inkOf(row.tone), 5);
                bar->setProperty("tone", int(row.tone));
                bar->setObjectName(QStringLiteral("healthBar%1").arg(i));
                // The bar was added to its row's vertical layout, so the parent widget's layout is
                // that QVBoxLayout and the cast holds.
                auto* col = static_cast<QVBoxLayout*>(m_rows[i].bar->parentWidget()->layout());
                // The old bar's layout item is ours to delete.
                delete col->replaceWidget(m_rows[i].bar, bar);
                // replaceWidget() takes the old bar out of the layout but leaves the widget alive,
                // so it is deleted here. The pointer in m_rows must then move to the new bar, or
                // the next sync() would write to a dead one.
                m_rows[i].bar->deleteLater();
                m_rows[i].bar = bar;
            }
            m_rows[i].help->setText(row.help);
        }
    }

    QString footer;
    switch (r.footer) {
    case FooterLine::live:
        footer = tr("Al aire: la subida es la del vivo");
        break;
    case FooterLine::testing:
        footer = tr("Midiendo tu conexión…");
        break;
    case FooterLine::tested: {
        // Precondition: the tested footer needs a test time, since the optional is dereferenced
        // directly. The first letter is lowered because the text continues a sentence: "Hace..."
        // becomes "Medida hace...".
        QString when = ui::ago(*m_hub->network().testedAt());
        if (!when.isEmpty())
            when[0] = when[0].toLower();
        footer = tr("Medida ") + when;
        break;
    }
    case FooterLine::none:
        break;
    }
    m_footer->setText(footer);
    m_retest->setEnabled(r.canTest);

    // Tone, title and text joined into one key, so a change in any of them rebuilds the box, and
    // an unchanged verdict keeps its widgets.
    const QString verdictKey = QString::number(int(r.verdictTone)) + r.verdictTitle + r.verdictText;
    if (verdictKey != m_shownVerdict) {
        m_shownVerdict = verdictKey;
        clearLayout(m_verdictHost->layout());
        // A soft fill of the tone with text of the tone's own readable shade: white on the
        // bright tones themselves reads at 2:1 to 3:1.
        const VerdictInks inks = verdictInks(r.verdictTone);
        auto* box = new ui::Card(
            nullptr, {.padding = 14, .color = inks.fill, .border = inks.line, .spacing = 6});
        box->setObjectName(QStringLiteral("healthVerdict"));
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        const char16_t icon = r.verdictTone == Tone::amber    ? ui::icon::warning_amber
                              : r.verdictTone == Tone::violet ? ui::icon::hourglass_top
                                                              : ui::icon::check_circle;
        head->addWidget(new ui::IconBadge(icon, inks.text, 26));
        head->addWidget(new ui::SText({.text = r.verdictTitle,
                                       .size = 14,
                                       .weight = 700,
                                       .color = inks.text,
                                       .wrap = true}),
                        1);
        box->body()->addLayout(head);
        box->body()->addWidget(
            new ui::SText({.text = r.verdictText, .size = 12.5, .color = inks.text, .wrap = true}));
        // The box was created without a parent; adding it to the host's layout makes the host its
        // owner.
        m_verdictHost->layout()->addWidget(box);
    }
}

} // namespace zo::settings
