#include "view.h"

#include "engine.h"

#include <QCloseEvent>
#include <QEvent>
#include <QVBoxLayout>

namespace zo::engine {

View::View(Engine* engine, QSize size)
    : m_engine(engine) {
    setObjectName(QStringLiteral("zolvoEngineView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    resize(size);
}

void View::forceRedraw() {
    if (isVisible()) {
        update();
        return;
    }
    // A hidden window paints nothing; render once offscreen so that the first frame exists
    // before the window is shown.
    grab();
    QMetaObject::invokeMethod(
        this, [this] { m_engine->frameDrawn(); }, Qt::QueuedConnection);
}

bool View::event(QEvent* event) {
    const bool isFrame = event->type() == QEvent::UpdateRequest;
    const bool handled = QWidget::event(event);
    // The repaint manager flushes the window while handling the update request.
    if (isFrame)
        m_engine->frameDrawn();
    return handled;
}

void View::closeEvent(QCloseEvent* event) {
    if (m_onClose)
        m_onClose();
    QWidget::closeEvent(event);
}

} // namespace zo::engine
