CREATE TABLE users (
    name          TEXT PRIMARY KEY,
    password_hash TEXT NOT NULL,
    created_at    BIGINT NOT NULL
);

CREATE TABLE sessions (
    username   TEXT NOT NULL REFERENCES users (name),
    device_id  TEXT NOT NULL,
    address    TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    PRIMARY KEY (username, device_id)
);
CREATE INDEX sessions_by_address ON sessions (username, address);

CREATE TABLE subjects (
    id   BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    word TEXT NOT NULL UNIQUE
);

CREATE TABLE tris (
    id         BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    maker      TEXT NOT NULL REFERENCES users (name),
    subject_id BIGINT NOT NULL REFERENCES subjects (id),
    data       TEXT NOT NULL,
    solves     INTEGER NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL
);
CREATE INDEX tris_by_maker ON tris (maker);
CREATE INDEX tris_by_solves ON tris (solves, id DESC);

CREATE TABLE attempts (
    id         BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    tri_id     BIGINT NOT NULL REFERENCES tris (id),
    guesser    TEXT NOT NULL REFERENCES users (name),
    answer     TEXT NOT NULL,
    correct    BOOLEAN NOT NULL,
    time_spent BIGINT NOT NULL,
    hints      INTEGER NOT NULL,
    tries      INTEGER NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX attempts_by_tri ON attempts (tri_id, correct);
CREATE INDEX attempts_by_guesser ON attempts (guesser, correct);
