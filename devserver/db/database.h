#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <stdexcept>

struct sqlite3;

namespace devserver {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Row = QVariantMap;
using Args = QList<QVariant>;

// The embedded SQLite database. Every statement takes its values as bound parameters;
// SQL text is never assembled from outside input.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open(const QString& path, QString* error);
    void close();

    // Runs one statement; returns the number of rows changed.
    int exec(const char* sql, const Args& args = {});
    QList<Row> select(const char* sql, const Args& args = {});
    // The first row, or an empty map.
    Row one(const char* sql, const Args& args = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const char* sql, const Args& args = {});
    void script(const char* sql);

    int userVersion();
    void setUserVersion(int version);

private:
    friend class Transaction;
    sqlite3* m_db = nullptr;
};

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace devserver
