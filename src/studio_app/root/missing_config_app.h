// The whole window when the build has no market planes: a notice and nothing else.
#pragma once

#include <QWidget>

namespace zo {

class MissingConfigApp : public QWidget {
    Q_OBJECT
public:
    explicit MissingConfigApp(QWidget* parent = nullptr);

    static QString title();
    static QString body();
};

} // namespace zo
