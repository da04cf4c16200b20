-- What each Tri's difficulty is learned from, kept beside the Tri and updated in the
-- transaction of the answer that changes it: the players other than its maker who
-- answered it, their wrong answers before they solved it, and the seconds their solves
-- took (tris.solves counts the solves).
CREATE TABLE tri_guessers (
    tri_id  BIGINT NOT NULL REFERENCES tris (id),
    guesser TEXT NOT NULL REFERENCES users (name),
    PRIMARY KEY (tri_id, guesser)
);
ALTER TABLE tris ADD COLUMN guessers BIGINT NOT NULL DEFAULT 0;
ALTER TABLE tris ADD COLUMN wrong_answers BIGINT NOT NULL DEFAULT 0;
ALTER TABLE tris ADD COLUMN solve_seconds BIGINT NOT NULL DEFAULT 0;

-- Which players are on an address, to keep a lone player from being handed their own Tris.
CREATE INDEX sessions_by_place ON sessions (address, created_at);

INSERT INTO tri_guessers (tri_id, guesser)
SELECT DISTINCT a.tri_id, a.guesser FROM attempts a JOIN tris t ON t.id = a.tri_id WHERE a.guesser <> t.maker;

UPDATE tris SET
    guessers = (SELECT count(*) FROM tri_guessers g WHERE g.tri_id = tris.id),
    wrong_answers = (SELECT count(*) FROM attempts a
                     WHERE a.tri_id = tris.id AND NOT a.correct AND a.guesser <> tris.maker
                       AND NOT EXISTS (SELECT 1 FROM attempts b WHERE b.tri_id = a.tri_id AND b.guesser = a.guesser
                                       AND b.correct AND b.id < a.id)),
    solve_seconds = (SELECT coalesce(sum(time_spent), 0) FROM solves s WHERE s.tri_id = tris.id);
