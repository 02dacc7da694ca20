// A file selector that answers what a test queued, and records what it was asked.
#pragma once

#include "file_selector.h"

#include <QPointer>
#include <QWidget>

#include <deque>

namespace zolvo::platform {

class FakeFileSelector : public FileSelector {
public:
    enum class Kind { open, openMany, save };
    struct Asked {
        Kind kind;
        FileRequest request;
    };

    // The next dialog answers these paths (an empty list: the seller cancelled). Without
    // anything queued a dialog is cancelled.
    void answer(QStringList paths) { m_answers.push_back(std::move(paths)); }

    void openFile(QWidget* parent, const FileRequest& request, Picked done) override {
        pick(Kind::open, parent, request, std::move(done));
    }
    void openFiles(QWidget* parent, const FileRequest& request, Picked done) override {
        pick(Kind::openMany, parent, request, std::move(done));
    }
    void saveFile(QWidget* parent, const FileRequest& request, Picked done) override {
        pick(Kind::save, parent, request, std::move(done));
    }

    const QList<Asked>& asked() const { return m_asked; }

private:
    void pick(Kind kind, QWidget* parent, const FileRequest& request, Picked done) {
        m_asked.append({kind, request});
        QStringList paths;
        if (!m_answers.empty()) {
            paths = std::move(m_answers.front());
            m_answers.pop_front();
        }
        if (kind != Kind::openMany && paths.size() > 1)
            paths = paths.mid(0, 1);
        // Like a real dialog, the answer comes on a later turn of the event loop.
        QPointer<QWidget> guard(parent);
        QMetaObject::invokeMethod(
            parent ? static_cast<QObject*>(parent) : qApp,
            [guard, hadParent = parent != nullptr, paths, done = std::move(done)] {
                if (hadParent && !guard)
                    return;
                done(paths);
            },
            Qt::QueuedConnection);
    }

    std::deque<QStringList> m_answers;
    QList<Asked> m_asked;
};

} // namespace zolvo::platform
