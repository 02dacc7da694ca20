#include "system/run_sentinel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace zo {

namespace {

// What a mark says; a damaged mark still says the run did not end cleanly.
RunSentinel::Run readMark(const QByteArray& bytes) {
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    RunSentinel::Run run;
    run.started =
        QDateTime::fromString(o.value(QLatin1String("started")).toString(), Qt::ISODateWithMs);
    const QString section = o.value(QLatin1String("section")).toString();
    // Only a plain key: the mark is a file anybody could edit.
    if (section.size() <= 16 &&
        std::all_of(section.begin(), section.end(), [](QChar c) { return c.isLower(); }))
        run.section = section;
    run.onAir = o.value(QLatin1String("on_air")).toBool();
    return run;
}

} // namespace

RunSentinel::RunSentinel(QString path)
    : m_path(std::move(path)) {}

RunSentinel::~RunSentinel() = default;

QString RunSentinel::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/running.json");
}

void RunSentinel::begin() {
    QFile previous(m_path);
    if (previous.open(QIODevice::ReadOnly))
        m_unclean = readMark(previous.read(4096));
    m_run = Run{QDateTime::currentDateTimeUtc(), {}, false};
    m_running = true;
    write();
}

void RunSentinel::update(const QString& section, bool onAir) {
    if (!m_running || (m_run.section == section && m_run.onAir == onAir))
        return;
    m_run.section = section;
    m_run.onAir = onAir;
    write();
}

void RunSentinel::end() {
    if (!m_running)
        return;
    m_running = false;
    QFile::remove(m_path);
}

std::optional<RunSentinel::Run> RunSentinel::takeUnclean() {
    return std::exchange(m_unclean, std::nullopt);
}

void RunSentinel::write() {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Written beside and renamed over: a run killed in the middle leaves the old mark whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("started"),
                                          m_run.started.toString(Qt::ISODateWithMs)},
                                         {QStringLiteral("section"), m_run.section},
                                         {QStringLiteral("on_air"), m_run.onAir}})
                   .toJson(QJsonDocument::Compact));
    file.commit();
}

} // namespace zo
