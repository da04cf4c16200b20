-- The counts behind the game's limits (answers, uploads, new accounts, guest log-ins, failed
-- log-ins), shared by every server process on this database. Unlogged: a count is worth no
-- disk flush, and a database crash forgives them all, as a restart of a lone server does.
-- since: the start of a quota's window, or a key's last failure; forgotten_at: when the count
-- stops counting and may be deleted.
CREATE UNLOGGED TABLE limit_counts (
    key          TEXT PRIMARY KEY,
    count        BIGINT NOT NULL,
    since        BIGINT NOT NULL,
    forgotten_at BIGINT NOT NULL
);
CREATE INDEX limit_counts_by_time ON limit_counts (forgotten_at);

-- Locks the counts of the keys in key order (so two callers cannot deadlock), making those
-- that are missing as already forgotten.
CREATE FUNCTION limit_lock(keys TEXT[], now_ms BIGINT) RETURNS VOID LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO limit_counts (key, count, since, forgotten_at)
        SELECT k, 0, now_ms, now_ms FROM unnest(keys) AS k ORDER BY k ON CONFLICT (key) DO NOTHING;
    PERFORM 1 FROM limit_counts WHERE key = ANY(keys) ORDER BY key FOR UPDATE;
END;
$$;

-- Deletes a few counts that are forgotten, oldest first: each call cleans up after more than
-- one key, so the table holds only what is in force, without a sweep.
CREATE FUNCTION limit_forget_passed(now_ms BIGINT) RETURNS VOID LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM limit_counts WHERE key IN (SELECT key FROM limit_counts WHERE forgotten_at <= now_ms
        ORDER BY forgotten_at LIMIT 4 FOR UPDATE SKIP LOCKED);
END;
$$;

-- Counts one action against every quota (key, limit, window in ms) and returns 0; or, when a
-- quota is used up, counts nothing and returns its position (from 1).
CREATE FUNCTION limit_take(keys TEXT[], limits INTEGER[], windows BIGINT[], now_ms BIGINT)
RETURNS INTEGER LANGUAGE plpgsql AS $$
DECLARE
    refused INTEGER;
BEGIN
    PERFORM limit_lock(keys, now_ms);
    SELECT q.i INTO refused FROM unnest(keys, limits) WITH ORDINALITY AS q(k, l, i)
        JOIN limit_counts c ON c.key = q.k
        WHERE c.forgotten_at > now_ms AND c.count >= q.l ORDER BY q.i LIMIT 1;
    IF refused IS NOT NULL THEN
        RETURN refused;
    END IF;
    UPDATE limit_counts c SET
        count = CASE WHEN c.forgotten_at > now_ms THEN c.count + 1 ELSE 1 END,
        since = CASE WHEN c.forgotten_at > now_ms THEN c.since ELSE now_ms END,
        forgotten_at = CASE WHEN c.forgotten_at > now_ms THEN c.forgotten_at ELSE now_ms + q.w END
        FROM unnest(keys, windows) AS q(k, w) WHERE c.key = q.k;
    PERFORM limit_forget_passed(now_ms);
    RETURN 0;
END;
$$;

-- Counts a failure against every key (key, free failures) and returns true; or, while a key
-- must wait, counts nothing and returns false. Past its free failures a key must wait
-- first_ms after its last failure, twice that after the next, up to longest_ms; failures are
-- forgotten memory_ms after the last.
CREATE FUNCTION limit_count_failure(keys TEXT[], free INTEGER[], first_ms BIGINT, longest_ms BIGINT,
                                    memory_ms BIGINT, now_ms BIGINT)
RETURNS BOOLEAN LANGUAGE plpgsql AS $$
BEGIN
    PERFORM limit_lock(keys, now_ms);
    IF EXISTS (SELECT 1 FROM unnest(keys, free) AS q(k, f) JOIN limit_counts c ON c.key = q.k
               WHERE c.forgotten_at > now_ms AND c.count >= q.f
                 AND now_ms - c.since < CASE WHEN c.count - q.f >= 30 THEN longest_ms
                                             ELSE least(longest_ms, first_ms * (2::BIGINT ^ (c.count - q.f))::BIGINT)
                                        END) THEN
        RETURN false;
    END IF;
    UPDATE limit_counts c SET
        count = CASE WHEN c.forgotten_at > now_ms THEN c.count + 1 ELSE 1 END,
        since = now_ms,
        forgotten_at = now_ms + memory_ms
        WHERE c.key = ANY(keys);
    PERFORM limit_forget_passed(now_ms);
    RETURN true;
END;
$$;
