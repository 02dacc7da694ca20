/*
 * Wraps one SQLite connection and turns its failures into DbError, except in open, which returns
 * false with a message. Queries go through a short-lived Statement that prepares, binds, steps and
 * finalizes, and results are copied into Qt values before it goes away. SQL without parameters,
 * including the transaction commands, goes through script. A Database must be opened before any
 * query, and must outlive each Transaction that refers to it.
 */
#include "database.h"

#include <sqlite3.h>

namespace devserver {

namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql)
        : m_db(db) {
        // Only the first statement in the text is compiled; several at once need script. On
        // failure SQLite leaves m_stmt null, so nothing leaks although the destructor does not
        // run.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw DbError(std::string("prepare: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Values are bound by position, and SQLite counts from 1, so args[0] fills ?1. Too many values
    // raise an error, but a parameter left without one silently reads as NULL.
    void bind(const Args& args) {
        for (int i = 0; i < args.size(); ++i) {
            const QVariant& v = args[i];
            const int idx = i + 1;
            int rc = SQLITE_OK;
            // In Qt 6 a QVariant holding a null QString is not itself null, so it is bound as
            // empty text. Pass an invalid QVariant to store NULL.
            if (!v.isValid() || v.isNull()) {
                rc = sqlite3_bind_null(m_stmt, idx);
            } else {
                switch (v.typeId()) {
                case QMetaType::Bool:
                    rc = sqlite3_bind_int(m_stmt, idx, v.toBool() ? 1 : 0);
                    break;
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                    rc = sqlite3_bind_int64(m_stmt, idx, v.toLongLong());
                    break;
                case QMetaType::Double:
                    rc = sqlite3_bind_double(m_stmt, idx, v.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray b = v.toByteArray();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed
                    // because the local buffer is gone before the statement runs. The text case
                    // below relies on the same.
                    rc = sqlite3_bind_blob64(m_stmt, idx, b.constData(), quint64(b.size()),
                                             SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    const QByteArray t = v.toString().toUtf8();
                    rc = sqlite3_bind_text64(m_stmt, idx, t.constData(), quint64(t.size()),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                }
                }
            }
            if (rc != SQLITE_OK)
                throw DbError(std::string("bind: ") + sqlite3_errmsg(m_db));
        }
    }

    bool step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw DbError(std::string("step: ") + sqlite3_errmsg(m_db));
    }

    // Keyed by column name, so when two result columns share a name the later one replaces the
    // earlier. Joins need aliases for such columns.
    Row row() const {
        Row r;
        const int n = sqlite3_column_count(m_stmt);
        for (int c = 0; c < n; ++c)
            r.insert(QString::fromUtf8(sqlite3_column_name(m_stmt, c)), value(c));
        return r;
    }

    QVariant value(int c) const {
        switch (sqlite3_column_type(m_stmt, c)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(m_stmt, c)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, c));
        case SQLITE_TEXT:
            return QVariant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)),
                                  sqlite3_column_bytes(m_stmt, c)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, c)),
                                       sqlite3_column_bytes(m_stmt, c)));
        default:
            return QVariant();
        }
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

Database::~Database() {
    close();
}

// Any connection already held is closed first, so the object can be reopened.
bool Database::open(const QString& path, QString* error) {
    close();
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // SQLite normally hands back a handle even when opening fails. The message must be read
        // from it before close releases it.
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        close();
        return false;
    }
    try {
        // Foreign keys are off by default in SQLite and are set per connection, so without this
        // the REFERENCES clauses in the schema would not be enforced.
        script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
        sqlite3_busy_timeout(m_db, 5000);
    } catch (const DbError& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        close();
        return false;
    }
    return true;
}

void Database::close() {
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

int Database::exec(const char* sql, const Args& args) {
    Statement s(m_db, sql);
    s.bind(args);
    // Rows are discarded, but the loop must reach the end for the statement to complete.
    while (s.step()) {
    }
    // This is the count from the latest INSERT, UPDATE or DELETE on the connection; other kinds of
    // statement leave the earlier count in place.
    return sqlite3_changes(m_db);
}

QList<Row> Database::select(const char* sql, const Args& args) {
    Statement s(m_db, sql);
    s.bind(args);
    QList<Row> rows;
    while (s.step())
        rows.append(s.row());
    return rows;
}

Row Database::one(const char* sql, const Args& args) {
    Statement s(m_db, sql);
    s.bind(args);
    return s.step() ? s.row() : Row();
}

QVariant Database::scalar(const char* sql, const Args& args) {
    Statement s(m_db, sql);
    s.bind(args);
    return s.step() ? s.value(0) : QVariant();
}

// Runs several statements in turn. If one fails, those before it stay in effect unless a
// transaction surrounds the call.
void Database::script(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown";
        // SQLite allocated the message, so it is copied first and then released here; freeing null
        // does nothing.
        sqlite3_free(message);
        throw DbError("script: " + text);
    }
}

int Database::userVersion() {
    return scalar("PRAGMA user_version").toInt();
}

void Database::setUserVersion(int version) {
    // PRAGMA takes no bound parameters; the value is our own integer.
    script(QByteArray("PRAGMA user_version=" + QByteArray::number(version)).constData());
}

Transaction::Transaction(Database& db)
    : m_db(db) {
    // IMMEDIATE takes the write lock now instead of at the first write. SQLite does not nest
    // BEGIN, so a second Transaction on the same connection throws.
    m_db.script("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!m_done) {
        // An exception leaving a destructor would end the program, and ROLLBACK can fail when
        // SQLite has already rolled back by itself.
        try {
            m_db.script("ROLLBACK");
        } catch (const DbError&) {
        }
    }
}

void Transaction::commit() {
    m_db.script("COMMIT");
    // Set only after COMMIT succeeds, so a failed commit is still rolled back by the destructor.
    m_done = true;
}

} // namespace devserver
