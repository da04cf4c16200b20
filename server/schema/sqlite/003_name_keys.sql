-- Names are unique under NFKC with case folding. The server computes the key; names from
-- before it existed get theirs when it starts, unless an earlier name already holds that
-- key, in which case they keep working without one.
ALTER TABLE users ADD COLUMN name_key TEXT;
CREATE UNIQUE INDEX users_by_name_key ON users (name_key);
