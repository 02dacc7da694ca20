// The engine's view: the top-level widget that holds the application's root. It reports
// every drawn frame to its engine and can draw one while still hidden.
#pragma once

#include <QWidget>

#include <functional>

namespace zo::engine {

class Engine;

class View : public QWidget {
    Q_OBJECT
public:
    View(Engine* engine, QSize size);

    // Draws a frame now when hidden (into an offscreen image) or schedules one when shown.
    void forceRedraw();
    void setCloseCallback(std::function<void()> callback) { m_onClose = std::move(callback); }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Engine* m_engine;
    std::function<void()> m_onClose;
};

} // namespace zo::engine
