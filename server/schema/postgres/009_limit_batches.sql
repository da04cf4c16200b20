-- Takes the quotas of many requests in one statement, in the requests' order, as limit_take
-- would one after the other: answers that arrive together lock the keys they share once,
-- instead of queueing for each key's lock one by one. The i-th quota belongs to request
-- requests[i] and is at positions[i] (from 1) among that request's quotas, counted at
-- nows[i]; a request's quotas are consecutive. Returns a row for each request refused: its
-- number and the position of the quota that refused it.
CREATE FUNCTION limit_take_each(requests INTEGER[], positions INTEGER[], keys TEXT[], limits INTEGER[],
                                windows BIGINT[], nows BIGINT[], OUT request INTEGER, OUT refused INTEGER)
RETURNS SETOF RECORD LANGUAGE plpgsql AS $$
DECLARE
    locked TEXT[];
    earliest BIGINT;
    added INTEGER;
    counted INTEGER;
    held TEXT[];
    counts BIGINT[];
    sinces BIGINT[];
    forgottens BIGINT[];
    slot INTEGER[];
    quotas INTEGER := coalesce(cardinality(keys), 0);
    first INTEGER := 1;
    past INTEGER;
    k INTEGER;
BEGIN
    IF quotas = 0 THEN
        RETURN;
    END IF;
    -- Each key once, in order: the requests of a batch mostly share their keys.
    SELECT array_agg(DISTINCT q.d ORDER BY q.d), min(q.n) INTO locked, earliest FROM unnest(keys, nows) AS q(d, n);
    -- Missing counts are made as already forgotten, and every row is locked, in key order so
    -- that two callers cannot deadlock: a row that is there is locked by a change to nothing.
    WITH made AS (INSERT INTO limit_counts AS c (key, count, since, forgotten_at)
                      SELECT d, 0, earliest, earliest FROM unnest(locked) AS d
                      ON CONFLICT (key) DO UPDATE SET key = c.key RETURNING xmax = 0 AS fresh)
        SELECT count(*) FILTER (WHERE fresh) INTO added FROM made;

    -- Most often every count stays within its limit with all the requests, and each count's
    -- window is either open for all of them or over for all: then all are counted at once.
    WITH wanted AS (SELECT q.k, count(*) AS taken, min(q.l) AS most, min(q.n) AS first_at, max(q.n) AS last_at,
                           min(q.w) AS width
                    FROM unnest(keys, limits, nows, windows) AS q(k, l, n, w) GROUP BY q.k),
         blocked AS (SELECT 1 FROM limit_counts c JOIN wanted w ON c.key = w.k
                     WHERE (c.forgotten_at > w.first_at AND c.forgotten_at <= w.last_at)
                        OR CASE WHEN c.forgotten_at > w.first_at THEN c.count ELSE 0 END + w.taken > w.most)
    UPDATE limit_counts c SET
        count = CASE WHEN c.forgotten_at > w.first_at THEN c.count ELSE 0 END + w.taken,
        since = CASE WHEN c.forgotten_at > w.first_at THEN c.since ELSE w.first_at END,
        forgotten_at = CASE WHEN c.forgotten_at > w.first_at THEN c.forgotten_at ELSE w.first_at + w.width END
        FROM wanted w WHERE c.key = w.k AND NOT EXISTS (SELECT 1 FROM blocked);
    GET DIAGNOSTICS counted = ROW_COUNT;
    IF counted = 0 THEN
        -- Otherwise one request after the other, on counts read once and written back once.
        SELECT array_agg(key), array_agg(count), array_agg(since), array_agg(forgotten_at)
            INTO held, counts, sinces, forgottens FROM limit_counts WHERE key = ANY(locked);
        FOR i IN 1 .. quotas LOOP
            slot[i] := array_position(held, keys[i]);
        END LOOP;
        WHILE first <= quotas LOOP
            past := first;
            refused := 0;
            WHILE past <= quotas AND requests[past] = requests[first] LOOP
                k := slot[past];
                IF refused = 0 AND forgottens[k] > nows[past] AND counts[k] >= limits[past] THEN
                    refused := positions[past];
                END IF;
                past := past + 1;
            END LOOP;
            IF refused = 0 THEN
                FOR i IN first .. past - 1 LOOP
                    k := slot[i];
                    IF forgottens[k] > nows[i] THEN
                        counts[k] := counts[k] + 1;
                    ELSE
                        counts[k] := 1;
                        sinces[k] := nows[i];
                        forgottens[k] := nows[i] + windows[i];
                    END IF;
                END LOOP;
            END IF;
            IF refused <> 0 THEN
                request := requests[first];
                RETURN NEXT;
            END IF;
            first := past;
        END LOOP;
        UPDATE limit_counts c SET count = u.c, since = u.s, forgotten_at = u.f
            FROM unnest(held, counts, sinces, forgottens) AS u(k, c, s, f)
            WHERE c.key = u.k AND (c.count, c.since, c.forgotten_at) IS DISTINCT FROM (u.c, u.s, u.f);
    END IF;
    -- The table grows only by new keys: for each, a count that is forgotten goes, and a few
    -- more, so that it holds only what is in force.
    IF added > 0 THEN
        DELETE FROM limit_counts WHERE key IN (SELECT key FROM limit_counts WHERE forgotten_at <= earliest
            ORDER BY forgotten_at LIMIT added + 4 FOR UPDATE SKIP LOCKED);
    END IF;
END;
$$;
