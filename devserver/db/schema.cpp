/*
 * Holds the SQLite schema as a series of SQL scripts and brings a database up to date with them.
 * The function at the end reads the version stored in the database, runs the scripts numbered
 * above it in rising order inside one transaction, and then stores the new version. Later scripts
 * alter tables that earlier ones create, so their order is fixed. A new database takes the same
 * path as an old one, which is how both end with the same tables and columns.
 */
#include "schema.h"

namespace devserver {

namespace {

// Times are milliseconds since the epoch (UTC); JSON lists are stored as JSON text.
const char* const kVersion1 = R"sql(
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);

CREATE TABLE users (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL,
    email_confirmed_at INTEGER,
    created_at INTEGER NOT NULL
);

CREATE TABLE auth_sessions (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id),
    plane TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    revoked_at INTEGER
);

CREATE TABLE refresh_tokens (
    token_hash TEXT PRIMARY KEY,
    session_id TEXT NOT NULL REFERENCES auth_sessions(id),
    created_at INTEGER NOT NULL,
    spent_at INTEGER
);

CREATE TABLE exchange_tokens (
    token_hash TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id),
    plane TEXT NOT NULL,
    expires_at INTEGER NOT NULL,
    used_at INTEGER
);

CREATE TABLE stores (
    id TEXT PRIMARY KEY,
    owner_id TEXT NOT NULL REFERENCES users(id),
    market TEXT NOT NULL,
    display_name TEXT,
    slug TEXT NOT NULL,
    status TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    UNIQUE (owner_id, market)
);

CREATE TABLE seller_holds (
    user_id TEXT PRIMARY KEY REFERENCES users(id),
    on_hold INTEGER NOT NULL,
    reason TEXT,
    updated_at INTEGER NOT NULL
);

CREATE TABLE live_rules (
    version TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    sections TEXT NOT NULL,
    published_at INTEGER NOT NULL,
    seq INTEGER NOT NULL
);

CREATE TABLE rules_acceptances (
    user_id TEXT NOT NULL REFERENCES users(id),
    version TEXT NOT NULL,
    accepted_at INTEGER NOT NULL,
    PRIMARY KEY (user_id, version)
);

CREATE TABLE categories (
    id TEXT PRIMARY KEY,
    slug TEXT NOT NULL UNIQUE,
    parent_id TEXT,
    label_key TEXT,
    position INTEGER
);

CREATE TABLE listings (
    id TEXT PRIMARY KEY,
    store_id TEXT NOT NULL REFERENCES stores(id),
    slug TEXT NOT NULL,
    title TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL,
    moderation_passed_at INTEGER,
    category_slug TEXT,
    condition TEXT NOT NULL DEFAULT 'new',
    featured INTEGER NOT NULL DEFAULT 0,
    tags TEXT NOT NULL DEFAULT '[]',
    price_minor INTEGER,
    compare_at_minor INTEGER,
    currency TEXT NOT NULL,
    stock INTEGER NOT NULL DEFAULT 0,
    free_shipping INTEGER NOT NULL DEFAULT 0,
    pickup_available INTEGER NOT NULL DEFAULT 1,
    max_per_buyer INTEGER,
    offer_price_minor INTEGER,
    offer_ends_at INTEGER,
    live_views INTEGER NOT NULL DEFAULT 0,
    live_views_week INTEGER NOT NULL DEFAULT 0,
    live_views_prev_week INTEGER NOT NULL DEFAULT 0,
    live_sales INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    updated_at INTEGER,
    archived_at INTEGER
);
CREATE INDEX listings_store ON listings(store_id);

CREATE TABLE listing_variants (
    id TEXT PRIMARY KEY,
    listing_id TEXT NOT NULL REFERENCES listings(id),
    name TEXT NOT NULL,
    sku TEXT NOT NULL,
    price_minor INTEGER,
    stock INTEGER NOT NULL
);

CREATE TABLE listing_media (
    id TEXT PRIMARY KEY,
    listing_id TEXT NOT NULL REFERENCES listings(id),
    storage_path TEXT NOT NULL,
    kind TEXT NOT NULL,
    mime_type TEXT,
    position INTEGER NOT NULL,
    blocked_at INTEGER,
    created_at INTEGER NOT NULL
);

