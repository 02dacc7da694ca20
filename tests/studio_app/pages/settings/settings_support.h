// The Ajustes page on a real studio: the local backend with the demo store, the virtual
// devices, a host that answers the system channel, a file selector the test answers, and the
// periodic jobs on tickers the test fires by hand.
#pragma once

#include "../live/live_page_support.h"

#include "channels/method_channel.h"
#include "fake_file_selector.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/settings_widgets.h"

#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>

namespace zo::test {

inline QString settingsShots() {
    const QString dir = screenshotDir() + QStringLiteral("/settings");
    QDir().mkpath(dir);
    return dir;
}

// The host's side of "zolvo/system": the load as the test sets it, automatic camera
// controls that the camera accepts unless told otherwise.
struct SystemHost {
    explicit SystemHost(engine::BinaryMessenger& messenger)
        : channel(&messenger, QStringLiteral("zolvo/system")) {
        channel.setMethodCallHandler(
            [this](const MethodCall& call, engine::MethodChannel::Done done) {
                if (call.method == "usage") {
                    ++usageCalls;
                    done(MethodResult::success(
                        ValueMap{{Value("cpu"), Value(cpu)},
                                 {Value("ram"), Value(ram)},
                                 {Value("ramUsedMb"), Value(std::int64_t(6144))},
                                 {Value("ramTotalMb"), Value(std::int64_t(16384))}}));
                } else if (call.method == "cameraAuto") {
                    done(MethodResult::success(Value(cameraAccepts)));
                } else {
                    done(MethodResult::notImplemented());
                }
            });
    }
    engine::MethodChannel channel;
    int usageCalls = 0;
    double cpu = 0.31;
    double ram = 0.42;
    bool cameraAccepts = true;
};

// A studio hub as the shell starts it, with the system channel, the file selector and
// manual tickers.
inline std::unique_ptr<StudioHub> settingsHub(StudioFixture& fx, FakeNotifier& notifier,
                                              FakeLauncher& launcher,
                                              zolvo::platform::FileSelector* files,
                                              std::map<StudioJob, ManualTicker*>& tickers) {
    StudioServices services;
    services.controller = fx.platform();
    services.timing = fx.timing();
    services.timing.now = {};
    services.messenger = &fx.messenger;
    services.notifier = &notifier;
    services.launcher = &launcher;
    services.files = files;
    services.speedTestUrl = fx.server->siteUrl();
    services.ticker = [&tickers](StudioJob job) {
        auto ticker = std::make_unique<ManualTicker>();
        tickers[job] = ticker.get();
        return ticker;
    };
    auto hub = std::make_unique<StudioHub>(*fx.live, *fx.prefs, *fx.session,
                                           QStringLiteral("Tienda Luna"), services);
    hub->start();
    const bool ready = QTest::qWaitFor(
        [&hub] {
            return !hub->studio().starting() && hub->studio().cameraTrack() &&
                   !hub->studio().opening();
        },
        30000);
    if (!ready)
        qWarning("the virtual devices did not open");
    return hub;
}

// A window that holds a page as the shell does.
inline std::unique_ptr<QWidget> settingsHost(StudioHub& hub, QSize size) {
    auto w = std::make_unique<QWidget>();
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, ui::SC::theme().colors.background);
    w->setPalette(palette);
    ui::ThemeScope::attach(w.get(), ui::SC::theme());
    StudioScope::attach(w.get(), hub);
    ui::KitScope::attach(w.get(), {.toastDuration = std::chrono::seconds(30)});
    auto* fill = new QVBoxLayout(w.get());
    fill->setContentsMargins(0, 0, 0, 0);
    w->resize(size);
    return w;
}

// Chooses the item with this label in a drop-down, as the seller does through its menu.
inline bool pick(ui::SDropdown* dropdown, const QString& label) {
    if (!dropdown)
        return false;
    dropdown->activate();
    QMenu* menu = nullptr;
    for (QMenu* m : dropdown->findChildren<QMenu*>())
        menu = m;
    if (!menu)
        return false;
    QAction* action = actionIn(menu, label);
    if (!action) {
        menu->close();
        return false;
    }
    action->trigger();
    menu->close();
    return true;
}

// Presses the dialog's button with this label once it is shown.
inline bool answerDialog(const QString& title, const QString& button) {
    ui::StudioDialog* dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = studioDialog(title)) != nullptr; }, 5000))
        return false;
    ui::SButton* b = buttonIn(dialog, button);
    if (!b)
        return false;
    b->activate();
    return true;
}

inline QString toastText(QWidget* w) {
    ui::Toast* t = ui::currentToast(w);
    return t && t->isVisible() ? t->message() : QString();
}

} // namespace zo::test
