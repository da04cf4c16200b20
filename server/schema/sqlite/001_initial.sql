CREATE TABLE users (
    name          TEXT PRIMARY KEY,
    password_hash TEXT NOT NULL,
    created_at    INTEGER NOT NULL
);

CREATE TABLE sessions (
    username   TEXT NOT NULL REFERENCES users (name),
    device_id  TEXT NOT NULL,
    address    TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (username, device_id)
);
CREATE INDEX sessions_by_address ON sessions (username, address);

CREATE TABLE subjects (
    id   INTEGER PRIMARY KEY AUTOINCREMENT,
    word TEXT NOT NULL UNIQUE
);

CREATE TABLE tris (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    maker      TEXT NOT NULL REFERENCES users (name),
    subject_id INTEGER NOT NULL REFERENCES subjects (id),
    data       TEXT NOT NULL,
    solves     INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE INDEX tris_by_maker ON tris (maker);
CREATE INDEX tris_by_solves ON tris (solves, id DESC);

CREATE TABLE attempts (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    tri_id     INTEGER NOT NULL REFERENCES tris (id),
    guesser    TEXT NOT NULL REFERENCES users (name),
    answer     TEXT NOT NULL,
    correct    INTEGER NOT NULL,
    time_spent INTEGER NOT NULL,
    hints      INTEGER NOT NULL,
    tries      INTEGER NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX attempts_by_tri ON attempts (tri_id, correct);
CREATE INDEX attempts_by_guesser ON attempts (guesser, correct);
