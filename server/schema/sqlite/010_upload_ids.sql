-- The id a client gave each upload, so that the same upload sent again is stored once.
CREATE TABLE tri_uploads (
    maker     TEXT NOT NULL REFERENCES users (name),
    upload_id TEXT NOT NULL,
    tri_id    INTEGER NOT NULL REFERENCES tris (id),
    PRIMARY KEY (maker, upload_id)
);
-- A maker's recent Tris, among which a repeat from a client without upload ids is found.
CREATE INDEX tris_by_maker_time ON tris (maker, created_at);
