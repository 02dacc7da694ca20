// The top bar's view of the connection: the link grade as a coloured pill (latency in its
// tooltip), a Wi-Fi icon with the speed, and a chip with the stream's resolution.
#pragma once

#include "system/network_monitor.h"

#include <QWidget>

namespace zo {

class StudioPrefs;

class ConnectionIndicatorView : public QWidget {
    Q_OBJECT
public:
    ConnectionIndicatorView(NetworkMonitor& monitor, StudioPrefs& prefs, QWidget* parent = nullptr);

    // What is shown now.
    const ConnectionIndicator& indicator() const { return m_indicator; }
    QWidget* gradePill() const { return m_grade; }

private:
    void refresh();

    NetworkMonitor* m_monitor;
    StudioPrefs* m_prefs;
    ConnectionIndicator m_indicator;
    QWidget* m_grade;
    QWidget* m_speed;
    QWidget* m_quality;
};

} // namespace zo