CREATE TABLE live_sessions (
    id TEXT PRIMARY KEY,
    store_id TEXT NOT NULL REFERENCES stores(id),
    seller_id TEXT NOT NULL REFERENCES users(id),
    title TEXT NOT NULL,
    status TEXT NOT NULL,
    scheduled_for INTEGER,
    started_at INTEGER,
    ended_at INTEGER,
    end_reason TEXT,
    broadcast_source TEXT,
    viewer_count INTEGER NOT NULL DEFAULT 0,
    peak_viewers INTEGER NOT NULL DEFAULT 0,
    accept_offers INTEGER NOT NULL DEFAULT 1,
    created_at INTEGER NOT NULL
);
CREATE INDEX live_sessions_store ON live_sessions(store_id);

CREATE TABLE live_session_products (
    session_id TEXT NOT NULL REFERENCES live_sessions(id),
    listing_id TEXT NOT NULL REFERENCES listings(id),
    position INTEGER NOT NULL,
    pinned INTEGER NOT NULL DEFAULT 0,
    pinned_at INTEGER,
    views INTEGER NOT NULL DEFAULT 0,
    carts INTEGER NOT NULL DEFAULT 0,
    purchases INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (session_id, listing_id)
);

CREATE TABLE studio_state (
    session_id TEXT PRIMARY KEY REFERENCES live_sessions(id),
    scene TEXT,
    overlays TEXT,
    mix TEXT,
    look TEXT,
    pause_message TEXT,
    updated_at INTEGER NOT NULL
);

CREATE TABLE studio_settings (
    user_id TEXT PRIMARY KEY REFERENCES users(id),
    brand_image_path TEXT,
    watermark_enabled INTEGER NOT NULL,
    watermark_position TEXT NOT NULL,
    watermark_size TEXT NOT NULL,
    watermark_opacity INTEGER NOT NULL,
    safe_zone TEXT NOT NULL,
    show_guides INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);

CREATE TABLE buyers (
    id TEXT PRIMARY KEY,
    display_name TEXT NOT NULL,
    city TEXT
);

CREATE TABLE live_messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    session_id TEXT NOT NULL REFERENCES live_sessions(id),
    buyer_id TEXT,
    author_name TEXT NOT NULL,
    is_seller INTEGER NOT NULL DEFAULT 0,
    body TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX live_messages_session ON live_messages(session_id, id);

CREATE TABLE live_offers (
    id TEXT PRIMARY KEY,
    session_id TEXT NOT NULL REFERENCES live_sessions(id),
    listing_id TEXT NOT NULL REFERENCES listings(id),
    buyer_id TEXT NOT NULL,
    listed_minor INTEGER NOT NULL,
    offer_minor INTEGER NOT NULL,
    counter_minor INTEGER,
    floor_minor INTEGER,
    currency TEXT NOT NULL,
    quantity INTEGER NOT NULL,
    attempt_no INTEGER NOT NULL,
    status TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX live_offers_session ON live_offers(session_id);

CREATE TABLE notifications (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id),
    type TEXT NOT NULL,
    title_key TEXT,
    body_key TEXT,
    params TEXT,
    created_at INTEGER NOT NULL,
    read_at INTEGER
);
CREATE INDEX notifications_user ON notifications(user_id, created_at);

CREATE TABLE storage_objects (
    bucket TEXT NOT NULL,
    path TEXT NOT NULL,
    file_id TEXT NOT NULL UNIQUE,
    owner_id TEXT NOT NULL,
    mime_type TEXT NOT NULL,
    size INTEGER NOT NULL,
    cache_control TEXT,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (bucket, path)
);
)sql";

// The live chat: what buyers write and do in a live, and each store's moderation.
const char* const kVersion2 = R"sql(
ALTER TABLE buyers ADD COLUMN username TEXT;
ALTER TABLE buyers ADD COLUMN avatar_url TEXT;

ALTER TABLE live_messages ADD COLUMN listing_id TEXT;
ALTER TABLE live_messages ADD COLUMN pinned_at INTEGER;
ALTER TABLE live_messages ADD COLUMN hidden_at INTEGER;
CREATE INDEX live_messages_buyer ON live_messages(session_id, buyer_id, created_at);
CREATE INDEX live_messages_time ON live_messages(session_id, created_at);

