// Choices and fields: drop-down, search field, switch, tabs, segmented choice and slider.
#pragma once

#include "ui/kit/control.h"

#include <QSlider>

#include <functional>
#include <optional>

class QLineEdit;

namespace zo::ui {

// A field-coloured box showing the chosen item's label; a menu of items on activation.
class SDropdown : public Control {
    Q_OBJECT
public:
    struct Item {
        QString value;
        QString label;
    };
    using OnChange = std::function<void(const QString& value)>;
    struct Options {
        QString value{};
        QList<Item> items{};
        qreal height = 40;
        std::optional<qreal> width{};
        bool dense = false;
        QString name{}; // accessible name (what the choice is about)
    };
    // Disabled without a change handler.
    SDropdown(Options options, OnChange onChange, QWidget* parent = nullptr);
    QString value() const { return m_options.value; }
    void setValue(const QString& value);
    // The label shown: the value's item label, or "—" when the value is not among the items.
    QString shownText() const;
    QString accessibleValue() const override { return shownText(); }
    QSize sizeHint() const override;

protected:
    void onActivate() override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void choose(const QString& value);
    Options m_options;
    OnChange m_onChange;
};

// A filled search field with a search icon, a hint and a change handler.
class SSearchField : public Control {
    Q_OBJECT
public:
    SSearchField(const QString& hint, std::function<void(const QString&)> onChanged,
                 const QString& initial = {}, qreal height = 40, QWidget* parent = nullptr);
    QLineEdit* lineEdit() const { return m_edit; }
    QSize sizeHint() const override { return QSize(260, int(m_height)); }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLineEdit* m_edit;
    qreal m_height;
};

// The studio switch: white thumb on a violet track when on.
class SSwitch : public Control {
    Q_OBJECT
public:
    SSwitch(bool checked, std::function<void(bool)> onChanged, const QString& name = {},
            QWidget* parent = nullptr);
    bool isCheckable() const override { return true; }
    bool isChecked() const override { return m_checked; }
    void setChecked(bool checked);
    QSize sizeHint() const override { return QSize(42, 24); }

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    bool m_checked;
    std::function<void(bool)> m_onChanged;
};

// A row with a title, an optional subtitle and a switch; the whole row toggles.
class ToggleRow : public Control {
    Q_OBJECT
public:
    ToggleRow(const QString& title, const QString& subtitle, bool checked,
              std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    bool isCheckable() const override { return true; }
    bool isChecked() const override;
    SSwitch* toggle() const { return m_switch; }

protected:
    void onActivate() override;

private:
    SSwitch* m_switch;
};

// Text tabs with a 3-high violet indicator under the selected one.
class STabs : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QStringList labels{};
        int index = 0;
        bool equalWidths = true; // otherwise each tab as wide as its label, scrolling when needed
        bool bottomLine = true;
        qreal fontSize = 15;
    };
    STabs(Options options, std::function<void(int)> onChanged, QWidget* parent = nullptr);
    int index() const { return m_options.index; }
    void setIndex(int index);
    // New texts for the same tabs (a count in a label that moves); a list of another length is
    // ignored.
    void setLabels(const QStringList& labels);
    const Options& options() const { return m_options; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    friend class STab;
    void select(int index);
    Options m_options;
    std::function<void(int)> m_onChanged;
    QList<Control*> m_tabs;
};

// A segmented choice: one rounded box split into segments, the chosen one filled.
class SSegmented : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString value;
        QString label;
        char16_t icon = 0;
    };
    SSegmented(QList<Item> items, const QString& value,
               std::function<void(const QString&)> onChanged, qreal height = 36,
               QWidget* parent = nullptr);
    QString value() const { return m_value; }
    void setValue(const QString& value);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    friend class SSegment;
    void choose(const QString& value);
    QList<Item> m_items;
    QString m_value;
    std::function<void(const QString&)> m_onChanged;
    qreal m_height;
};

// A horizontal slider in the studio colours: 4-high track, primary active part, white thumb.
class StudioSlider : public QSlider {
    Q_OBJECT
public:
    StudioSlider(int minimum, int maximum, int value, std::function<void(int)> onChanged,
                 const QString& name = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(200, 24); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void setFromX(qreal x);
};

} // namespace zo::ui
