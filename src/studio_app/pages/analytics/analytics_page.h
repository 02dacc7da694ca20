// The Analíticas section: a picker of the seller's lives and the dashboard of the chosen one.
// It follows the studio to the live on air unless the seller picked a live by hand, and while
// the chosen live is on air it reloads its figures every 15 seconds (only the newest load's
// result is applied).
#pragma once

#include "data/analytics_records.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <optional>

class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace zo {

class StudioHub;

class AnalyticsPage : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsPage(QWidget* parent = nullptr);

    std::optional<QString> selectedId() const { return m_selected; }
    std::optional<QString> loadedId() const { return m_loadedId; }
    const std::optional<LiveAnalytics>& analytics() const { return m_analytics; }
    bool picked() const { return m_picked; }
    int loads() const { return m_generation; }
    // The seller picks a live (the picker's menu does this).
    void pick(const QString& id);
    // Loads the selected live again (the "Reintentar" button).
    void retry();
    // The refresh period; tests shorten it.
    void setRefreshInterval(int ms);
    static constexpr int kRefreshMs = 15000;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleChoose();
    void choose();
    void load(const QString& id, bool silent);
    void refresh();
    void scheduleBuild();
    void build();
    bool onAir(const QString& id) const;
    std::optional<QString> studioOnAirId() const;
    bool wide() const { return width() >= 1340; }

    StudioHub* m_hub;
    bool m_sessionsLoaded = false;
    std::optional<QString> m_selected;
    bool m_picked = false;
    std::optional<LiveAnalytics> m_analytics;
    std::optional<QString> m_loadedId;
    std::exception_ptr m_error;
    int m_generation = 0;
    QTimer* m_refresh;
    bool m_choosePending = false;
    bool m_buildPending = false;
    QString m_builtKey;
    QVBoxLayout* m_column;
    QWidget* m_header = nullptr;
    QWidget* m_body = nullptr;
};

} // namespace zo
