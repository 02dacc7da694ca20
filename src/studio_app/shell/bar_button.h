// An icon button of the studio's top bar: a soft square under the pointer, the icon in the
// text colour and, when there is a count, a red badge on its corner. The tooltip is also
// what assistive technologies call it.
#pragma once

#include "ui/kit/control.h"

#include <functional>

namespace zo {

class BarButton : public ui::Control {
    Q_OBJECT
public:
    BarButton(char16_t icon, const QString& tooltip, std::function<void()> action,
              QWidget* parent = nullptr);

    void setTooltip(const QString& tooltip);
    // Shown only above zero.
    void setBadge(int count);
    int badge() const { return m_badge; }
    // Drawn as pressed while something it opened is showing.
    void setOpen(bool open);

    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    char16_t m_icon;
    std::function<void()> m_action;
    int m_badge = 0;
    bool m_open = false;
};

// The red count badge, centred on `centre` (nothing for counts below one; "99+" above 99).
void paintCountBadge(QPainter& p, const QPointF& centre, int count, const QColor& fill,
                     const QColor& ring);

} // namespace zo