-- Messages the filters stopped: never shown, kept to explain what happened.
CREATE TABLE stopped_messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    session_id TEXT NOT NULL REFERENCES live_sessions(id),
    buyer_id TEXT NOT NULL,
    body TEXT NOT NULL,
    reason TEXT NOT NULL,
    created_at INTEGER NOT NULL
);

CREATE TABLE live_activity (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    session_id TEXT NOT NULL REFERENCES live_sessions(id),
    buyer_id TEXT,
    kind TEXT NOT NULL,
    what TEXT,
    created_at INTEGER NOT NULL
);
CREATE INDEX live_activity_session ON live_activity(session_id, id);
CREATE INDEX live_activity_buyer ON live_activity(session_id, buyer_id, kind);

CREATE TABLE store_members (
    store_id TEXT NOT NULL REFERENCES stores(id),
    buyer_id TEXT NOT NULL,
    PRIMARY KEY (store_id, buyer_id)
);

CREATE TABLE quick_replies (
    id TEXT PRIMARY KEY,
    store_id TEXT NOT NULL REFERENCES stores(id),
    body TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX quick_replies_store ON quick_replies(store_id, created_at);

CREATE TABLE blocked_words (
    store_id TEXT NOT NULL REFERENCES stores(id),
    word TEXT NOT NULL COLLATE NOCASE,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (store_id, word)
);

-- until NULL: without end (blocks).
CREATE TABLE chat_restrictions (
    store_id TEXT NOT NULL REFERENCES stores(id),
    buyer_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    until INTEGER,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (store_id, buyer_id)
);

CREATE TABLE chat_settings (
    store_id TEXT PRIMARY KEY REFERENCES stores(id),
    moderation_mode INTEGER NOT NULL
);
)sql";

// Sessions made through the exchange end with the control-plane session they came from.
const char* const kVersion3 = R"sql(
ALTER TABLE auth_sessions ADD COLUMN parent_session_id TEXT;
ALTER TABLE exchange_tokens ADD COLUMN parent_session_id TEXT;
)sql";

// Orders: what buyers bought from a store, with its lines and the steps it went through.
// Orders come from purchases in a live or from accepted price offers the buyer paid.
const char* const kVersion4 = R"sql(
CREATE TABLE orders (
    id TEXT PRIMARY KEY,
    store_id TEXT NOT NULL REFERENCES stores(id),
    number TEXT NOT NULL,
    buyer_id TEXT NOT NULL,
    live_session_id TEXT,
    offer_id TEXT,
    status TEXT NOT NULL,
    payment TEXT NOT NULL,
    payment_note TEXT,
    delivery_mode TEXT NOT NULL,
    currency TEXT NOT NULL,
    subtotal_minor INTEGER NOT NULL,
    shipping_minor INTEGER,
    total_minor INTEGER,
    shared INTEGER NOT NULL DEFAULT 0,
    recipient TEXT,
    phone TEXT,
    city TEXT,
    zone TEXT,
    address TEXT,
    reference TEXT,
    country TEXT,
    note TEXT,
    tracking_number TEXT,
    tracking_url TEXT,
    cancel_reason TEXT,
    placed_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE INDEX orders_store ON orders(store_id, placed_at);
CREATE INDEX orders_session ON orders(live_session_id);
CREATE UNIQUE INDEX orders_offer ON orders(offer_id) WHERE offer_id IS NOT NULL;

CREATE TABLE order_items (
    order_id TEXT NOT NULL REFERENCES orders(id),
    position INTEGER NOT NULL,
    listing_id TEXT,
    variant_id TEXT,
    title TEXT NOT NULL,
    attributes TEXT NOT NULL DEFAULT '{}',
    quantity INTEGER NOT NULL,
    unit_minor INTEGER NOT NULL,
    image_path TEXT,
    PRIMARY KEY (order_id, position)
);

CREATE TABLE order_history (
    order_id TEXT NOT NULL REFERENCES orders(id),
    seq INTEGER NOT NULL,
    to_status TEXT NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (order_id, seq)
);

-- Order numbers count up per store.
CREATE TABLE order_numbers (
    store_id TEXT PRIMARY KEY REFERENCES stores(id),
    last INTEGER NOT NULL
);
)sql";

