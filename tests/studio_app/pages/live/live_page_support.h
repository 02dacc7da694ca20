// A live page on a real studio: the local backend with the demo store, the virtual devices,
// and (for going live) a loopback LiveKit server; helpers to find what the page shows.
#pragma once

#include "hub_fixture.h"
#include "studio_fixture.h"

#include "pages/live/live_page.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>

namespace zo::test {

inline QString livePageShots() {
    const QString dir = qEnvironmentVariable("ZOLVO_BINARY_DIR", QDir::currentPath()) +
                        QStringLiteral("/live-page");
    QDir().mkpath(dir);
    return dir;
}

// The visible studio dialog with this title, or null.
inline ui::StudioDialog* studioDialog(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<ui::StudioDialog*>(w);
        if (d && d->isVisible() && d->windowTitle() == title)
            return d;
    }
    return nullptr;
}

inline ui::SButton* buttonIn(QWidget* root, const QString& label) {
    for (ui::SButton* b : root->findChildren<ui::SButton*>()) {
        if (b->options().label == label)
            return b;
    }
    return nullptr;
}

// The visible control named so under root, or null.
inline ui::Control* visibleControl(QWidget* root, const QString& name) {
    for (ui::Control* c : root->findChildren<ui::Control*>()) {
        if (c->accessibleName() == name && c->isVisible())
            return c;
    }
    return nullptr;
}

inline QAction* actionIn(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

inline QStringList actionTexts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator())
            out << a->text();
    }
    return out;
}

// A studio hub over a fixture's controller platform, started as the shell starts it, with
// the devices open.
inline std::unique_ptr<StudioHub>
startedHub(StudioFixture& fx, FakeNotifier& notifier, FakeLauncher& launcher,
           const QString& storeName = QStringLiteral("Tienda Luna"), bool wallClock = false) {
    StudioServices services;
    services.controller = fx.platform();
    services.timing = fx.timing();
    if (wallClock)
        services.timing.now = {}; // the on-air clock moves by itself
    services.timing.refresh = std::chrono::milliseconds(300);
    services.notifier = &notifier;
    services.launcher = &launcher;
    services.speedTestUrl = fx.server->siteUrl();
    services.ticker = [](StudioJob) { return std::make_unique<ManualTicker>(); };
    auto hub = std::make_unique<StudioHub>(*fx.live, *fx.prefs, *fx.session, storeName, services);
    hub->start();
    const bool ready = QTest::qWaitFor(
        [&hub] {
            return !hub->studio().starting() && hub->studio().cameraTrack() &&
                   !hub->studio().opening() && !hub->studio().listings().isEmpty();
        },
        30000);
    if (!ready)
        qWarning("the virtual devices did not open");
    return hub;
}

} // namespace zo::test
