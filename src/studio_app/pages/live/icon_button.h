// A small square button showing one icon whose glyph, colour and tooltip follow the state
// (mute, eye, more). Faded and ignored without an action.
#pragma once

#include "ui/kit/control.h"

#include <functional>

namespace zo {

class IconButton : public ui::Control {
    Q_OBJECT
public:
    IconButton(char16_t icon, const QString& tooltip, std::function<void()> action, qreal size = 32,
               bool outlined = true, QWidget* parent = nullptr);

    void setIcon(char16_t icon, ui::Ink color = &ui::Tokens::mutedText);
    void setTip(const QString& tooltip);
    void setAction(std::function<void()> action);
    char16_t icon() const { return icon_; }
    QColor color() const { return color_.resolve(theme()); }
    bool hasAction() const { return bool(action_); }
    QSize sizeHint() const override { return {int(size_), int(size_)}; }

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    char16_t icon_;
    ui::Ink color_{&ui::Tokens::mutedText};
    std::function<void()> action_;
    qreal size_;
    bool outlined_;
};

} // namespace zo
