-- The subjects each player knows from a Tri they solved or gave up on: another Tri of the
-- same subject earns them nothing, and is handed to them only when no other is left.
CREATE TABLE known_subjects (
    guesser    TEXT NOT NULL REFERENCES users (name),
    subject_id BIGINT NOT NULL REFERENCES subjects (id),
    PRIMARY KEY (guesser, subject_id)
);
INSERT INTO known_subjects (guesser, subject_id)
    SELECT s.guesser, t.subject_id FROM solves s JOIN tris t ON t.id = s.tri_id
    UNION SELECT h.guesser, t.subject_id FROM tri_help h JOIN tris t ON t.id = h.tri_id WHERE h.gave_up;