// The catalogue: variants with compare-at prices and reserved units, media details, and the
// record of every price and stock change.
const char* const kVersion5 = R"sql(
ALTER TABLE listing_variants ADD COLUMN attributes TEXT;
ALTER TABLE listing_variants ADD COLUMN compare_at_minor INTEGER;
ALTER TABLE listing_variants ADD COLUMN reserved INTEGER NOT NULL DEFAULT 0;
ALTER TABLE listing_variants ADD COLUMN position INTEGER NOT NULL DEFAULT 0;
ALTER TABLE listing_variants ADD COLUMN updated_at INTEGER;
CREATE INDEX listing_variants_listing ON listing_variants(listing_id, position);

ALTER TABLE listing_media ADD COLUMN alt TEXT NOT NULL DEFAULT '';
ALTER TABLE listing_media ADD COLUMN duration_seconds REAL;
ALTER TABLE listing_media ADD COLUMN poster_path TEXT;
CREATE INDEX listing_media_listing ON listing_media(listing_id, position);
CREATE INDEX listing_media_path ON listing_media(storage_path);

ALTER TABLE listings ADD COLUMN review_note TEXT;

CREATE TABLE listing_changes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    listing_id TEXT NOT NULL REFERENCES listings(id),
    variant_id TEXT NOT NULL,
    field TEXT NOT NULL,
    old_value TEXT,
    new_value TEXT,
    reason TEXT,
    user_id TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX listing_changes_listing ON listing_changes(listing_id, created_at);
)sql";

// Buyer price offers as a state machine: who answered (the rules or the seller), the buyer's
// and the seller's messages, the deadline of the current state; each store's offer rules; a
// product's marketplace floor price, read only by the offer figures.
const char* const kVersion6 = R"sql(
ALTER TABLE live_offers ADD COLUMN automated INTEGER NOT NULL DEFAULT 0;
ALTER TABLE live_offers ADD COLUMN note TEXT;
ALTER TABLE live_offers ADD COLUMN seller_note TEXT;
ALTER TABLE live_offers ADD COLUMN attributes TEXT NOT NULL DEFAULT '{}';
ALTER TABLE live_offers ADD COLUMN deadline_at INTEGER;
ALTER TABLE live_offers ADD COLUMN answered_at INTEGER;
ALTER TABLE live_offers ADD COLUMN closed_at INTEGER;
CREATE INDEX live_offers_buyer ON live_offers(session_id, buyer_id);
CREATE INDEX live_offers_deadline ON live_offers(status, deadline_at);
ALTER TABLE listings ADD COLUMN floor_minor INTEGER;

CREATE TABLE offer_rules (
    store_id TEXT PRIMARY KEY REFERENCES stores(id),
    enabled INTEGER NOT NULL,
    accept_up_to INTEGER,
    reject_from INTEGER,
    counter_at INTEGER,
    updated_at INTEGER NOT NULL
);
)sql";

// The simulated audience of each live, person by person, and its minute-by-minute count.
const char* const kVersion8 = R"sql(
CREATE TABLE live_audience (
    session_id TEXT NOT NULL REFERENCES live_sessions(id),
    viewer_no INTEGER NOT NULL,
    country TEXT NOT NULL,
    source TEXT NOT NULL,
    joined_at INTEGER NOT NULL,
    left_at INTEGER,
    carted INTEGER NOT NULL DEFAULT 0,
    bought INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (session_id, viewer_no)
);
CREATE INDEX live_audience_watching ON live_audience(session_id, left_at);

CREATE TABLE live_viewer_minutes (
    session_id TEXT NOT NULL REFERENCES live_sessions(id),
    minute INTEGER NOT NULL,
    viewer_sum INTEGER NOT NULL,
    samples INTEGER NOT NULL,
    peak INTEGER NOT NULL,
    PRIMARY KEY (session_id, minute)
);
)sql";

} // namespace

