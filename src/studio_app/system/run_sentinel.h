// Tells a run that ended badly from one that was closed. While the studio runs, a small file
// says so (and which section was open, and whether it was on air); a clean close removes it.
// Finding it at the next start means the last run was killed or crashed: the studio says so,
// sends nothing anywhere, and opens the section the seller was in.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace zo {

class RunSentinel {
public:
    struct Run {
        QDateTime started;
        QString section; // the section's key ("live", "chat", ...); "" before the studio opened
        bool onAir = false;

        friend bool operator==(const Run&, const Run&) = default;
    };

    // `path`: where the mark is kept; by default in the application's data folder.
    explicit RunSentinel(QString path = defaultPath());
    ~RunSentinel();
    RunSentinel(const RunSentinel&) = delete;
    RunSentinel& operator=(const RunSentinel&) = delete;

    static QString defaultPath();

    // Marks this run as running. A mark left by an earlier run means that run did not end
    // cleanly; it is kept for unclean() / takeUnclean().
    void begin();
    // What this run is doing; written (atomically) only when it changed.
    void update(const QString& section, bool onAir);
    // The run closed cleanly: the mark goes.
    void end();

    // The last run, when it did not end cleanly; none otherwise.
    const std::optional<Run>& unclean() const { return m_unclean; }
    // The same, once: the studio tells the seller only once.
    std::optional<Run> takeUnclean();

    const QString& path() const { return m_path; }

private:
    void write();

    QString m_path;
    Run m_run;
    bool m_running = false;
    std::optional<Run> m_unclean;
};

} // namespace zo
