/*
 * Keeps one look per widget tree and repaints the tree when that look changes. A scope is a child
 * of its root widget and is also stored on it as a property, which is how a lookup climbing the
 * parents finds it. Each change of look, at once or animated, ends in apply, which pushes palette,
 * font and style sheet and then signals. The system's dark state comes from the application
 * palette until the host states one, and its signal drives the brand scopes.
 */
#include "ui/theme/theme_scope.h"

#include <QApplication>
#include <QEvent>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWidget>

namespace zo::ui {
namespace {

constexpr char kScopeProperty[] = "zoThemeScope";

bool paletteLooksDark(const QPalette& p) {
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

} // namespace

SystemAppearance::SystemAppearance(QObject* parent)
    : QObject(parent) {
    m_dark = paletteLooksDark(QGuiApplication::palette());
    qApp->installEventFilter(this);
}

void SystemAppearance::setDark(bool dark) {
    // Set even when the value stays the same, because from now on palette changes are ignored.
    m_stated = true;
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed(dark);
}

bool SystemAppearance::eventFilter(QObject* watched, QEvent* event) {
    // A filter on qApp sees other objects' events too, hence the check on watched.
    if (!m_stated && watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        const bool dark = paletteLooksDark(QGuiApplication::palette());
        if (dark != m_dark) {
            m_dark = dark;
            Q_EMIT changed(dark);
        }
    }
    return false;
}

ThemeScope::ThemeScope(QWidget* root, const Theme& theme)
    : QObject(root)
    , m_current(theme) {
    root->setProperty(kScopeProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    apply();
}

ThemeScope* ThemeScope::attach(QWidget* root, const Theme& theme) {
    if (ThemeScope* existing =
            qobject_cast<ThemeScope*>(root->property(kScopeProperty).value<QObject*>())) {
        existing->setTheme(theme);
        return existing;
    }
    return new ThemeScope(root, theme);
}

ThemeScope* ThemeScope::attachBrand(QWidget* root, SystemAppearance& appearance) {
    ThemeScope* scope = attach(root, ZoTheme::forBrightness(appearance.dark()));
    // With scope as the context the connection ends when the scope is destroyed, so the lambda
    // cannot reach a dead pointer.
    connect(&appearance, &SystemAppearance::changed, scope,
            [scope](bool dark) { scope->setTheme(ZoTheme::forBrightness(dark), true); });
    return scope;
}

ThemeScope* ThemeScope::find(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kScopeProperty);
        if (v.isValid())
            return qobject_cast<ThemeScope*>(v.value<QObject*>());
    }
    return nullptr;
}

QWidget* ThemeScope::root() const {
    return static_cast<QWidget*>(parent());
}

bool ThemeScope::animating() const {
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void ThemeScope::setTheme(const Theme& theme, bool animate) {
    // A running transition must stop first, or its next step would overwrite the new look.
    if (m_animation)
        m_animation->stop();
    if (!animate) {
        m_current = theme;
        apply();
        return;
    }
    // If a transition was cut short, m_current holds its mixed colours, so the new one starts from
    // what is on screen.
    m_from = m_current;
    m_to = theme;
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setDuration(kTransitionMs);
        m_animation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            const qreal t = v.toReal();
            // Only colours blend; the rest of the theme, such as the metrics, stays with the old
            // look until t reaches 1. At 50 of 200 ms the curve gives t = 4 × 0.25³ = 0.0625.
            m_current = t >= 1.0 ? m_to : m_from;
            m_current.colors = Tokens::mix(m_from.colors, m_to.colors, t);
            apply();
        });
    }
    m_animation->start();
}

void ThemeScope::apply() {
    QWidget* w = root();
    w->setPalette(m_current.palette());
    // The font before the style sheet: the style sheet fixes the font of each widget it
    // polishes to its parent's at that moment (a dialog's scroll area and its field kept the
    // toolkit's fallback font).
    w->setFont(m_current.body(m_current.metrics.bodySize));
    w->setStyleSheet(m_current.styleSheet());
    QToolTip::setPalette(m_current.palette());
    QToolTip::setFont(m_current.body(13));
    w->update();
    const auto children = w->findChildren<QWidget*>();
    for (QWidget* child : children)
        child->update();
    Q_EMIT changed();
}

} // namespace zo::ui
