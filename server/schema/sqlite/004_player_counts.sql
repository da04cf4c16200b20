-- Each player's counts kept beside the account and updated in the transaction that changes
-- them, so statistics are one row to read however many Tris a player has.
ALTER TABLE users ADD COLUMN tris_made INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN solves INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN solve_seconds INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN solves_of_tris INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN solves_of_tris_seconds INTEGER NOT NULL DEFAULT 0;

UPDATE users SET
    tris_made = (SELECT count(*) FROM tris WHERE maker = users.name),
    solves = (SELECT count(*) FROM solves WHERE guesser = users.name),
    solve_seconds = (SELECT coalesce(sum(time_spent), 0) FROM solves WHERE guesser = users.name),
    solves_of_tris = (SELECT count(*) FROM solves s JOIN tris t ON t.id = s.tri_id WHERE t.maker = users.name),
    solves_of_tris_seconds = (SELECT coalesce(sum(s.time_spent), 0) FROM solves s JOIN tris t ON t.id = s.tri_id
                              WHERE t.maker = users.name);
