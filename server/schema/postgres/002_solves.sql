-- Each player's first correct answer to each Tri made by someone else: what the statistics
-- count. Answering again, or answering one's own Tri, adds nothing.
CREATE TABLE solves (
    tri_id     BIGINT NOT NULL REFERENCES tris (id),
    guesser    TEXT NOT NULL REFERENCES users (name),
    time_spent BIGINT NOT NULL,
    PRIMARY KEY (tri_id, guesser)
);
CREATE INDEX solves_by_guesser ON solves (guesser);

INSERT INTO solves (tri_id, guesser, time_spent)
SELECT DISTINCT ON (a.tri_id, a.guesser) a.tri_id, a.guesser, a.time_spent
FROM attempts a JOIN tris t ON t.id = a.tri_id
WHERE a.correct AND a.guesser <> t.maker
ORDER BY a.tri_id, a.guesser, a.id;

UPDATE tris SET solves = (SELECT count(*) FROM solves s WHERE s.tri_id = tris.id);
