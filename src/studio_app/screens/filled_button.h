// The filled button of the brand screens: 54 high, radius 16, the label in Plus Jakarta Sans
// 17 bold on the primary colour.
#pragma once

#include "ui/kit/control.h"

#include <functional>

namespace zo {

class FilledButton : public ui::Control {
    Q_OBJECT

public:
    FilledButton(const QString& label, std::function<void()> action, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    QString m_label;
    std::function<void()> m_action;
};

} // namespace zo
