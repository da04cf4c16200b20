-- What each solve earned its guesser and the Tri's maker, and when, so that a leaderboard can
-- add up a week; each player's totals are kept beside the account. Solves from before points
-- existed earned none.
ALTER TABLE solves ADD COLUMN points INTEGER NOT NULL DEFAULT 0;
ALTER TABLE solves ADD COLUMN maker_points INTEGER NOT NULL DEFAULT 0;
ALTER TABLE solves ADD COLUMN solved_at INTEGER NOT NULL DEFAULT 0;
CREATE INDEX solves_by_time ON solves (solved_at);
ALTER TABLE users ADD COLUMN points INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN maker_points INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN gave_up INTEGER NOT NULL DEFAULT 0;
CREATE INDEX users_by_points ON users (points DESC, name);
CREATE INDEX users_by_maker_points ON users (maker_points DESC, name);

-- Wrong answers that came near the subject; a player's wrong answers to one Tri are counted
-- when their solve is scored.
ALTER TABLE attempts ADD COLUMN close_answer INTEGER NOT NULL DEFAULT 0;
CREATE INDEX attempts_by_tri_guesser ON attempts (tri_id, guesser, correct);

-- The hints the server gave each player for each Tri, and whether the player gave up on it.
CREATE TABLE tri_help (
    tri_id  INTEGER NOT NULL REFERENCES tris (id),
    guesser TEXT NOT NULL REFERENCES users (name),
    hints   INTEGER NOT NULL DEFAULT 0,
    gave_up INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (tri_id, guesser)
);
