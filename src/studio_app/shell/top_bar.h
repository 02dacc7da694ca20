// The studio's top bar: a left group, a right group and one widget centred on the bar; and
// the pieces that stand on it (the wordmark, dividers, the store and account menus).
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QMenu;

namespace zo::ui {
class MenuButton;
} // namespace zo::ui

namespace zo {

class StudioHub;

class TopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 64;
    explicit TopBar(QWidget* parent = nullptr);
    void setCentre(QWidget* widget);

    QWidget* left;
    QWidget* right;
    QHBoxLayout* leftRow;
    QHBoxLayout* rightRow;

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void arrange();
    QPointer<QWidget> m_centre;
};

// "Zolvo" and, in a lighter weight, " Studio".
QWidget* shellWordmark(QWidget* parent);
// A thin vertical line between groups of the bar.
QWidget* barDivider(QWidget* parent);
// The store's name with a chevron; opens the store menu.
ui::MenuButton* storeMenuButton(const QString& storeName, QMenu* menu,
                                std::function<void()> beforeOpen, QWidget* parent);
// The store's logo, or its initials on violet, with a chevron; opens the account menu. Follows
// the hub's brand logo.
ui::MenuButton* accountMenuButton(StudioHub& hub, QMenu* menu, std::function<void()> beforeOpen,
                                  QWidget* parent);

} // namespace zo
