// The health card: processor and memory from the system monitor, upload and latency from
// the network monitor, the warnings and the verdict. It watches the system monitor for as
// long as it exists, which is what keeps that monitor polling.
#pragma once

#include "settings_widgets.h"
#include "system/system_monitor.h"

namespace zo::ui {
class SPill;
class SText;
class ThinBar;
class TextButton;
} // namespace zo::ui

namespace zo {

class StudioHub;

namespace settings {

class HealthCard : public SettingsCard {
    Q_OBJECT
public:
    explicit HealthCard(StudioHub& hub, QWidget* parent = nullptr);
    void sync() override;
    // What the card shows now.
    const HealthReport& report() const { return m_report; }
    static HealthInput inputOf(const StudioHub& hub);

private:
    struct RowWidgets {
        ui::SText* value;
        ui::ThinBar* bar;
        ui::SText* help;
    };
    StudioHub* m_hub;
    SystemMonitor::Watch m_watch;
    HealthReport m_report;
    QList<HealthRow> m_shownRows;
    ui::SPill* m_pill = nullptr;
    QWidget* m_pillHost;
    QList<RowWidgets> m_rows;
    QWidget* m_rowsHost;
    ui::SText* m_footer;
    ui::TextButton* m_retest;
    QWidget* m_verdictHost;
    QString m_shownVerdict;
};

} // namespace settings
} // namespace zo
