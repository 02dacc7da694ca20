// The notifications card: six switches on the preferences and the test notification.
#pragma once

#include "settings_widgets.h"

namespace zo::ui {
class SButton;
}

namespace zo {

class StudioHub;

namespace settings {

class NotificationsCard : public SettingsCard {
    Q_OBJECT
public:
    explicit NotificationsCard(StudioHub& hub, QWidget* parent = nullptr);
    void sync() override;

private:
    QCoro::Task<> runTest();

    StudioHub* m_hub;
    ui::SButton* m_test;
    QList<QWidget*> m_tiles;
    QList<ui::SSwitch*> m_switches;
};

} // namespace settings
} // namespace zo