// Can be called on each start, as it does nothing to a database that is up to date. To change the
// schema, add a script with its own test after the last one and raise kSchemaVersion. A script
// that has already run somewhere should not be edited: databases past its number would not see the
// change and would differ from new ones.
void migrate(Database& db) {
    // Read once, before any script. The tests below compare with this starting value, so running
    // one script has no effect on whether the next one is chosen.
    const int version = db.userVersion();
    // A database with a higher number, made by a newer build, is left as it is: there is no way
    // down. This test is also why kSchemaVersion has to rise with each new script. Otherwise
    // databases at the current number would return here and never reach it.
    if (version >= kSchemaVersion)
        return;
    // SQLite can roll back CREATE and ALTER like any other change, so one transaction covers the
    // whole series. If the fifth script fails on a database at version 3, the fourth is undone
    // with it. Without this, a half-done upgrade would remain under the old number, and the next
    // attempt would stop at the first CREATE TABLE for a table that already exists, since none of
    // them says IF NOT EXISTS.
    Transaction t(db);
    // The tests are separate ifs and not an else chain, so a database at 0 runs through the whole
    // series, while one at 4 skips the first four and runs the rest. This first script makes the
    // base tables in their earliest form: columns such as reserved on variants or floor_minor on
    // listings are absent from it and arrive later. Adding them here as well would make the later
    // ALTER TABLE fail with a duplicate column.
    if (version < 1)
        db.script(kVersion1);
    // The columns added to buyers and messages allow NULL, so rows already there stay valid. The
    // key of chat_restrictions is store and buyer without the kind, so a buyer has at most one
    // restriction per store, and a new kind has to replace the old one. Blocked words are unique
    // without regard to case, but SQLite's NOCASE folds only ASCII letters: "Oferta" and "oferta"
    // clash, "Ñandú" and "ñandú" do not.
    if (version < 2)
        db.script(kVersion2);
    // The parent is recorded both on the exchange token and on the session. Rows from before this
    // step keep NULL there, so code that follows the link has to accept a session without a
    // parent. The columns carry no REFERENCES clause, so the database itself does not check that
    // the parent exists.
    if (version < 3)
        db.script(kVersion3);
    // The unique index on offer_id leaves out NULL, so many orders may have no offer, but a second
    // order for the same offer fails. Status and payment are separate columns, which lets a
    // payment report set payment to claimed while the status stays pending_payment. Lines and
    // history are keyed by order plus a number, so whoever inserts them must supply a position or
    // seq not yet used in that order.
    if (version < 4)
        db.script(kVersion4);
    // SQLite refuses to add a NOT NULL column to an existing table unless it has a default other
    // than NULL, hence the 0 and '' values. Variants from before this step start with nothing
    // reserved and all at position 0, so ordering by position alone leaves them tied. In
    // listing_changes the variant_id is NOT NULL, so a change that concerns no variant still needs
    // some value there.
    if (version < 5)
        db.script(kVersion5);
    // Offers from earlier versions get automated 0, attributes '{}' and no deadline, so code that
    // looks for overdue offers has to cope with a NULL deadline_at. The primary key on
    // offer_rules.store_id is what the upsert in setOfferRules names in its ON CONFLICT clause,
    // and SQLite rejects that statement without such a constraint. A store has no row until its
    // rules are first saved, so a reader needs defaults for that case.
    if (version < 6)
        db.script(kVersion6);
    // The number goes from 6 to 8 with no script for 7, so databases at either 6 or 7 run this
    // one. It creates new tables only and touches no existing rows. Each minute keeps a sum and a
    // sample count in place of an average, so further samples can be added without losing
    // precision: a sum of 30 over 3 samples gives a mean of 10.
    if (version < 8)
        db.script(kVersion8);
    // The target is written once, after the last script, and not step by step: a database at 3
    // goes straight to kSchemaVersion. Writing it earlier would gain nothing, since the
    // transaction keeps or drops the series as a whole.
    db.setUserVersion(kSchemaVersion);
    // Without this call the Transaction destructor would undo the scripts, and the next run would
    // start again from the old version. It has to stay the last statement, after the version is
    // set, so that the tables and the number describing them are kept together.
    t.commit();
}

} // namespace devserver
