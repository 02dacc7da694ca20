// A flat text button of the brand screens: an optional icon and a label in one colour,
// underlined while hovered.
#pragma once

#include "ui/kit/control.h"

#include <functional>

namespace zo {

class TextButton : public ui::Control {
    Q_OBJECT

public:
    struct Options {
        QString label;
        char16_t icon = 0;
        ui::Ink color{&ui::Tokens::primary};
        qreal fontSize = 14.5;
        int weight = 600;
    };
    TextButton(Options options, std::function<void()> action, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    const QString& label() const { return m_options.label; }
    QSize sizeHint() const override;

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    Options m_options;
    std::function<void()> m_action;
};

} // namespace zo
