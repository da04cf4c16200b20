-- The guests share one account and are told apart by their session's address: what one guest
-- gave up on or was hinted is kept at that place. A player's own help is at the place ''.
CREATE TABLE tri_help_by_place (
    tri_id  INTEGER NOT NULL REFERENCES tris (id),
    guesser TEXT NOT NULL REFERENCES users (name),
    place   TEXT NOT NULL DEFAULT '',
    hints   INTEGER NOT NULL DEFAULT 0,
    gave_up INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (tri_id, guesser, place)
);
INSERT INTO tri_help_by_place (tri_id, guesser, hints, gave_up) SELECT tri_id, guesser, hints, gave_up FROM tri_help;
DROP TABLE tri_help;
ALTER TABLE tri_help_by_place RENAME TO tri_help;
