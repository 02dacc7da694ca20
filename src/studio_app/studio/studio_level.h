// A meter value (0..1) that screens observe on its own, apart from the controller's
// changed(): it moves every 150 ms while sound comes in, and redrawing whole pages that
// often would be wasted work.
#pragma once

#include <QObject>

namespace zo {

class StudioLevel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    double value() const { return m_value; }
    // Announces only real changes.
    void set(double value);

Q_SIGNALS:
    void changed(double value);

private:
    double m_value = 0.0;
};

} // namespace zo
